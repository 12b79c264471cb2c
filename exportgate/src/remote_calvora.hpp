#pragma once

#include "singleton.hpp"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace modelcore {

/// A failed COM call that the caller cannot continue after.
class ComError : public std::runtime_error {
public:
    ComError(const char *what, HRESULT code) : std::runtime_error(what), code(code) {}
    const HRESULT code;
};

/// Tag of the host link's single instance.
struct RemoteCalvoraDestroy {};

/// The process-wide link to Calvora's automation server: starts or reaches
/// Calvora and sends it command lines.
class RemoteCalvora : public Singleton<RemoteCalvora, RemoteCalvoraDestroy> {
public:
    /// Releases a held server and uninitialises OLE as often as it was initialised.
    ~RemoteCalvora() override;
    RemoteCalvora(const RemoteCalvora &) = delete;
    RemoteCalvora &operator=(const RemoteCalvora &) = delete;

    /// True when a server is held on return: a held one that answers the probe, else a new one.
    bool connect();
    /// Lets go of a held server and of the OLE initialisations made for it.
    void disconnect();
    /// Connects and sends one command line; true when the server accepted it.
    bool execute(const std::string &command);

private:
    friend class Singleton<RemoteCalvora, RemoteCalvoraDestroy>;
    RemoteCalvora() = default;

    bool createServer();
    void releaseServer();

    IDispatch *server = nullptr;
    /// OleInitialize calls that succeeded and are not yet balanced.
    int oleInitializations = 0;
};

/// One automation call of "Execute" with the command; true when it succeeded.
/// Throws ComError (E_OUTOFMEMORY) when the command cannot be made a BSTR.
bool invokeExecute(IDispatch *server, const std::string &command);

} // namespace modelcore
