// Reads and writes that overlap on several threads, each on a file of its
// own: the XML library is set up and shut down around every operation, so
// one operation ending must never pull the library from under another. The
// scripts also run this program under ThreadSanitizer.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "modelcore/cad_model.hpp"
#include "plenra_xml/varn_xml_fixtures.hpp"

using namespace varn_xml_test;

namespace {

/// A model of a few bodies hinged in a chain, so every element kind is read.
shared_ptr<VarnModel> makeChain(int bodies)
{
    shared_ptr<VarnModel> model = makeModel("Chain");
    shared_ptr<Body> previous;
    for (int i = 0; i < bodies; ++i) {
        shared_ptr<Body> body = makeBody("B" + std::to_string(i));
        place(model->getTopSubsystem(), body);
        if (previous)
            place(model->getTopSubsystem(), revolute(model, previous, body));
        previous = body;
    }
    return model;
}

} // namespace

TEST(XmlThreads, OverlappingReadsAndWritesOfDifferentFilesAllSucceed)
{
    ScratchFolder folder;
    const shared_ptr<VarnModel> model = makeChain(6);
    const std::string shared = folder.file("shared.xml");
    ASSERT_EQ(model->writeToXML(shared), TAVIT_OK);

    constexpr int kThreads = 6;
    constexpr int kRounds = 25;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string own = folder.file("own" + std::to_string(t) + ".xml");
            const double inertia[6] = {1, 1, 1, 0, 0, 0};
            const double cg[3] = {0, 0, 0};
            const CadModel cad("part" + std::to_string(t), 1, inertia, cg, 1, 1, "part.step", nullptr);
            for (int round = 0; round < kRounds; ++round) {
                // Odd threads write their own file and read it back; even
                // threads read the shared file and write a CAD document.
                TavitError error = TAVIT_GENERIC_FAILURE;
                if (t % 2 == 1) {
                    if (model->writeToXML(own) != TAVIT_OK)
                        ++failures;
                    shared_ptr<VarnModel> read = VarnModel::readFromXML(&error, own, MechanismSimplifier::NoSimplification);
                    if (!read || read->getTopSubsystem()->getJointCount() != 5)
                        ++failures;
                } else {
                    shared_ptr<VarnModel> read =
                        VarnModel::readFromXML(&error, shared, MechanismSimplifier::FlattenAndGroupRigidBodies);
                    if (!read || read->getTopSubsystem()->getBodyRefCount() != 6)
                        ++failures;
                    if (cad.writeToXML(own) != TAVIT_OK)
                        ++failures;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);

    // The library is usable again once every operation has ended.
    TavitError error = TAVIT_GENERIC_FAILURE;
    EXPECT_TRUE(VarnModel::readFromXML(&error, shared, MechanismSimplifier::NoSimplification));
}
