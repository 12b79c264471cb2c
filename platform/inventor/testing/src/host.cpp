/*
 * Implements a scriptable IDispatch fake. Each member is registered under a DISPID and access
 * kind, with the argument types it expects and a handler. Stored properties are VARIANTs with a
 * generated getter and an optional setter. Invoke records every call in the host's journal.
 * dispatch first applies any armed failure, then picks a Put, Method or Get member, checks the
 * argument count and types, and runs the handler. The Host owns every object, and reference counts
 * are only tallied, so tests can check outstandingReferences and overReleases_.
 */
#include <inventor_testing/host.hpp>

#include <cstring>

namespace inventor_testing {

namespace {

unsigned long long memberKey(DISPID id, Access access) {
  // The id is shifted left two bits and the access kind is ORed in, so each DISPID has its own
  // slot for each access kind. Keys stay distinct only while access values fit in two bits.
  return (static_cast<unsigned long long>(static_cast<std::uint32_t>(id)) << 2) | static_cast<unsigned>(access);
}

/// A stored value handed out: strings copied, objects with a reference added.
void copyOut(const VARIANT& stored, VARIANT* out) {
  if (!out) return;
  VariantInit(out);
  *out = stored;
  // The caller receives its own BSTR copy and must free it.
  if (stored.vt == VT_BSTR) out->bstrVal = SysAllocStringLen(stored.bstrVal, SysStringLen(stored.bstrVal));
  if (stored.vt == VT_DISPATCH && stored.pdispVal) stored.pdispVal->AddRef();
}

/// A value taken into storage: strings copied, objects held without a reference of the host's own.
void store(VARIANT& slot, const VARIANT& value) {
  // Frees the string already in the slot before it is overwritten, so replacing a string property
  // does not leak.
  if (slot.vt == VT_BSTR) SysFreeString(slot.bstrVal);
  slot = value;
  if (value.vt == VT_BSTR) slot.bstrVal = SysAllocStringLen(value.bstrVal, SysStringLen(value.bstrVal));
}

}  // namespace

std::u16string Arguments::asText(UINT index) const {
  const VARIANT& argument = (*this)[index];
  // A non-string or null argument reads as empty text.
  if (argument.vt != VT_BSTR || !argument.bstrVal) return std::u16string();
  return std::u16string(argument.bstrVal, SysStringLen(argument.bstrVal));
}

HostObject::HostObject(Host& host, std::string typeName) : host_(host), typeName_(std::move(typeName)) {}

HostObject::~HostObject() {
  // Only strings are freed. Stored dispatch pointers carry no reference of their own, so none is
  // released here.
  for (auto& entry : values_) {
    if (entry.second.vt == VT_BSTR) SysFreeString(entry.second.bstrVal);
  }
}

HostObject& HostObject::answers(REFIID iid) {
  interfaces_.push_back(iid);
  return *this;
}

HostObject& HostObject::member(DISPID id, Access access, std::vector<VARTYPE> argumentTypes, Handler handler) {
  // Registering the same id and access again replaces the earlier handler and argument types.
  members_[memberKey(id, access)] = Member{std::move(argumentTypes), std::move(handler)};
  return *this;
}

HostObject& HostObject::storedProperty(DISPID id, const VARIANT& value, bool writable) {
  VARIANT& slot = values_[id];
  // A slot that holds a BSTR is left as it is, so store can free that string. Any other slot is
  // reset first.
  if (slot.vt != VT_BSTR) VariantInit(&slot);
  store(slot, value);
  // The getter reads values_ when it is called, so later property calls and puts show through.
  member(id, Access::Get, {}, [this, id](const Arguments&, VARIANT* result) {
    copyOut(values_[id], result);
    return S_OK;
  });
  if (writable) {
    // The setter expects the type of the initial value. It stores the one argument a property put
    // carries.
    member(id, Access::Put, {value.vt}, [this, id](const Arguments& arguments, VARIANT*) {
      store(values_[id], arguments[arguments.size() - 1]);
      return S_OK;
    });
  }
  return *this;
}

HostObject& HostObject::property(DISPID id, LONG value, bool writable) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return storedProperty(id, v, writable);
}

HostObject& HostObject::property(DISPID id, double value, bool writable) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return storedProperty(id, v, writable);
}

