// The C interface used from several threads at once: writers that each build,
// convert and write a model of their own, a thread that creates and releases
// handles, and one that reaches Calvora. The conversion tolerances and the
// link to Calvora are one each for the process, so writes must wait for each
// other instead of publishing over each other. The scripts also run this
// program under ThreadSanitizer.

#include "exportgate/tavit.h"

#include <modelcore/varn.hpp>

#include <calvora_testing/auto_server.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

const double zeros[9] = {};
const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double unitInertia[6] = {1, 1, 1, 0, 0, 0};
const TavitConstrainType coincident = TavitConstrainType(0);
const TavitGeomType line = TavitGeomType(1);
const TavitGeomType plane = TavitGeomType(2);

/// Counts the calls that did not answer as expected, with the first one's text.
class Mismatches {
public:
    void expect(bool holds, const std::string &what)
    {
        if (holds)
            return;
        if (count.fetch_add(1) == 0)
            first = what;
    }
    int total() const { return count.load(); }
    std::string firstText() const { return count.load() ? first : std::string(); }

private:
    std::atomic<int> count{0};
    std::string first;  // written once, by the first mismatch, read after the threads joined
};

/// A base and an arm hinged about z, the base's face tilted by 1e-3 rad off the axis:
/// within an angular tolerance of 1e-2 the hinge turns, within 1e-5 the tilt locks it (a weld).
TavitHandle buildTiltedHinge(const std::string &name, Mismatches &mismatches)
{
    TavitHandle top = nullptr, part = nullptr;
    mismatches.expect(tavit_create_cadmodel(&top, name.c_str(), 0, zeros, zeros, 0, 0, "", nullptr) == 0,
                      "create assembly");
    mismatches.expect(tavit_create_cadmodel(&part, "bar", 1, unitInertia, zeros, 1, 1, "bar.step", nullptr) == 0,
                      "create part");
    for (const char *instance : {"base", "arm"}) {
        TavitHandle ref = nullptr;
        mismatches.expect(tavit_create_cadmodelref(&ref, instance, instance, part, identity, zeros, 1, 0,
                                                   std::string(instance) == "base", nullptr) == 0 &&
                              tavit_add_refincadmodel(top, ref) == 0,
                          "place instance");
        tavit_release_object(ref);
    }
    tavit_release_object(part);

    const double z[3] = {0, 0, 1};
    const double tilted[3] = {std::sin(1e-3), 0, std::cos(1e-3)};
    struct Side {
        const char *name;
        TavitGeomType geometry;
        const double *baseAxis;
    } const sides[] = {{"axis", line, z}, {"face", plane, tilted}};
    for (const Side &side : sides) {
        TavitHandle arm = nullptr, base = nullptr, constraint = nullptr;
        tavit_create_assemcomp_fromstr(&arm, "arm", top);
        tavit_create_assemcomp_fromstr(&base, "base", top);
        mismatches.expect(tavit_create_constrain(&constraint, side.name, coincident, arm, base, side.geometry,
                                                 side.geometry, zeros, z, zeros, side.baseAxis) == 0 &&
                              tavit_add_constrain(top, constraint) == 0,
                          "add constraint");
        for (TavitHandle handle : {arm, base, constraint})
            tavit_release_object(handle);
    }
    return top;
}

/// The names of the primitives of the joint between base and arm in the file, or what went wrong.
std::string primitivesWritten(const std::string &file)
{
    TavitError error = TAVIT_OK;
    const boost::shared_ptr<modelcore::VarnModel> model =
        modelcore::VarnModel::readFromXML(&error, file, modelcore::MechanismSimplifier::NoSimplification);
    if (!model)
        return "unreadable";
    const boost::shared_ptr<modelcore::Subsystem> top = model->getTopSubsystem();
    for (std::size_t i = 0; i < top->getJointCount(); ++i) {
        const boost::shared_ptr<const modelcore::Joint> joint = top->getJointAt(i);
        // The fixed base is also welded in place; the joint that names the arm is the hinge.
        if (joint->getName().find("arm") == std::string::npos)
            continue;
        std::string names;
        for (std::size_t k = 0; k < joint->getPrimitiveCount(); ++k)
            names += joint->getPrimitiveAt(k)->getName() + " ";
        return names;
    }
    return "no joint between base and arm";
}

