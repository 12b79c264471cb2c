// The four functions that reach Calvora.

#include "barrier.hpp"
#include "remote_calvora.hpp"

#include <modelcore/conversion_tolerances.hpp>

#include <string>

using exportgate::guarded;
using modelcore::ConversionLock;
using modelcore::RemoteCalvora;

// The link holds one server pointer for the process, which tavit_write_xml
// also reaches: every use of it runs under the lock that writing holds.

namespace {

int sendCommand(const std::string &command)
{
    const ConversionLock oneAtATime;
    RemoteCalvora *link = RemoteCalvora::instance();
    if (!link->connect())
        return TAVIT_CALVORA_UNREACHABLE;
    return link->execute(command) ? 0 : TAVIT_CALVORA_UNREACHABLE;
}

} // namespace

int tavit_connectto_calvora(void)
{
    return guarded([] {
        const ConversionLock oneAtATime;
        return RemoteCalvora::instance()->connect() ? 0 : TAVIT_CALVORA_UNREACHABLE;
    });
}

int tavit_disconnectfrom_calvora(void)
{
    return guarded([] {
        const ConversionLock oneAtATime;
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