HostObject& HostObject::property(DISPID id, bool value, bool writable) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return storedProperty(id, v, writable);
}

HostObject& HostObject::property(DISPID id, const char16_t* value, bool writable) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  // A null text is stored as an empty string.
  v.bstrVal = SysAllocString(value ? value : u"");
  storedProperty(id, v, writable);
  // storedProperty copied the string, so this temporary is freed.
  SysFreeString(v.bstrVal);
  return *this;
}

HostObject& HostObject::property(DISPID id, HostObject* value, bool writable) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = value;
  return storedProperty(id, v, writable);
}

const VARIANT& HostObject::value(DISPID id) const {
  // An id with no stored value yields a shared VT_EMPTY variant.
  static const VARIANT empty = {};
  auto found = values_.find(id);
  return found == values_.end() ? empty : found->second;
}

std::u16string HostObject::text(DISPID id) const {
  const VARIANT& stored = value(id);
  if (stored.vt != VT_BSTR || !stored.bstrVal) return std::u16string();
  return std::u16string(stored.bstrVal, SysStringLen(stored.bstrVal));
}

HostObject& HostObject::fail(DISPID id, HRESULT failure, int onCall) {
  // onCall 0 fails every call. Otherwise only the Nth call fails: with onCall 2, the first call
  // succeeds, the second fails and the third runs normally. Re-arming resets the count.
  failures_[id] = Failure{failure, onCall, 0, false};
  return *this;
}

HostObject& HostObject::answerNothing(DISPID id, int onCall) {
  // Succeeds but hands back a null dispatch, without running the member's handler.
  failures_[id] = Failure{S_OK, onCall, 0, true};
  return *this;
}

HostObject& HostObject::refuse(REFIID iid) {
  refused_.push_back(iid);
  return *this;
}

void HostObject::clearFailures() {
  failures_.clear();
  refused_.clear();
}

HostObject& HostObject::delegates(REFIID iid, IUnknown* target) {
  delegates_.emplace_back(iid, target);
  return *this;
}

HRESULT HostObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Delegates are checked first, then refused interfaces, then the built-in and declared
  // interfaces.
  for (const auto& delegate : delegates_) {
    if (delegate.first == riid) return delegate.second->QueryInterface(riid, object);
  }
  for (const IID& refused : refused_) {
    if (refused == riid) return E_NOINTERFACE;
  }
  bool known = riid == IID_IUnknown || riid == IID_IDispatch;
  for (const IID& iid : interfaces_) known = known || iid == riid;
  if (!known) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

ULONG HostObject::AddRef() { return ULONG(++references_); }

ULONG HostObject::Release() {
  // The count never drops below zero. Extra releases are tallied on the host, and objects are
  // freed only when the Host drops them.
  if (references_ == 0) {
    ++host_.overReleases_;
    return 0;
  }
  return ULONG(--references_);
}

HRESULT HostObject::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo) *pctinfo = 0;
  return S_OK;
}

HRESULT HostObject::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HostObject& HostObject::named(const std::u16string& name, DISPID id) {
  names_.emplace_back(name, id);
  return *this;
}

HRESULT HostObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids) return E_POINTER;
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    for (const auto& entry : names_) {
      // When a name is registered twice, the last matching entry wins.
      if (names[i] && entry.first == names[i]) ids[i] = entry.second;
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

const HostObject::Member* HostObject::find(DISPID id, Access access) const {
  auto found = members_.find(memberKey(id, access));
  return found == members_.end() ? nullptr : &found->second;
}

HRESULT HostObject::Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO*, UINT* puArgErr) {
  Call call;
  call.object = this;
  call.id = dispIdMember;
  call.flags = wFlags;
  call.lcid = lcid;
  if (pDispParams) {
    call.argumentCount = pDispParams->cArgs;
    call.namedCount = pDispParams->cNamedArgs;
    // Only the first named argument is recorded.
    if (pDispParams->cNamedArgs && pDispParams->rgdispidNamedArgs) call.namedArgument = pDispParams->rgdispidNamedArgs[0];
    for (UINT i = 0; i < pDispParams->cArgs && i < call.types.size(); ++i) {
      // rgvarg holds arguments in reverse order, so this stores their types in call order, up to
      // the capacity of types.
      call.types[i] = pDispParams->rgvarg[pDispParams->cArgs - 1 - i].vt;
    }
  }
  // Every call is journalled, including failed ones.
  call.result = dispatch(dispIdMember, riid, wFlags, pDispParams, pVarResult, puArgErr);
  host_.record(call);
  return call.result;
}

