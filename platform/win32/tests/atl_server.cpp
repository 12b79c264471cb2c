// Objects of an in-process server: interface maps, class factories and the
// module's lock count, calls by name through a dispatch map, and event sinks
// on a source's connection points.
#include <atlcom.h>
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>
#include <win32_testing/server.hpp>

#include <string>
#include <vector>

namespace {

// These are the CLSIDs and dispatch interface IDs of the tests. DIID_Ticks also serves as a CLSID
// the object map does not hold.
const CLSID CLSID_Counter = {0x6B1D0A01, 0x1111, 0x4A2B, {0x80, 0x01, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50}};
const CLSID CLSID_Hidden = {0x6B1D0A02, 0x1111, 0x4A2B, {0x80, 0x01, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50}};
const IID DIID_Ticks = {0x6B1D0A03, 0x1111, 0x4A2B, {0x80, 0x01, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50}};
const IID DIID_Alarms = {0x6B1D0A04, 0x1111, 0x4A2B, {0x80, 0x01, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50}};

}  // namespace

extern const IID IID_ICounter;
// The extern declaration gives this constant external linkage, which a namespace-scope const lacks
// by default.
const IID IID_ICounter = {0x6B1D0A05, 0x1111, 0x4A2B, {0x80, 0x01, 0x00, 0x10, 0x20, 0x30, 0x40, 0x50}};

/// A dual interface as a server's type library declares it.
struct ICounter : IDispatch {
  // Add's last parameter is an out-parameter; through Invoke it may be left out, and it then comes
  // back as the call's result.
  virtual HRESULT STDMETHODCALLTYPE Add(LONG step, VARIANT_BOOL twice, LONG* total) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Label(BSTR* label) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Label(BSTR label) = 0;
  virtual HRESULT STDMETHODCALLTYPE Keep(IDispatch* object, double weight) = 0;
};

// Label has one DISPID for both get and put, and Invoke picks the entry by the call's flags. The
// tests show GetIDsOfNames matching these names regardless of case.
BEGIN_DISPATCH_MAP(ICounter)
DISPATCH_MEMBER(u"Add", 0x0301, DISPATCH_METHOD, &ICounter::Add)
DISPATCH_MEMBER(u"Label", 0x0302, DISPATCH_PROPERTYGET, &ICounter::get_Label)
DISPATCH_MEMBER(u"Label", 0x0302, DISPATCH_PROPERTYPUT, &ICounter::put_Label)
DISPATCH_MEMBER(u"Keep", 0x0303, DISPATCH_METHOD, &ICounter::Keep)
END_DISPATCH_MAP()

