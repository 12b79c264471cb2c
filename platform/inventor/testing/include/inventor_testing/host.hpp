#pragma once
// A simulated Inventor for tests: dispatch objects that answer their DISPIDs
// as property gets, puts or methods, check the argument count and types,
// answer QueryInterface for the interfaces they are given, count references,
// fail on request and journal every call. A test builds what it needs in a
// few lines; the Host owns every object it made.

#include <inventor/inventor_ids.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace inventor_testing {

/// How a member is reached.
enum class Access { Get, Put, Method };

/// The arguments of one call in the order the caller wrote them (Invoke receives them reversed).
class Arguments {
 public:
  Arguments(VARIANTARG* reversed, UINT count) : reversed_(reversed), count_(count) {}
  UINT size() const { return count_; }
  VARIANT& operator[](UINT index) const { return reversed_[count_ - 1 - index]; }
  LONG asLong(UINT index) const { return (*this)[index].lVal; }
  double asDouble(UINT index) const { return (*this)[index].dblVal; }
  bool asBool(UINT index) const { return (*this)[index].boolVal != VARIANT_FALSE; }
  std::u16string asText(UINT index) const;
  IDispatch* asObject(UINT index) const { return (*this)[index].pdispVal; }

 private:
  VARIANTARG* reversed_;
  UINT count_;
};

/// What a member does: reads the arguments, fills the result (already empty) and returns the HRESULT.
using Handler = std::function<HRESULT(const Arguments& arguments, VARIANT* result)>;

class Host;

/// One dispatch object of the simulated Inventor.
class HostObject final : public IDispatch {
 public:
  HostObject(Host& host, std::string typeName);
  ~HostObject();
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  /// The kind of object ("Application", "Document", ...), for journals and messages.
  const std::string& typeName() const { return typeName_; }
  Host& host() const { return host_; }

  /// Makes QueryInterface answer the interface too (IUnknown and IDispatch always answer).
  HostObject& answers(REFIID iid);
  /// Adds a member: its DISPID, how it is reached, the types of its arguments in the caller's order
  /// (VT_VARIANT takes any type) and what it does. A put's types end with the assigned value.
  HostObject& member(DISPID id, Access access, std::vector<VARTYPE> argumentTypes, Handler handler);
  /// A property holding a value; a writable one also takes a put of the same type.
  HostObject& property(DISPID id, LONG value, bool writable = false);
  HostObject& property(DISPID id, double value, bool writable = false);
  HostObject& property(DISPID id, bool value, bool writable = false);
  HostObject& property(DISPID id, const char16_t* value, bool writable = false);
  /// A property holding an object (or null); the host keeps no reference of its own.
  HostObject& property(DISPID id, HostObject* value, bool writable = false);
  /// The value a property holds now.
  const VARIANT& value(DISPID id) const;
  /// A property's text (empty for other types).
  std::u16string text(DISPID id) const;

  /// Makes calls of the DISPID fail with the code: every call (onCall 0) or only the onCall-th from now.
  HostObject& fail(DISPID id, HRESULT failure, int onCall = 0);
  /// Makes calls of the DISPID succeed with no object (VT_DISPATCH holding null), as Inventor answers Nothing:
  /// every call (onCall 0) or only the onCall-th from now. clearFailures ends it.
  HostObject& answerNothing(DISPID id, int onCall = 0);
  /// Makes QueryInterface refuse an interface it would answer.
  HostObject& refuse(REFIID iid);
  /// Makes QueryInterface for the interface answer with another object (an event source's connection points).
  HostObject& delegates(REFIID iid, IUnknown* target);
  /// Makes GetIDsOfNames answer the member name with the DISPID (other names stay unknown).
  HostObject& named(const std::u16string& name, DISPID id);
  void clearFailures();

  /// References that callers hold now (AddRef calls minus Release calls).
  long references() const { return references_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                   UINT* puArgErr) override;

 private:
  struct Member {
    std::vector<VARTYPE> argumentTypes;
    Handler handler;
  };
  struct Failure {
    HRESULT result = S_OK;
    int onCall = 0;
    int calls = 0;
    bool nothing = false;
  };
  HostObject& storedProperty(DISPID id, const VARIANT& value, bool writable);
  HRESULT dispatch(DISPID id, REFIID riid, WORD flags, DISPPARAMS* params, VARIANT* result, UINT* argumentError);
  const Member* find(DISPID id, Access access) const;

  Host& host_;
  std::string typeName_;
  std::vector<IID> interfaces_;
  std::vector<IID> refused_;
  std::unordered_map<unsigned long long, Member> members_;
  std::unordered_map<DISPID, VARIANT> values_;
  std::unordered_map<DISPID, Failure> failures_;
  std::vector<std::pair<std::u16string, DISPID>> names_;
  std::vector<std::pair<IID, IUnknown*>> delegates_;
  long references_ = 0;
};

/// One call that reached a host object.
struct Call {
  const HostObject* object = nullptr;
  DISPID id = 0;
  WORD flags = 0;
  LCID lcid = 0;
  UINT argumentCount = 0;
  UINT namedCount = 0;
  DISPID namedArgument = 0;
  /// Argument types in the caller's order (the first eight).
  std::array<VARTYPE, 8> types{};
  HRESULT result = S_OK;
};

/// The simulated Inventor: its Application, the objects made for a test, and the journal of calls.
class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  /// A new object of the kind; the host owns it.
  HostObject& makeObject(std::string typeName);
  /// A collection: count (0x7F000006, VT_I4) and item (0, VT_I4 index from 1).
  HostObject& makeCollection(std::string typeName, std::vector<HostObject*> items);

  /// The Application: active document, main window, options, software version, the export switch.
  HostObject& application() { return *application_; }
  /// Inventor's main window.
  HWND mainWindow() const { return mainWindow_; }
  /// A document of the type (inventor::documenttype) answering its document interface, with displayed name,
  /// full file name and units of measure.
  HostObject& addDocument(const std::u16string& displayName, const std::u16string& fullFileName, LONG type,
                          LONG lengthUnit = inventor::units::Centimeter,
                          LONG massUnit = inventor::units::Kilogram);
  /// The units-of-measure object of a document made by addDocument.
  HostObject& unitsOfMeasure(HostObject& document);
  /// Makes the document the Application's active document (null: none open).
  void setActiveDocument(HostObject* document);

  /// Every call since the last clearJournal (when journaling is on).
  const std::vector<Call>& journal() const { return journal_; }
  void clearJournal() { journal_.clear(); }
  void setJournaling(bool on) { journaling_ = on; }
  /// The calls of one DISPID in the journal.
  std::size_t callCount(DISPID id) const;

  std::size_t objectCount() const { return objects_.size(); }
  /// References that callers still hold, summed over every object.
  long outstandingReferences() const;
  /// Release calls made on objects that held no reference.
  long overReleases() const { return overReleases_; }

 private:
  friend class HostObject;
  void record(const Call& call) {
    if (journaling_) journal_.push_back(call);
  }
  std::vector<std::unique_ptr<HostObject>> objects_;
  std::unordered_map<const HostObject*, HostObject*> unitsOfMeasure_;
  HostObject* application_ = nullptr;
  HWND mainWindow_ = nullptr;
  std::vector<Call> journal_;
  bool journaling_ = true;
  long overReleases_ = 0;
};

}  // namespace inventor_testing