HRESULT HostObject::dispatch(DISPID id, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result,
                             UINT* argumentError) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!params || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
  if (!failures_.empty()) {
    auto armed = failures_.find(id);
    if (armed != failures_.end()) {
      Failure& failure = armed->second;
      ++failure.calls;
      // The failure applies only on the armed call. Other calls still count and then fall through
      // to normal dispatch.
      if (failure.onCall == 0 || failure.onCall == failure.calls) {
        if (failure.nothing && result) {
          VariantInit(result);
          result->vt = VT_DISPATCH;
          result->pdispVal = nullptr;
        }
        return failure.result;
      }
    }
  }
  const Member* member = nullptr;
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (put) {
    member = find(id, Access::Put);
    // A registered setter needs exactly one named argument, DISPID_PROPERTYPUT. Anything else
    // returns DISP_E_PARAMNOTFOUND.
    if (member && (params->cNamedArgs != 1 || !params->rgdispidNamedArgs ||
                   params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
      return DISP_E_PARAMNOTFOUND;
    }
  } else {
    if (flags & DISPATCH_METHOD) member = find(id, Access::Method);
    // When flags include both method and get, a registered method wins and the getter is the
    // fallback.
    if (!member && (flags & DISPATCH_PROPERTYGET)) member = find(id, Access::Get);
    if (member && params->cNamedArgs) return DISP_E_NONAMEDARGS;
  }
  if (!member) return DISP_E_MEMBERNOTFOUND;
  // The argument count must match the registered types exactly.
  if (params->cArgs != member->argumentTypes.size()) return DISP_E_BADPARAMCOUNT;
  const Arguments arguments(params->rgvarg, params->cArgs);
  for (UINT i = 0; i < params->cArgs; ++i) {
    const VARTYPE expected = member->argumentTypes[i];
    // VT_VARIANT accepts any type. Every other entry needs an exact vt match, so a VT_I2 passed
    // where VT_I4 is expected fails.
    if (expected != VT_VARIANT && arguments[i].vt != expected) {
      if (argumentError) *argumentError = params->cArgs - 1 - i;
      return DISP_E_TYPEMISMATCH;
    }
  }
  // The result is cleared first, so a handler that sets nothing returns VT_EMPTY.
  if (result) VariantInit(result);
  return member->handler(arguments, result);
}

HostObject& Host::makeObject(std::string typeName) {
  // unique_ptr keeps each object's address stable while the vector grows.
  objects_.push_back(std::make_unique<HostObject>(*this, std::move(typeName)));
  return *objects_.back();
}

HostObject& Host::makeCollection(std::string typeName, std::vector<HostObject*> items) {
  HostObject& collection = makeObject(std::move(typeName));
  // Count and the copied items are fixed at creation, unlike the growing lists in assembly code.
  collection.property(inventor::dispid::Collection_Count, LONG(items.size()));
  collection.member(inventor::dispid::Collection_Item, Access::Get, {VT_I4},
                    [items](const Arguments& arguments, VARIANT* result) {
                      const LONG index = arguments.asLong(0);
                      if (index < 1 || std::size_t(index) > items.size()) return E_INVALIDARG;
                      if (result) {
                        result->vt = VT_DISPATCH;
                        result->pdispVal = items[std::size_t(index - 1)];
                        if (result->pdispVal) result->pdispVal->AddRef();
                      }
                      return S_OK;
                    });
  return collection;
}

std::size_t Host::callCount(DISPID id) const {
  std::size_t count = 0;
  for (const Call& call : journal_) count += call.id == id;
  return count;
}

long Host::outstandingReferences() const {
  long total = 0;
  // Sums the tallied counts of every owned object. A test expects zero after all of its handed-out
  // references have been released.
  for (const auto& object : objects_) total += object->references();
  return total;
}

}  // namespace inventor_testing
