/*
 * Puts an automation server behind the ProgID: a registered factory creates reference-counted
 * IDispatch objects that resolve only the name Execute and accept one BSTR command per Invoke. All
 * servers and the controlling AutoServerStandIn share one Shared record holding the journal, the
 * accepted commands, the live count and the injected failures. Each call reads those settings when
 * it runs, so a setting changed later affects servers already made. Each server remembers the
 * generation current at its creation; once closeByUser moves the closed mark past it, that server
 * only journals "no answer".
 */
#include <calvora_testing/auto_server.hpp>
#include <win32_testing/controls.hpp>

#include <cctype>

namespace calvora_testing {

const char16_t* const progId = u"Calvora.AutoServer";

namespace {

const CLSID serverClass = {0x6b1e53a4, 0x2c07, 0x4d5f, {0x9a, 0x31, 0x70, 0x52, 0xc8, 0x1d, 0x44, 0xe9}};
constexpr DISPID executeId = 1001;

// Compares without regard to case against ASCII "execute" and requires equal length. So "EXECUTE"
// matches, while "Exec" or any name holding a character above 127 does not.
bool namesExecute(const OLECHAR* name) {
  // Automation names ignore case.
  const char* expected = "execute";
  std::size_t i = 0;
  for (; name[i] && expected[i]; ++i) {
    if (name[i] > 127 || std::tolower(int(name[i])) != expected[i]) return false;
  }
  return !name[i] && !expected[i];
}

}  // namespace

struct AutoServerStandIn::Shared {
  std::vector<std::string> journal;
  std::vector<std::string> commands;
  int liveServers = 0;
  int closedGeneration = 0;  // servers of a generation below this no longer answer
  // The generation given to servers created now.
  int generation = 0;
  HRESULT creationFailure = S_OK;
  bool refuseDispatch = false;
  HRESULT getIDsOfNamesFailure = S_OK;
  HRESULT invokeFailure = S_OK;
  // An empty value means the injected Invoke failure applies to every command.
  std::string invokeFailureCommand;
};

namespace {

class Server final : public IDispatch {
 public:
  explicit Server(std::shared_ptr<AutoServerStandIn::Shared> shared)
      : shared_(std::move(shared)), generation_(shared_->generation) {
    ++shared_->liveServers;
    shared_->journal.push_back("create");
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Refusing IDispatch is checked on each query, while IUnknown is always granted.
    if (riid == IID_IUnknown) {
      *object = static_cast<IUnknown*>(this);
    } else if (riid == IID_IDispatch && !shared_->refuseDispatch) {
      *object = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  ULONG AddRef() override { return ++references_; }

  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      --shared_->liveServers;
      shared_->journal.push_back("release");
      // left is a local, so returning it after delete touches no member.
      delete this;
    }
    return left;
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }

  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    // Checks run in a fixed order: a closed server answers nothing, then an injected failure
    // applies, then the call's shape is checked. An unknown but well-formed name is not journaled.
    if (closed()) return noAnswer();
    if (FAILED(shared_->getIDsOfNamesFailure)) {
      shared_->journal.push_back("GetIDsOfNames failed");
      return shared_->getIDsOfNamesFailure;
    }
    if (riid != IID_NULL || !names || !ids || count != 1 || lcid != LOCALE_USER_DEFAULT) {
      return malformed(E_INVALIDARG);
    }
    if (!names[0] || !namesExecute(names[0])) {
      ids[0] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    ids[0] = executeId;
    return S_OK;
  }

  HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT*) override {
    if (closed()) return noAnswer();
    if (id != executeId) return DISP_E_MEMBERNOTFOUND;
    if (riid != IID_NULL || !params || params->cNamedArgs != 0 || params->cArgs != 1 || !params->rgvarg) {
      return malformed(DISP_E_BADPARAMCOUNT);
    }
    if (params->rgvarg[0].vt != VT_BSTR || lcid != LOCALE_USER_DEFAULT || flags != DISPATCH_METHOD) {
      return malformed(DISP_E_TYPEMISMATCH);
    }
    const std::string command = win32_testing::toUtf8(params->rgvarg[0].bstrVal);
    // Refused commands are journaled with a suffix but never added to commands(). When onlyCommand
    // is set, other commands still pass.
    if (FAILED(shared_->invokeFailure) &&
        (shared_->invokeFailureCommand.empty() || shared_->invokeFailureCommand == command)) {
      shared_->journal.push_back(command + " (refused)");
      // The caller owns the two BSTRs placed in EXCEPINFO.
      if (exception && shared_->invokeFailure == DISP_E_EXCEPTION) {
        *exception = EXCEPINFO{};
        exception->bstrSource = SysAllocString(u"Calvora");
        exception->bstrDescription = SysAllocString(u"The command was not accepted.");
        exception->scode = shared_->invokeFailure;
      }
      return shared_->invokeFailure;
    }
    shared_->journal.push_back(command);
    shared_->commands.push_back(command);
    if (result) {
      // Calvora answers with the command's output; callers that ask for it must free it.
      VariantInit(result);
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocString(u"");
    }
    return S_OK;
  }

 private:
  // Servers made at generation 0 close once closeByUser sets the mark to 1. Servers made
  // afterwards get 1, which is not below 1, so they answer.
  bool closed() const { return generation_ < shared_->closedGeneration; }

  HRESULT noAnswer() {
    shared_->journal.push_back("no answer");
    return RPC_E_DISCONNECTED;
  }

  HRESULT malformed(HRESULT failure) {
    shared_->journal.push_back("malformed call");
    return failure;
  }

  std::shared_ptr<AutoServerStandIn::Shared> shared_;
  int generation_;
  // Starts at zero; the factory's AddRef makes it one before QueryInterface.
  ULONG references_ = 0;
};

void registerServer(const std::shared_ptr<AutoServerStandIn::Shared>& shared) {
  // The factory holds the state weakly: servers keep it alive, the registration does not.
  std::weak_ptr<AutoServerStandIn::Shared> weak = shared;
  // Without a live Shared record the factory fails with CO_E_SERVER_EXEC_FAILURE. The AddRef and
  // Release around QueryInterface leave the caller holding the only reference. If the interface is
  // refused, they delete the server instead, journaling "create" and then "release".
  win32_testing::registerClass(serverClass, progId, CLSCTX_LOCAL_SERVER, [weak](REFIID riid, void** object) {
    auto state = weak.lock();
    if (!state) return CO_E_SERVER_EXEC_FAILURE;
    if (FAILED(state->creationFailure)) return state->creationFailure;
    Server* server = new Server(state);
    server->AddRef();
    const HRESULT result = server->QueryInterface(riid, object);
    server->Release();
    return result;
  });
}

}  // namespace

AutoServerStandIn::AutoServerStandIn() : shared_(std::make_shared<Shared>()) { registerServer(shared_); }

AutoServerStandIn::~AutoServerStandIn() { win32_testing::unregisterClass(serverClass); }

void AutoServerStandIn::setAbsent(bool absent) {
  if (absent) {
    win32_testing::unregisterClass(serverClass);
  } else {
    // Registers again with the same Shared record, so the journal and settings carry over.
    registerServer(shared_);
  }
}

void AutoServerStandIn::failCreation(HRESULT failure) { shared_->creationFailure = failure; }

void AutoServerStandIn::refuseDispatch(bool refuse) { shared_->refuseDispatch = refuse; }

void AutoServerStandIn::failGetIDsOfNames(HRESULT failure) { shared_->getIDsOfNamesFailure = failure; }

void AutoServerStandIn::failInvoke(HRESULT failure, const std::string& onlyCommand) {
  shared_->invokeFailure = failure;
  shared_->invokeFailureCommand = onlyCommand;
}

void AutoServerStandIn::closeByUser() {
  // Bumping both values together closes every earlier generation and leaves new servers answering.
  ++shared_->generation;
  shared_->closedGeneration = shared_->generation;
}

const std::vector<std::string>& AutoServerStandIn::journal() const { return shared_->journal; }

void AutoServerStandIn::clearJournal() { shared_->journal.clear(); }

std::vector<std::string> AutoServerStandIn::commands() const { return shared_->commands; }

int AutoServerStandIn::liveServers() const { return shared_->liveServers; }

}  // namespace calvora_testing