namespace {

// FinalConstruct answers with this value, so a test sets it to make creation fail; TearDown puts
// S_OK back.
HRESULT constructResult = S_OK;

/// Enumerations of a host's events travel as 32-bit integers.
enum Timing { kBefore = 1, kAfter = 2 };
// A handler may take these enums where the event passes a VT_I4, and take a pointer to one where
// it passes a by-reference VT_I4.
enum Handling { kDefault = 0, kSkip = 3 };

// One object is both the server class and the sink of two event interfaces. The first template
// argument of each IDispEventImpl is the sink id that the sink map entries use to tell the two
// apart.
class CCounter : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CCounter, &CLSID_Counter>,
                 public IDispatchImpl<ICounter, &IID_ICounter>,
                 public IDispEventImpl<1, CCounter, &DIID_Ticks>,
                 public IDispEventImpl<2, CCounter, &DIID_Alarms> {
 public:
  // The typedefs name each sink base, so a test can call its DispEventAdvise and DispEventUnadvise
  // or read its cookie.
  typedef IDispEventImpl<1, CCounter, &DIID_Ticks> TickSink;
  typedef IDispEventImpl<2, CCounter, &DIID_Alarms> AlarmSink;

  // The COM map lists only ICounter and IDispatch, so a query for IConnectionPointContainer fails.
  // In the sink map, DISPID 7 appears on both interfaces and reaches OnTick or OnAlarm by sink id;
  // events without an entry are ignored.
  BEGIN_COM_MAP(CCounter)
  COM_INTERFACE_ENTRY(ICounter)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  BEGIN_SINK_MAP(CCounter)
  SINK_ENTRY_EX(1, DIID_Ticks, 7, &CCounter::OnTick)
  SINK_ENTRY_EX(2, DIID_Alarms, 7, &CCounter::OnAlarm)
  SINK_ENTRY_EX(2, DIID_Alarms, 8, &CCounter::OnSnooze)
  SINK_ENTRY_EX(2, DIID_Alarms, 9, &CCounter::OnTiming)
  END_SINK_MAP()

  DECLARE_NO_REGISTRY()

  HRESULT FinalConstruct() { return constructResult; }

  // A negative step fails before count changes. Otherwise twice doubles the step, so step 4 with
  // twice takes count from 0 to 8, and a later step 1 takes it to 9.
  HRESULT STDMETHODCALLTYPE Add(LONG step, VARIANT_BOOL twice, LONG* total) override {
    if (step < 0) return E_INVALIDARG;
    count += twice == VARIANT_TRUE ? 2 * step : step;
    *total = count;
    return S_OK;
  }
  // Hands out a new BSTR that the caller frees.
  HRESULT STDMETHODCALLTYPE get_Label(BSTR* out) override {
    *out = SysAllocString(label.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Label(BSTR text) override {
    // A null BSTR counts as empty text.
    label = text ? text : u"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Keep(IDispatch* object, double weight) override {
    // kept holds a reference. When a test passes the counter itself, this forms a cycle, which
    // that test breaks at its end.
    kept = object;
    keptWeight = weight;
    return S_OK;
  }

  // Returns S_FALSE so a test can see the handler's own HRESULT come back from fire. When
  // unadviseInTick is set, the sink unadvises from that source inside the call.
  HRESULT OnTick(LONG ticks, BSTR where) {
    events.push_back("tick " + std::to_string(ticks) + " " + win32_testing::toUtf8(where));
    if (unadviseInTick) TickSink::DispEventUnadvise(unadviseInTick);
    return S_FALSE;
  }
  // A handler returning void reaches fire as S_OK.
  void OnAlarm(LONG level) { events.push_back("alarm " + std::to_string(level)); }
  // minutes arrives as a by-reference VT_I4 and is written in place.
  HRESULT OnSnooze(LONG* minutes) {
    *minutes = 10;
    return S_OK;
  }
  // A null IDispatch argument arrives as a null context. The handling goes out through a
  // by-reference VT_I4: kSkip for kBefore, kDefault otherwise.
  HRESULT OnTiming(IDispatch* context, Timing timing, Handling* handling) {
    events.push_back(std::string(context ? "context" : "no context") + " timing " + std::to_string(timing));
    *handling = timing == kBefore ? kSkip : kDefault;
    return S_OK;
  }

  LONG count = 0;
  std::u16string label = u"none";
  CComPtr<IDispatch> kept;
  double keptWeight = 0;
  std::vector<std::string> events;
  // Not owned: this is the source to unadvise from in OnTick, or null for none.
  IUnknown* unadviseInTick = nullptr;
};

// Entered in the object map only as non-creatable, so it counts in AtlObjectMapSize but
// DllGetClassObject refuses it.
class CHidden : public CComObjectRootEx<CComSingleThreadModel>, public CComCoClass<CHidden, &CLSID_Hidden> {
 public:
  DECLARE_NO_REGISTRY()
};

// These two entries make up the object map: the counter is creatable, the hidden class is not.
OBJECT_ENTRY_AUTO(CLSID_Counter, CCounter)
OBJECT_ENTRY_NON_CREATEABLE_EX_AUTO(CLSID_Hidden, CHidden)

class CTestModule : public ATL::CAtlDllModuleT<CTestModule> {};
// The module whose lock count rises with live objects and LockServer, and whose DllCanUnloadNow
// and DllGetClassObject the tests call.
CTestModule testModule;

/// Counts the references an outer object receives.
struct Outer : IUnknown {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++references); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--references); }
  // Refuses every query and never deletes itself. Starting at 1 stands for the test's own
  // reference, so the count shows exactly what the inner object adds.
  long references = 1;
};