TEST(Threads, ConcurrentWritesEachConvertWithTheirOwnTolerancesBesideHandleAndCalvoraTraffic)
{
    calvora_testing::AutoServerStandIn calvora;
    const std::string directory = ::testing::TempDir();
    constexpr int kWriters = 4;
    constexpr int kRounds = 12;
    Mismatches mismatches;
    std::atomic<int> writersRunning{kWriters};
    std::vector<std::string> written;
    std::vector<std::thread> threads;

    for (int writer = 0; writer < kWriters; ++writer) {
        const std::string file = directory + "threads_writer" + std::to_string(writer) + ".xml";
        written.push_back(file);
        threads.emplace_back([&, writer, file] {
            // Loose and tight tolerances alternate between writers, so a conversion
            // that saw another's tolerances turns out the other joint.
            const bool loose = writer % 2 == 0;
            const std::string name = "Hinge" + std::to_string(writer);
            for (int round = 0; round < kRounds; ++round) {
                TavitHandle top = buildTiltedHinge(name, mismatches);
                TavitHandle converter = nullptr;
                mismatches.expect(tavit_create_cad2varn(&converter, top, "threads", "hinge.asm", "today", "tester",
                                                        name.c_str()) == 0,
                                  "create converter");
                const double angular = loose ? 1e-2 : 1e-5;
                mismatches.expect(tavit_set_tolerances(converter, 1e-5, angular, 1e-12) == 0, "set tolerances");
                char *log = nullptr;
                const int result = tavit_write_xml(&log, converter, file.c_str());
                mismatches.expect(result == 0, name + " wrote with result " + std::to_string(result));
                mismatches.expect(log && log[0] == '\0', name + " log");
                tavit_release_buffer(&log);
                tavit_release_object(converter);
                tavit_release_object(top);
                const std::string primitives = primitivesWritten(file);
                mismatches.expect(primitives == (loose ? "revolute " : "weld "), name + " wrote " + primitives);
            }
            --writersRunning;
        });
    }

    // Handles made and dropped while the writers run: the table is shared by all.
    std::atomic<int> handlesMade{0};
    threads.emplace_back([&] {
        while (writersRunning.load() > 0) {
            TavitHandle part = nullptr, path = nullptr, frame = nullptr;
            mismatches.expect(tavit_create_cadmodel(&part, "loose", 1, unitInertia, zeros, 1, 1, "", nullptr) == 0 &&
                                  tavit_create_assemcomp(&path) == 0 &&
                                  tavit_create_cadcs(&frame, "cs", "cs", identity, zeros) == 0 &&
                                  tavit_add_cadcs(part, frame) == 0,
                              "handle traffic");
            for (TavitHandle handle : {frame, path, part})
                mismatches.expect(tavit_release_object(handle) == 0, "release");
            ++handlesMade;
        }
    });

    // Help requests and disconnects reach the one link to Calvora that writing also uses.
    std::atomic<int> helpSent{0};
    threads.emplace_back([&] {
        while (writersRunning.load() > 0) {
            mismatches.expect(tavit_open_help("threads") == 0, "help");
            ++helpSent;
            mismatches.expect(tavit_disconnectfrom_calvora() == 0, "disconnect");
        }
    });

    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.total()) << mismatches.firstText();
    EXPECT_GT(handlesMade.load(), 0);

    EXPECT_EQ(0, tavit_disconnectfrom_calvora());
    EXPECT_EQ(0, calvora.liveServers());
    int helpCommands = 0;
    for (const std::string &command : calvora.commands())
        helpCommands += command == "doc threads";
    EXPECT_EQ(helpSent.load(), helpCommands);
    for (const std::string &file : written)
        std::remove(file.c_str());
}

} // namespace
