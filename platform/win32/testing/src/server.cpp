#include <win32_testing/controls.hpp>
#include <win32_testing/server.hpp>

#include <algorithm>
#include <cstring>

#include "server_state.hpp"
#include "standin_state.hpp"

namespace win32_testing {

/// One connection point of the source: its interface and the sinks advised on it.
struct EventSource::Point : IConnectionPoint {
  // The owner pointer is not counted. The source deletes its points in its own destructor, so a
  // point never outlives it.
  Point(EventSource* owner, const IID& iid) : owner(owner), iid(iid) {}
  virtual ~Point() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
    *ppvObject = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  // A point lives as long as its source and counts on it.
  ULONG STDMETHODCALLTYPE AddRef() override { return owner->AddRef(); }
  // Releasing through a point may delete the source and, with it, this point, so nothing may touch
  // the point after the call.
  ULONG STDMETHODCALLTYPE Release() override { return owner->Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override {
    if (!pIID) return E_POINTER;
    *pIID = iid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override {
    if (!ppCPC) return E_POINTER;
    *ppCPC = owner;
    owner->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override {
    // The cookie is zeroed before the sink is checked. Every failure after this, including an
    // injected one or a sink lacking the interface, therefore leaves the caller a cookie of 0.
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    const HRESULT injected = win32_standin::injectedFailure("IConnectionPoint::Advise");
    if (FAILED(injected)) return injected;
    IDispatch* sink = nullptr;
    // The reference added by the sink's QueryInterface is the one the point keeps; Unadvise or the
    // source's destructor releases it. A sink without the interface gets CONNECT_E_CANNOTCONNECT.
    if (FAILED(pUnkSink->QueryInterface(iid, reinterpret_cast<void**>(&sink)))) return CONNECT_E_CANNOTCONNECT;
    *pdwCookie = nextCookie++;
    sinks.push_back({*pdwCookie, sink});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override {
    const HRESULT injected = win32_standin::injectedFailure("IConnectionPoint::Unadvise");
    if (FAILED(injected)) return injected;
    auto found = std::find_if(sinks.begin(), sinks.end(), [dwCookie](const Advised& a) { return a.cookie == dwCookie; });
    // An unknown or already-removed cookie answers CONNECT_E_NOCONNECTION.
    if (found == sinks.end()) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = found->sink;
    // The entry is erased before the release, so a sink whose release re-enters the point sees a
    // list without itself.
    sinks.erase(found);
    sink->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) override {
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
  }

  struct Advised {
    DWORD cookie;
    IDispatch* sink;
  };
  EventSource* owner;
  IID iid;
  std::vector<Advised> sinks;
  DWORD nextCookie = 1;
};

// The constructor starts the count at 1, which is the caller's reference.
EventSource* EventSource::create(const std::vector<IID>& interfaces) { return new EventSource(interfaces); }

EventSource::EventSource(const std::vector<IID>& interfaces) {
  // Makes one point per listed interface. A duplicated IID makes a second point that find never
  // reaches.
  for (const IID& iid : interfaces) points_.push_back(new Point(this, iid));
}

EventSource::~EventSource() {
  for (Point* point : points_) {
    // Each remaining sink still holds the reference taken at Advise, and that reference is
    // released here before its point is deleted.
    for (const Point::Advised& advised : point->sinks) advised.sink->Release();
    delete point;
  }
}

HRESULT EventSource::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  // Only IUnknown and IConnectionPointContainer are answered; points are reached through
  // FindConnectionPoint.
  if (riid != IID_IUnknown && riid != IID_IConnectionPointContainer) return E_NOINTERFACE;
  *ppvObject = static_cast<IConnectionPointContainer*>(this);
  AddRef();
  return S_OK;
}

ULONG EventSource::AddRef() { return ULONG(++references_); }

ULONG EventSource::Release() {
  const long count = --references_;
  // The count is read into a local first, because this object is gone once the count reaches zero.
  if (count == 0) delete this;
  return ULONG(count);
}

HRESULT EventSource::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  if (ppEnum) *ppEnum = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSource::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = find(riid);
  if (!*ppCP) return CONNECT_E_NOCONNECTION;
  (*ppCP)->AddRef();
  return S_OK;
}

EventSource::Point* EventSource::find(REFIID iid) const {
  for (Point* point : points_) {
    if (point->iid == iid) return point;
  }
  return nullptr;
}

std::vector<HRESULT> EventSource::fire(REFIID iid, DISPID dispid, std::vector<CComVariant> arguments) {
  std::vector<HRESULT> results;
  Point* point = find(iid);
  // An interface the source was not made with gives an empty result, the same as an interface with
  // no sinks.
  if (!point) return results;
  // DISPPARAMS holds the last argument first, so arguments (3, "here") become ("here", 3) in
  // laidOut.
  std::reverse(arguments.begin(), arguments.end());
  // The VARIANTs are copied as plain structs and still point into arguments, which owns them and
  // outlives every call below. A by-reference variant therefore lets a sink write back into the
  // test's own variable.
  std::vector<VARIANTARG> laidOut(arguments.begin(), arguments.end());
  // The sinks of this moment, each held for its call, so one may unadvise itself or others.
  std::vector<CComPtr<IDispatch>> sinks;
  for (const Point::Advised& advised : point->sinks) sinks.emplace_back(advised.sink);
  // Holds the source for the whole loop, so a sink that drops the last other reference inside its
  // handler cannot delete it mid-call.
  AddRef();
  for (const CComPtr<IDispatch>& sink : sinks) {
    DISPPARAMS params{laidOut.empty() ? nullptr : laidOut.data(), nullptr, UINT(laidOut.size()), 0};
    // No result variant is passed, so only each sink's HRESULT is collected. A sink advised during
    // the loop is not in the snapshot and is first called on the next fire.
    results.push_back(sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                                   nullptr, nullptr));
  }
  Release();
  return results;
}

std::vector<DWORD> EventSource::cookies(REFIID iid) const {
  std::vector<DWORD> out;
  // An unknown interface yields an empty list.
  if (const Point* point = find(iid)) {
    for (const Point::Advised& advised : point->sinks) out.push_back(advised.cookie);
  }
  return out;
}

namespace {

std::string valueText(const win32_standin::RegistryValue& value) {
  // A REG_DWORD prints as a number only when it holds exactly four bytes; other sizes fall through
  // to the hex form below.
  if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
    DWORD number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    return "d " + std::to_string(number);
  }
  if (value.type == REG_SZ) {
    // REG_SZ data is read as UTF-16 units. An odd trailing byte is dropped by the division, and
    // trailing nulls are trimmed, so "ab" stored with its terminator prints as s 'ab'.
    std::size_t length = value.data.size() / sizeof(WCHAR);
    std::u16string text(length, u'\0');
    if (length) std::memcpy(&text[0], value.data.data(), length * sizeof(WCHAR));
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    return "s '" + toUtf8(text.data(), text.size()) + "'";
  }
  static const char digits[] = "0123456789ABCDEF";
  // Every other type prints its type number and the data as two uppercase hex digits per byte; for
  // example, REG_BINARY bytes 0A FF give type 3 '0AFF'.
  std::string out = "type " + std::to_string(value.type) + " '";
  for (BYTE b : value.data) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out + "'";
}

void dumpKey(const win32_standin::RegistryKey& key, const std::string& path, std::vector<std::string>& lines) {
  lines.push_back(path);
  for (const auto& entry : key.values) {
    const win32_standin::RegistryValue& value = entry.second;
    // An empty name marks the default value, printed as "<key> = ..."; a named value prints as
    // "<key> val <name> = ...".
    lines.push_back(value.name.empty() ? path + " = " + valueText(value)
                                       : path + " val " + toUtf8(value.name.data(), value.name.size()) + " = " +
                                             valueText(value));
  }
  for (const auto& entry : key.subkeys) {
    const std::u16string& name = entry.second->name;
    dumpKey(*entry.second, path + "\\" + toUtf8(name.data(), name.size()), lines);
  }
}

}  // namespace

std::vector<std::string> registryDump() {
  std::vector<std::string> lines;
  auto& registry = win32_standin::registry();
  // Walks the four roots by index and starts at their subkeys, so a root gets no line of its own;
  // rootName supplies each prefix.
  for (int root = 0; root < 4; ++root) {
    for (const auto& entry : registry.roots[root].subkeys) {
      const std::u16string& name = entry.second->name;
      dumpKey(*entry.second, std::string(win32_standin::rootName(root)) + "\\" + toUtf8(name.data(), name.size()),
              lines);
    }
  }
  return lines;
}

std::vector<std::string> registryDump(HKEY root, const std::u16string& path) {
  std::vector<std::string> lines;
  HKEY key = nullptr;
  // A key that cannot be opened for reading yields no lines. The handle serves only as this check
  // and is closed at once.
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
  RegCloseKey(key);
  // The predefined root handles start at 0x80000000, so subtracting it gives the root's index; for
  // example, HKEY_LOCAL_MACHINE (0x80000002) is root 2.
  const int index = int(std::uint32_t(reinterpret_cast<std::uintptr_t>(root)) - 0x80000000u);
  const win32_standin::RegistryKey* at = &win32_standin::registry().roots[index];
  std::string text = win32_standin::rootName(index);
  std::u16string part;
  // Runs one step past the end so the last part is also looked up. Empty parts from leading,
  // trailing or doubled backslashes are skipped.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'\\') {
      part += path[i];
      continue;
    }
    if (part.empty()) continue;
    std::u16string foldedPart = part;
    // Subkeys are looked up by name with ASCII letters lowered. at() is reached only after the
    // open above found the key.
    for (char16_t& c : foldedPart) c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    at = at->subkeys.at(foldedPart).get();
    // The line uses each key's stored name, so a path typed in another case prints in the
    // registry's own case.
    text += "\\" + toUtf8(at->name.data(), at->name.size());
    part.clear();
  }
  dumpKey(*at, text, lines);
  return lines;
}

void resetRegistry() {
  auto& registry = win32_standin::registry();
  for (auto& root : registry.roots) {
    // Clears the keys and values under each root; the four roots themselves stay.
    root.subkeys.clear();
    root.values.clear();
  }
}

const std::vector<std::string>& objectFactoryCalls() { return win32_standin::objectFactoryCalls(); }

void clearObjectFactoryCalls() { win32_standin::objectFactoryCalls().clear(); }

}  // namespace win32_testing