class ServerObjects : public ::testing::Test {
 protected:
  // Resets armed faults and the construction result, so one test's failures never carry into the
  // next.
  void TearDown() override {
    win32_testing::resetFaults();
    constructResult = S_OK;
  }

  /// A counter made as a host makes one: class object, then its factory.
  CComPtr<ICounter> create() {
    // Goes through DllGetClassObject and then IClassFactory::CreateInstance, as a host does. The
    // factory is released when create returns, and a null pointer comes back if either step fails.
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, testModule.DllGetClassObject(CLSID_Counter, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    CComPtr<ICounter> counter;
    if (factory) {
      EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_ICounter, reinterpret_cast<void**>(&counter)));
    }
    return counter;
  }
};

TEST_F(ServerObjects, LiveObjectsAndServerLocksKeepTheModuleLoaded) {
  // Nothing is alive before the first object, so the module may unload.
  EXPECT_EQ(S_OK, testModule.DllCanUnloadNow());
  CComPtr<ICounter> counter = create();
  ASSERT_TRUE(counter);
  // One live object holds one module lock.
  EXPECT_EQ(1, testModule.GetLockCount());
  EXPECT_EQ(S_FALSE, testModule.DllCanUnloadNow());

  CComPtr<IUnknown> identity;
  CComPtr<IUnknown> again;
  EXPECT_EQ(S_OK, counter.QueryInterface(IID_IUnknown, &identity));
  CComPtr<IDispatch> dispatch;
  EXPECT_EQ(S_OK, counter.QueryInterface(IID_IDispatch, &dispatch));
  EXPECT_EQ(S_OK, dispatch.QueryInterface(IID_IUnknown, &again));
  // Both queries for IUnknown must give the same pointer, per COM's identity rule.
  EXPECT_EQ(identity.p, again.p);
  CComPtr<IConnectionPointContainer> none;
  EXPECT_EQ(E_NOINTERFACE, counter.QueryInterface(IID_IConnectionPointContainer, &none));

  CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, testModule.DllGetClassObject(CLSID_Counter, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  // The factory itself holds no lock: DllCanUnloadNow answers S_OK after LockServer(FALSE) while
  // factory is still held. Only the explicit lock keeps the module loaded.
  EXPECT_EQ(S_OK, factory->LockServer(TRUE));
  counter.Release();
  identity.Release();
  again.Release();
  dispatch.Release();
  EXPECT_EQ(S_FALSE, testModule.DllCanUnloadNow());  // the server lock alone keeps it
  EXPECT_EQ(S_OK, factory->LockServer(FALSE));
  EXPECT_EQ(S_OK, testModule.DllCanUnloadNow());
}

TEST_F(ServerObjects, ClassObjectsOnlyForCreatableClassesOfTheMap) {
  struct Case {
    const char* what;
    CLSID clsid;
    IID iid;
    HRESULT expected;
  };
  const Case cases[] = {
      {"creatable class", CLSID_Counter, IID_IClassFactory, S_OK},
      {"as IUnknown", CLSID_Counter, IID_IUnknown, S_OK},
      {"not a factory interface", CLSID_Counter, IID_IDispatch, E_NOINTERFACE},
      {"class in the map for registration only", CLSID_Hidden, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      {"class not in the map", DIID_Ticks, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
  };
  EXPECT_EQ(2u, ATL::AtlObjectMapSize());
  for (const Case& c : cases) {
    // Preset to a non-null value, so the test sees DllGetClassObject set the out-pointer to null
    // on failure.
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(c.expected, testModule.DllGetClassObject(c.clsid, c.iid, reinterpret_cast<void**>(&object))) << c.what;
    EXPECT_EQ(c.expected == S_OK, object != nullptr) << c.what;
    // Only a successful case holds a reference to release.
    if (object) object->Release();
  }
  EXPECT_EQ(E_POINTER, testModule.DllGetClassObject(CLSID_Counter, IID_IClassFactory, nullptr));
  // Every class object was released above, so no lock remains.
  EXPECT_EQ(S_OK, testModule.DllCanUnloadNow());
}

TEST_F(ServerObjects, FailedConstructionLeavesNoObjectAndNoLock) {
  constructResult = E_OUTOFMEMORY;
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, testModule.DllGetClassObject(CLSID_Counter, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  // Preset to non-null, so the test sees CreateInstance clear it when FinalConstruct fails.
  ICounter* counter = reinterpret_cast<ICounter*>(1);
  EXPECT_EQ(E_OUTOFMEMORY, factory->CreateInstance(nullptr, IID_ICounter, reinterpret_cast<void**>(&counter)));
  EXPECT_EQ(nullptr, counter);
  // The lock count is back at 0, so a failed construction leaves no lock behind.
  EXPECT_EQ(0, testModule.GetLockCount());
}

TEST_F(ServerObjects, AnArmedAllocationFailureFailsOnlyThatCreation) {
  // Arms only the second CreateInstance call from this point, so the loop expects S_OK, then
  // E_OUTOFMEMORY, then S_OK.
  win32_testing::injectFailure("CComObject::CreateInstance", E_OUTOFMEMORY, 2);
  for (const HRESULT expected : {S_OK, E_OUTOFMEMORY, S_OK}) {
    CComObject<CCounter>* counter = reinterpret_cast<CComObject<CCounter>*>(1);
    EXPECT_EQ(expected, CComObject<CCounter>::CreateInstance(&counter));
    EXPECT_EQ(expected == S_OK, counter != nullptr);
    if (counter) {
      // CreateInstance hands out the object with no references. One AddRef and Release destroys
      // it, and destruction must give back its module lock.
      counter->AddRef();
      counter->Release();
    }
  }
  EXPECT_EQ(0, testModule.GetLockCount());
}

TEST_F(ServerObjects, AggregatedObjectHandsOutTheOuterIdentity) {
  CComPtr<IClassFactory> factory;
  ASSERT_EQ(S_OK, testModule.DllGetClassObject(CLSID_Counter, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
  Outer outer;
  IUnknown* inner = nullptr;
  // An aggregated object must be asked for IUnknown, so asking for ICounter with an outer object
  // fails.
  EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(&outer, IID_ICounter, reinterpret_cast<void**>(&inner)));
  ASSERT_EQ(S_OK, factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
  EXPECT_EQ(1, testModule.GetLockCount());
  ICounter* counter = nullptr;
  // The inner IUnknown answers for the object, but interfaces it hands out forward their counts to
  // the outer. The outer count therefore goes from 1 to 2, then back to 1 when counter is
  // released.
  ASSERT_EQ(S_OK, inner->QueryInterface(IID_ICounter, reinterpret_cast<void**>(&counter)));
  EXPECT_EQ(2, outer.references);  // the interface counts on the outer object
  LONG total = 0;
  EXPECT_EQ(S_OK, counter->Add(3, VARIANT_FALSE, &total));
  EXPECT_EQ(3, total);
  counter->Release();
  EXPECT_EQ(1, outer.references);
  // The inner IUnknown's own count reaches 0 here, destroying the object and releasing its module
  // lock.
  EXPECT_EQ(0u, inner->Release());
  EXPECT_EQ(0, testModule.GetLockCount());
}

/// Calls a member by name, as a host does: the name's DISPID first, then Invoke.
HRESULT callByName(IDispatch* object, const char16_t* name, WORD flags, std::vector<VARIANT> reversed,
                   VARIANT* result, UINT* argErr = nullptr, bool namedPut = false) {
  // reversed holds the arguments last first, as DISPPARAMS expects. For a property put, namedPut
  // adds DISPID_PROPERTYPUT as the one named argument, and argErr receives the index Invoke
  // reports for a bad argument.
  DISPID dispid = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
  if (FAILED(hr)) return hr;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), namedPut ? &putId : nullptr, UINT(reversed.size()),
                    namedPut ? 1u : 0u};
  return object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, argErr);
}

// A VT_I4 that owns nothing, so it needs no VariantClear.
VARIANT longValue(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

TEST_F(ServerObjects, DispatchMapAnswersMembersByNameWithConvertedArguments) {
  CComPtr<ICounter> counter = create();
  ASSERT_TRUE(counter);
  IDispatch* object = counter;

  DISPID dispid = 0;
  LPOLESTR lower[] = {const_cast<LPOLESTR>(u"aDD")};
  EXPECT_EQ(S_OK, object->GetIDsOfNames(IID_NULL, lower, 1, 0, &dispid));  // names ignore case
  EXPECT_EQ(0x0301, dispid);
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Subtract")};
  EXPECT_EQ(DISP_E_UNKNOWNNAME, object->GetIDsOfNames(IID_NULL, unknown, 1, 0, &dispid));
  // A failed lookup sets the DISPID to DISPID_UNKNOWN.
  EXPECT_EQ(DISPID_UNKNOWN, dispid);

  // The last out-parameter left out becomes the result; a text argument converts to the parameter's type.
  CComVariant twice(true);
  CComVariant stepText(u"4");
  CComVariant result;
  // Reversed, the arguments read step "4", twice true: the text converts to 4, is doubled to 8,
  // and the omitted total becomes the VT_I4 result.
  EXPECT_EQ(S_OK, callByName(object, u"Add", DISPATCH_METHOD, {twice, stepText}, &result));
  EXPECT_EQ(VT_I4, result.vt);
  EXPECT_EQ(8, result.lVal);

  // An out-parameter passed by reference is written in place.
  LONG total = 0;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &total;
  // The arguments read step 1, twice false, total by reference: count goes from 8 to 9 and is
  // written into total.
  EXPECT_EQ(S_OK, callByName(object, u"Add", DISPATCH_METHOD, {byRef, CComVariant(false), longValue(1)}, nullptr));
  EXPECT_EQ(9, total);

  // A failing member's HRESULT comes back, and no result is stored.
  CComVariant untouched;
  // Step -1 is refused before count changes, so count stays at 9.
  EXPECT_EQ(E_INVALIDARG, callByName(object, u"Add", DISPATCH_METHOD, {twice, longValue(-1)}, &untouched));
  EXPECT_EQ(VT_EMPTY, untouched.vt);

  CComVariant label(u"first");
  // A property put needs the named DISPID_PROPERTYPUT argument, which callByName adds when
  // namedPut is true.
  EXPECT_EQ(S_OK, callByName(object, u"Label", DISPATCH_PROPERTYPUT, {label}, nullptr, nullptr, true));
  CComVariant read;
  EXPECT_EQ(S_OK, callByName(object, u"Label", DISPATCH_PROPERTYGET, {}, &read));
  ASSERT_EQ(VT_BSTR, read.vt);
  EXPECT_EQ(u"first", std::u16string(read.bstrVal));

  CComVariant self(object);
  // The arguments read object self, weight 2, and the VT_I4 converts to the double parameter.
  EXPECT_EQ(S_OK, callByName(object, u"Keep", DISPATCH_METHOD, {longValue(2), self}, nullptr));
  CComPtr<IUnknown> keptIdentity;
  CComPtr<IUnknown> identity;
  static_cast<CCounter*>(counter.p)->kept.QueryInterface(IID_IUnknown, &keptIdentity);
  counter.QueryInterface(IID_IUnknown, &identity);
  EXPECT_EQ(identity.p, keptIdentity.p);
  EXPECT_EQ(2.0, static_cast<CCounter*>(counter.p)->keptWeight);
  // kept holds the counter itself; releasing it breaks the cycle, so the counter is destroyed with
  // the test's last reference.
  static_cast<CCounter*>(counter.p)->kept.Release();
}

TEST_F(ServerObjects, DispatchRefusesCallsThatDoNotFitTheMember) {
  CComPtr<ICounter> counter = create();
  ASSERT_TRUE(counter);
  CComVariant notANumber(u"four");
  CComVariant result;
  // Preset so the test sees Invoke overwrite it.
  UINT argErr = 99;
  EXPECT_EQ(DISP_E_TYPEMISMATCH,
            callByName(counter, u"Add", DISPATCH_METHOD, {CComVariant(true), notANumber}, &result, &argErr));
  EXPECT_EQ(1u, argErr);  // the step: second from the end of the reversed list
  // A single argument is too few, since Add needs at least step and twice.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, callByName(counter, u"Add", DISPATCH_METHOD, {longValue(1)}, &result));
  // Without a result pointer the out-parameter cannot be left out, so two arguments are also too
  // few.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, callByName(counter, u"Add", DISPATCH_METHOD, {CComVariant(true), longValue(1)}, nullptr));
  EXPECT_EQ(DISP_E_TYPEMISMATCH,  // an out-parameter needs a reference of its own type
            callByName(counter, u"Add", DISPATCH_METHOD, {longValue(0), CComVariant(true), longValue(1)}, nullptr));
  // Keep has only a method entry, so a property get finds no member.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, callByName(counter, u"Keep", DISPATCH_PROPERTYGET, {}, &result));
  // Named arguments are refused for a method call.
  EXPECT_EQ(DISP_E_NONAMEDARGS,
            callByName(counter, u"Keep", DISPATCH_METHOD, {longValue(1), CComVariant()}, nullptr, nullptr, true));
  // A DISPID that is not in the map.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
            counter->Invoke(0x0999, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr));
  // None of the refused calls reached Add, so count is still 0.
  EXPECT_EQ(0, static_cast<CCounter*>(counter.p)->count);
}

class EventSinks : public ServerObjects {
 protected:
  // The source has one point for each event interface. object is the counter's implementation,
  // used to reach its sink bases and its event journal.
  void SetUp() override {
    source = win32_testing::EventSource::create({DIID_Ticks, DIID_Alarms});
    counter = create();
    object = static_cast<CCounter*>(counter.p);
  }
  // The counter is released first. The check that the source holds only the fixture's reference
  // then shows nothing kept a reference behind, and the last Release deletes the source.
  void TearDown() override {
    object = nullptr;
    counter.Release();
    EXPECT_EQ(1, source->references());
    source->Release();
    ServerObjects::TearDown();
  }
  win32_testing::EventSource* source = nullptr;
  CComPtr<ICounter> counter;
  CCounter* object = nullptr;
};

TEST_F(EventSinks, EachSinkReceivesItsOwnInterfacesEventsThroughTheSinkMap) {
  // Before any advise, the cookie holds the same value the tests expect again after each unadvise.
  EXPECT_EQ(0xFEFEFEFE, object->TickSink::m_dwEventCookie);
  ASSERT_EQ(S_OK, object->TickSink::DispEventAdvise(source));
  ASSERT_EQ(S_OK, object->AlarmSink::DispEventAdvise(source));
  EXPECT_EQ(std::vector<DWORD>{1}, source->cookies(DIID_Ticks));
  // The cookie the source answered is stored in the sink base.
  EXPECT_EQ(1u, object->TickSink::m_dwEventCookie);

  // Arguments in declaration order (3, "here") reach OnTick as ticks and where. Its S_FALSE is the
  // only result, since one sink is advised.
  EXPECT_EQ(std::vector<HRESULT>{S_FALSE}, source->fire(DIID_Ticks, 7, {CComVariant(LONG(3)), CComVariant(u"here")}));
  // DISPID 7 on Alarms goes to OnAlarm, not OnTick, because entries are matched by sink id.
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, source->fire(DIID_Alarms, 7, {CComVariant(LONG(2))}));
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, source->fire(DIID_Ticks, 99));  // an event with no handler is ignored
  EXPECT_EQ((std::vector<std::string>{"tick 3 here", "alarm 2"}), object->events);

  LONG minutes = 0;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &minutes;
  // The by-reference variant points at minutes, so OnSnooze's write lands there.
  EXPECT_EQ(std::vector<HRESULT>{S_OK}, source->fire(DIID_Alarms, 8, {CComVariant(byRef)}));
  EXPECT_EQ(10, minutes);

  LONG handling = -1;
  byRef.plVal = &handling;
  // With a null IDispatch, kBefore and a by-reference handling, OnTiming answers kSkip and
  // journals "no context timing 1".
  EXPECT_EQ(std::vector<HRESULT>{S_OK},
            source->fire(DIID_Alarms, 9, {CComVariant(static_cast<IDispatch*>(nullptr)), CComVariant(LONG(kBefore)),
                                          CComVariant(byRef)}));
  EXPECT_EQ(kSkip, handling);
  EXPECT_EQ("no context timing 1", object->events.back());
  EXPECT_EQ(std::vector<HRESULT>{DISP_E_TYPEMISMATCH},  // a text where an object belongs
            source->fire(DIID_Alarms, 9, {CComVariant(u"text"), CComVariant(LONG(kAfter)), CComVariant(byRef)}));

  EXPECT_EQ(S_OK, object->TickSink::DispEventUnadvise(source));
  EXPECT_EQ(S_OK, object->AlarmSink::DispEventUnadvise(source));
  EXPECT_EQ(0xFEFEFEFE, object->TickSink::m_dwEventCookie);
  EXPECT_TRUE(source->cookies(DIID_Ticks).empty());
  // With no sinks left, fire calls nothing and returns an empty list.
  EXPECT_TRUE(source->fire(DIID_Ticks, 7, {CComVariant(LONG(1)), CComVariant(u"")}).empty());
}

TEST_F(EventSinks, AdviseTwiceRaisesAndFailuresKeepTheCookieHonest) {
  ASSERT_EQ(S_OK, object->TickSink::DispEventAdvise(source));
  // A sink base that is already connected raises CAtlException with E_FAIL instead of advising
  // again, so the source keeps one connection.
  try {
    object->TickSink::DispEventAdvise(source);
    ADD_FAILURE() << "a second advise must raise";
  } catch (const CAtlException& e) {
    EXPECT_EQ(E_FAIL, HRESULT(e));
  }
  EXPECT_EQ(1u, source->cookies(DIID_Ticks).size());

  win32_testing::injectFailure("IConnectionPoint::Unadvise", RPC_E_DISCONNECTED);
  // The failed unadvise leaves the connection on the source but still resets the cookie.
  EXPECT_EQ(RPC_E_DISCONNECTED, object->TickSink::DispEventUnadvise(source));
  EXPECT_EQ(0xFEFEFEFE, object->TickSink::m_dwEventCookie);  // reset whatever the source answered
  win32_testing::resetFaults();

  win32_testing::injectFailure("IConnectionPoint::Advise", CONNECT_E_ADVISELIMIT);
  // A failed advise leaves the cookie at its not-advised value.
  EXPECT_EQ(CONNECT_E_ADVISELIMIT, object->AlarmSink::DispEventAdvise(source));
  EXPECT_EQ(0xFEFEFEFE, object->AlarmSink::m_dwEventCookie);
  win32_testing::resetFaults();

  EXPECT_EQ(E_INVALIDARG, object->AlarmSink::DispEventUnadvise(nullptr));  // a source never read
  win32_testing::EventSource* other = win32_testing::EventSource::create({DIID_Ticks});
  // A source without an Alarms point answers CONNECT_E_NOCONNECTION.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, object->AlarmSink::DispEventAdvise(other));
  other->Release();

  // The first advise's connection is still there: unadvise it by its cookie.
  object->TickSink::m_dwEventCookie = 1;
  // Restoring cookie 1 by hand lets the sink base unadvise the connection that the failed unadvise
  // left behind.
  EXPECT_EQ(S_OK, object->TickSink::DispEventUnadvise(source));
  EXPECT_TRUE(source->cookies(DIID_Ticks).empty());
}

TEST_F(EventSinks, SinkMayUnadviseItselfInsideItsHandler) {
  ASSERT_EQ(S_OK, object->TickSink::DispEventAdvise(source));
  object->unadviseInTick = source;
  // fire holds each sink for the length of its call, so OnTick can unadvise itself, and the
  // handler's S_FALSE still comes back.
  EXPECT_EQ(std::vector<HRESULT>{S_FALSE}, source->fire(DIID_Ticks, 7, {CComVariant(LONG(1)), CComVariant(u"x")}));
  EXPECT_TRUE(source->cookies(DIID_Ticks).empty());
  EXPECT_EQ(0xFEFEFEFE, object->TickSink::m_dwEventCookie);
  ASSERT_EQ(S_OK, object->TickSink::DispEventAdvise(source));  // advisable again
  // Cookies are not reused, so the new connection gets 2.
  EXPECT_EQ(std::vector<DWORD>{2}, source->cookies(DIID_Ticks));
  object->unadviseInTick = nullptr;
  EXPECT_EQ(S_OK, object->TickSink::DispEventUnadvise(source));
}

}  // namespace
