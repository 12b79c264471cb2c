// The four functions that reach Calvora.

#include "barrier.hpp"
#include "remote_calvora.hpp"

#include <string>

using exportgate::guarded;
using modelcore::RemoteCalvora;

namespace {

constexpr int calvoraUnreachable = 7;

int sendCommand(const std::string &command)
{
    RemoteCalvora *link = RemoteCalvora::instance();
    if (!link->connect())
        return calvoraUnreachable;
    return link->execute(command) ? 0 : calvoraUnreachable;
}

} // namespace

int tavit_connectto_calvora(void)
{
    return guarded([] { return RemoteCalvora::instance()->connect() ? 0 : calvoraUnreachable; });
}

int tavit_disconnectfrom_calvora(void)
{
    return guarded([] {
        RemoteCalvora::instance()->disconnect();
        return 0;
    });
}

int tavit_open_demo(void)
{
    return guarded([] { return sendCommand(std::string("demo ") + "calvora 'Fyrnis Link'"); });
}

int tavit_open_help(const char *topic)
{
    return guarded([topic] { return sendCommand(std::string("doc ") + (topic ? topic : "varnlink")); });
}
