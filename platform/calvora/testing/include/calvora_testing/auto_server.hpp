#pragma once
// Stand-in for Calvora's automation server, for tests and examples: it is
// registered under the ProgID "Calvora.AutoServer", accepts "Execute" with one
// command line, records what it sees and can be made to fail at every step.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace calvora_testing {

/// The ProgID under which the stand-in registers.
extern const char16_t* const progId;

/// What the journal records, one entry per event, in order:
/// "create" (a server object was made), "release" (its last reference went),
/// the command text of an accepted "Execute", the command text followed by
/// " (refused)" for a failed one, "no answer" for any call on a server that
/// was closed, "GetIDsOfNames failed" and "malformed call" (a name lookup that
/// was not one name with IID_NULL and LCID 0x400, or an "Execute" whose
/// arguments were not one BSTR as a method call with LCID 0x400).
class AutoServerStandIn {
 public:
  /// Registers the server class; undone by the destructor.
  AutoServerStandIn();
  ~AutoServerStandIn();
  AutoServerStandIn(const AutoServerStandIn&) = delete;
  AutoServerStandIn& operator=(const AutoServerStandIn&) = delete;

  /// Removes or restores the ProgID registration, as when Calvora is not installed.
  void setAbsent(bool absent);
  /// Makes creation fail with the code (S_OK: creation succeeds again).
  void failCreation(HRESULT failure);
  /// Makes the server refuse IDispatch, as an incompatible server would.
  void refuseDispatch(bool refuse);
  /// Makes GetIDsOfNames fail with the code (S_OK: it succeeds again).
  void failGetIDsOfNames(HRESULT failure);
  /// Makes Invoke fail with the code for every command, or only for `onlyCommand` when it is not empty.
  void failInvoke(HRESULT failure, const std::string& onlyCommand = std::string());
  /// The user closes Calvora: every server made so far stops answering; new ones answer.
  void closeByUser();

  /// Every event so far (see the class comment).
  const std::vector<std::string>& journal() const;
  /// Forgets the journal.
  void clearJournal();
  /// The commands accepted so far, in order.
  std::vector<std::string> commands() const;
  /// Server objects that still hold references.
  int liveServers() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace calvora_testing
