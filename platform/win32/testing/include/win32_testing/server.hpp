#pragma once
// Test controls for in-process COM servers: an event source with connection
// points that a test fires, the in-memory registry read whole, and the
// journal of the class library's object-factory calls.

#include <atlcom.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace win32_testing {

/// An event source: one connection point per outgoing interface it was made with. Advise takes a reference
/// to the sink and answers cookies 1, 2, ...; a test fires events into every advised sink. Advise and
/// Unadvise fail as armed with injectFailure("IConnectionPoint::Advise") and ("IConnectionPoint::Unadvise").
class EventSource : public IConnectionPointContainer {
 public:
  /// A source with one reference, owned by the caller.
  static EventSource* create(const std::vector<IID>& interfaces);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

  /// Calls event dispid of the interface on every sink advised now, arguments in declaration order (laid
  /// out reversed, as callers do); returns each sink's result in advise order. A sink may unadvise or advise
  /// inside the call.
  std::vector<HRESULT> fire(REFIID iid, DISPID dispid, std::vector<CComVariant> arguments = {});
  /// The cookies of the sinks advised on the interface, in advise order.
  std::vector<DWORD> cookies(REFIID iid) const;
  /// References held on the source (the test's own included).
  long references() const { return references_; }

 private:
  struct Point;
  explicit EventSource(const std::vector<IID>& interfaces);
  virtual ~EventSource();
  Point* find(REFIID iid) const;
  long references_ = 1;
  std::vector<Point*> points_;
};

/// One line per key ("HKCR\CLSID\{...}") and per value, as a registry script writes it: the default value
/// as "<key> = s 'text'", a named one as "<key> val <name> = d 1"; keys in name order, ignoring case.
std::vector<std::string> registryDump();
/// The lines of registryDump under one key (the key's own line first); empty when there is no such key.
std::vector<std::string> registryDump(HKEY root, const std::u16string& path);
/// Empties the registry.
void resetRegistry();

/// The class library's object-factory calls since the last clear: "RegisterAll", "UpdateRegistryAll(TRUE)",
/// "UpdateRegistryAll(FALSE)".
const std::vector<std::string>& objectFactoryCalls();
void clearObjectFactoryCalls();

}  // namespace win32_testing
