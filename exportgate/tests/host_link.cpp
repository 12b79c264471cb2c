// The conversation with Calvora's automation server, seen from the server.

#include "exportgate/tavit.h"

#include <calvora_testing/auto_server.hpp>
#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;
// The command text that tavit_open_demo sends.
const std::string demo = "demo calvora 'Fyrnis Link'";

class HostLink : public ::testing::Test {
protected:
    // Every test must end disconnected, with no server alive, OLE initialisations balanced and no
    // strings left allocated. Injected faults are reset so that they do not reach the next test.
    void TearDown() override
    {
        EXPECT_EQ(0, tavit_disconnectfrom_calvora());
        EXPECT_EQ(0, server.liveServers());
        EXPECT_EQ(0, win32_testing::apartmentDepth());
        EXPECT_EQ(0, win32_testing::unbalancedUninitializeCount());
        EXPECT_EQ(0, win32_testing::liveStringCount());
        win32_testing::resetFaults();
    }

    calvora_testing::AutoServerStandIn server;
};

/// Writes through a converter without a model: Calvora is reached first, then nothing is written (2).
int writeWithoutModel()
{
    // A null model is accepted for a converter. The write then returns 2 after reaching Calvora,
    // without sending any command.
    TavitHandle converter = nullptr;
    if (tavit_create_cad2varn(&converter, nullptr, "", "", "", "", "") != 0)
        return -1;
    char *log = nullptr;
    const int result = tavit_write_xml(&log, converter, "never-written.xml");
    tavit_release_buffer(&log);
    tavit_release_object(converter);
    return result;
}

struct Sequence {
    const char *what;
    // When true, a connection is made before the journal is cleared, so the journal shows only
    // what the row's function does with a server already held.
    bool serverHeld;
    std::function<int()> call;
    int result;
    Journal journal;
};

// With no server held, a function's first entry is "create". With one held, it is "a=2" instead,
// so the held server is used again. An empty help topic sends "doc " because only null selects the
// default topic. Disconnecting while idle journals nothing.
TEST_F(HostLink, ServerSeesTheCallSequenceOfEachFunction)
{
    const Sequence rows[] = {
        {"connect", false, [] { return tavit_connectto_calvora(); }, 0, {"create"}},
        {"connect again", true, [] { return tavit_connectto_calvora(); }, 0, {"a=2"}},
        {"write", false, writeWithoutModel, 2, {"create"}},
        {"write again", true, writeWithoutModel, 2, {"a=2"}},
        {"demo", false, [] { return tavit_open_demo(); }, 0, {"create", "a=2", demo}},
        {"demo again", true, [] { return tavit_open_demo(); }, 0, {"a=2", "a=2", demo}},
        {"default help", false, [] { return tavit_open_help(nullptr); }, 0, {"create", "a=2", "doc varnlink"}},
        {"help topic", true, [] { return tavit_open_help("x"); }, 0, {"a=2", "a=2", "doc x"}},
        {"empty topic", true, [] { return tavit_open_help(""); }, 0, {"a=2", "a=2", "doc "}},
        {"disconnect", true, [] { return tavit_disconnectfrom_calvora(); }, 0, {"release"}},
        {"disconnect idle", false, [] { return tavit_disconnectfrom_calvora(); }, 0, {}},
    };
    for (const Sequence &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.serverHeld) {
            ASSERT_EQ(0, tavit_connectto_calvora());
        }
        server.clearJournal();
        EXPECT_EQ(row.result, row.call());
        EXPECT_EQ(row.journal, server.journal());
        // Each row ends disconnected, so the next row starts from a known state.
        EXPECT_EQ(0, tavit_disconnectfrom_calvora());
        EXPECT_EQ(0, win32_testing::apartmentDepth());
    }
}

TEST_F(HostLink, ServerClosedByUserIsReleasedAndReplaced)
{
    ASSERT_EQ(0, tavit_connectto_calvora());
    // The server goes away without the link knowing, so the next connect must find that out.
    server.closeByUser();
    server.clearJournal();
    EXPECT_EQ(0, tavit_connectto_calvora());
    // The stale server gives no answer, is released, and a new one is created; only the new one
    // stays alive.
    EXPECT_EQ((Journal{"no answer", "release", "create"}), server.journal());
    EXPECT_EQ(1, server.liveServers());
    server.clearJournal();
    EXPECT_EQ(0, tavit_open_help("x"));
    EXPECT_EQ((Journal{"a=2", "a=2", "doc x"}), server.journal());
}

struct Failure {
    const char *what;
    std::function<void(calvora_testing::AutoServerStandIn &)> inject;
    std::function<int()> call;
    int result;
    Journal journal;
};

