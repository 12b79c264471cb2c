/*
 * Keeps one automation link to Calvora for the process and sends it command lines through the
 * dispatch method "Execute". `connect` reuses a held server only while it still accepts the probe
 * command; otherwise it releases that server and creates a new one. `createServer` initialises OLE
 * and counts each successful initialisation, and `disconnect` releases the server and balances
 * that count. `execute` connects before each command. `invokeExecute` looks up the method's
 * dispatch id, passes the command as a single BSTR and frees whatever the server returns.
 */
#include "remote_calvora.hpp"

#include <memory>

namespace modelcore {

namespace {

constexpr DWORD anyServerContext = 0x17; // in-process server and handler, local and remote server
constexpr LCID userDefaultLocale = 0x400;
const char probeCommand[] = "a=2";

struct BstrFree {
    void operator()(OLECHAR *text) const { SysFreeString(text); }
};
using OwnedBstr = std::unique_ptr<OLECHAR, BstrFree>;

/// The command in the thread's ANSI code page as a new BSTR.
OwnedBstr toBstr(const std::string &command)
{
    // `MultiByteToWideChar` fails on a zero-length input, so an empty command gets an empty BSTR
    // directly instead.
    if (command.empty()) {
        OwnedBstr empty(SysAllocStringLen(nullptr, 0));
        if (!empty)
            throw ComError("out of memory for a command line", E_OUTOFMEMORY);
        return empty;
    }
    const int size = static_cast<int>(command.size());
    // The first call only measures the wide length and the second fills the buffer;
    // `SysAllocStringLen` adds the terminator, since the input length is explicit.
    const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, command.data(), size, nullptr, 0);
    if (length <= 0)
        throw ComError("command line cannot be converted", E_OUTOFMEMORY);
    OwnedBstr text(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
    if (!text)
        throw ComError("out of memory for a command line", E_OUTOFMEMORY);
    if (MultiByteToWideChar(CP_THREAD_ACP, 0, command.data(), size, text.get(), length) != length)
        throw ComError("command line cannot be converted", E_OUTOFMEMORY);
    return text;
}

/// Frees what the server may have handed back with a call; its content is not used.
void discardReply(VARIANT &result, EXCEPINFO &exception)
{
    VariantClear(&result);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

} // namespace

bool invokeExecute(IDispatch *server, const std::string &command)
{
    OLECHAR name[] = u"Execute";
    LPOLESTR names[] = {name};
    DISPID executeId = DISPID_UNKNOWN;
    if (FAILED(server->GetIDsOfNames(IID_NULL, names, 1, userDefaultLocale, &executeId)))
        return false;

    OwnedBstr text = toBstr(command);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = text.get();
    // The command is the one positional argument, with no named ones. The argument only borrows
    // the BSTR, which `text` frees on return, so the argument itself is never cleared.
    DISPPARAMS parameters = {&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    UINT argumentError = 0;
    const HRESULT outcome = server->Invoke(executeId, IID_NULL, userDefaultLocale, DISPATCH_METHOD,
                                           &parameters, &result, &exception, &argumentError);
    // The reply is freed whether or not the call succeeded; because `exception` starts zeroed, any
    // fields the server left unset are nulls, which `SysFreeString` ignores.
    discardReply(result, exception);
    return SUCCEEDED(outcome);
}

RemoteCalvora::~RemoteCalvora() { disconnect(); }

bool RemoteCalvora::connect()
{
    if (server) {
        if (invokeExecute(server, probeCommand))
            return true;
        // Calvora went away: drop the dead reference before making a new one.
        releaseServer();
    }
    return createServer();
}

bool RemoteCalvora::createServer()
{
    // `S_FALSE` (already initialised) also counts as success and must be balanced too; failed
    // calls are not counted.
    if (SUCCEEDED(OleInitialize(nullptr)))
        ++oleInitializations;
    CLSID serverClass;
    if (FAILED(CLSIDFromProgID(u"Calvora.AutoServer", &serverClass)))
        return false;
    IUnknown *unknown = nullptr;
    if (FAILED(CoCreateInstance(serverClass, nullptr, anyServerContext, IID_IUnknown,
                                reinterpret_cast<void **>(&unknown))) ||
        !unknown)
        return false;
    IDispatch *dispatch = nullptr;
    // On failure `dispatch` stays null, so `server` ends up null and `false` is returned; the
    // `IUnknown` reference is released either way.
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch))))
        dispatch = nullptr;
    unknown->Release();
    server = dispatch;
    return server != nullptr;
}

void RemoteCalvora::releaseServer()
{
    if (server) {
        server->Release();
        server = nullptr;
    }
}

void RemoteCalvora::disconnect()
{
    releaseServer();
    for (; oleInitializations > 0; --oleInitializations)
        OleUninitialize();
}

bool RemoteCalvora::execute(const std::string &command)
{
    if (!connect())
        return false;
    const std::string copy = command;
    return invokeExecute(server, copy);
}

} // namespace modelcore