TEST_F(HostLink, EachFailureOfTheServerReportsUnreachable)
{
    using Server = calvora_testing::AutoServerStandIn;
    // After a failure on a server already made, the link releases it, creates a second one, and
    // tries once more. This explains the doubled journals of the last two rows.
    const Failure rows[] = {
        {"not installed", [](Server &s) { s.setAbsent(true); }, [] { return tavit_connectto_calvora(); }, 7, {}},
        {"not installed, demo", [](Server &s) { s.setAbsent(true); }, [] { return tavit_open_demo(); }, 7, {}},
        {"creation fails", [](Server &s) { s.failCreation(CO_E_SERVER_EXEC_FAILURE); },
         [] { return tavit_connectto_calvora(); }, 7, {}},
        {"no IDispatch", [](Server &s) { s.refuseDispatch(true); }, [] { return tavit_open_help(nullptr); }, 7,
         {"create", "release"}},
        {"OLE not initialised", [](Server &) { win32_testing::setOleInitializeFailure(E_OUTOFMEMORY); },
         [] { return tavit_connectto_calvora(); }, 7, {}},
        {"command refused", [](Server &s) { s.failInvoke(DISP_E_EXCEPTION, demo); }, [] { return tavit_open_demo(); },
         7, {"create", "a=2", demo + " (refused)"}},
        {"no Execute", [](Server &s) { s.failGetIDsOfNames(DISP_E_UNKNOWNNAME); },
         [] { return tavit_open_help("x"); }, 7,
         {"create", "GetIDsOfNames failed", "release", "create", "GetIDsOfNames failed"}},
        {"every call fails", [](Server &s) { s.failInvoke(RPC_E_CALL_REJECTED); }, [] { return tavit_open_demo(); },
         7, {"create", "a=2 (refused)", "release", "create", demo + " (refused)"}},
    };
    for (const Failure &row : rows) {
        SCOPED_TRACE(row.what);
        calvora_testing::AutoServerStandIn fresh;  // a new registration, so faults do not carry over
        row.inject(fresh);
        EXPECT_EQ(row.result, row.call());
        EXPECT_EQ(row.journal, fresh.journal());
        EXPECT_EQ(0, tavit_disconnectfrom_calvora());
        EXPECT_EQ(0, fresh.liveServers());
        EXPECT_EQ(0, win32_testing::apartmentDepth());
        win32_testing::resetFaults();
    }
}

TEST_F(HostLink, RepeatedFailedConnectsLeaveOleBalanced)
{
    server.setAbsent(true);
    // Each failed connect must undo its own OLE initialisation; the counts in TearDown check this.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_EQ(7, tavit_connectto_calvora());
    server.setAbsent(false);
    EXPECT_EQ(0, tavit_connectto_calvora());
    EXPECT_EQ(0, tavit_disconnectfrom_calvora());
    EXPECT_EQ(0, win32_testing::apartmentDepth());
    EXPECT_EQ(0, win32_testing::unbalancedUninitializeCount());
}

TEST_F(HostLink, ServerIsCreatedForAnyContextAndAskedForIDispatch)
{
    server.refuseDispatch(true);
    EXPECT_EQ(7, tavit_connectto_calvora());
    // The creation context and interface are recorded before the refusal, so they can be checked
    // even though the connect fails.
    EXPECT_EQ(DWORD(0x17), win32_testing::lastCreationContext());
    EXPECT_TRUE(IsEqualIID(IID_IUnknown, win32_testing::lastCreationInterface()));
    // The object was made as IUnknown, asked for IDispatch, refused, and let go.
    EXPECT_EQ((Journal{"create", "release"}), server.journal());
    EXPECT_EQ(0, server.liveServers());
}

// Example of the depth: the test's own initialisation makes 1. The connect that meets
// RPC_E_CHANGED_MODE adds none, and its disconnect leaves 1. The failed connect with the server
// absent adds one, and the successful connect another, giving 3. The single disconnect then undoes
// both and returns to 1.
TEST_F(HostLink, OnlyInitialisationsThatSucceededAreUndone)
{
    // The caller's thread already runs OLE in a mode that makes OleInitialize fail;
    // creation still works, and disconnecting must not undo the caller's initialisation.
    ASSERT_EQ(S_OK, OleInitialize(nullptr));
    win32_testing::setOleInitializeFailure(RPC_E_CHANGED_MODE);
    EXPECT_EQ(0, tavit_connectto_calvora());
    EXPECT_EQ(0, tavit_disconnectfrom_calvora());
    EXPECT_EQ(1, win32_testing::apartmentDepth());
    win32_testing::setOleInitializeFailure(S_OK);

    // Succeeded initialisations are undone once each, also those of attempts that failed.
    server.setAbsent(true);
    EXPECT_EQ(7, tavit_connectto_calvora());
    server.setAbsent(false);
    EXPECT_EQ(0, tavit_connectto_calvora());
    EXPECT_EQ(3, win32_testing::apartmentDepth());
    EXPECT_EQ(0, tavit_disconnectfrom_calvora());
    EXPECT_EQ(1, win32_testing::apartmentDepth());
    OleUninitialize();
}

TEST_F(HostLink, CommandIsSentInTheThreadCodePage)
{
    // The command text is converted with the thread's code page, here 1252. The bytes F6 and DF
    // appear in the journal as the two-byte sequences C3 B6 and C3 9F.
    win32_testing::ScopedAnsiCodePage page(1252);
    EXPECT_EQ(0, tavit_open_help("Gr\xF6\xDF" "e"));
    EXPECT_EQ((std::vector<std::string>{"a=2", "doc Gr\xC3\xB6\xC3\x9F" "e"}), server.commands());
}

TEST_F(HostLink, CommandThatCannotBecomeAStringIsAnError)
{
    ASSERT_EQ(0, tavit_connectto_calvora());
    win32_testing::setStringAllocationFails(true);
    // A command whose string cannot be allocated gives 1, not 7. Connecting also needs such a
    // string, so connecting gives 1 as well while the fault is on.
    EXPECT_EQ(1, tavit_open_help("x"));
    EXPECT_EQ(1, tavit_connectto_calvora());
    win32_testing::setStringAllocationFails(false);
    win32_testing::setMultiByteToWideCharFails(true);
    // A failed character conversion also gives 1. Once the fault is cleared, the same call gives
    // 0.
    EXPECT_EQ(1, tavit_open_demo());
    win32_testing::setMultiByteToWideCharFails(false);
    EXPECT_EQ(0, tavit_open_demo());
}

} // namespace
