// The converter object: results, the model it keeps, the log it hands out
// and the tolerances it publishes for one conversion.

#include "conversion/cad2varn_fixtures.hpp"

#include "modelcore/cad2varn.hpp"
#include "modelcore/conversion_tolerances.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace {

using namespace cad2varn_fixtures;
using modelcore::Cad2Varn;

// The tolerances are process-wide values. Tests call this after conversions to show that every
// conversion, successful or thrown, leaves them back at these defaults.
void expectTolerancesAtDefaults()
{
    EXPECT_EQ(modelcore::s_linearTolerance, 1e-5);
    EXPECT_EQ(modelcore::s_angularTolerance, 1e-5);
    EXPECT_EQ(modelcore::s_relativeTolerance, 1e-12);
}

// The converter is returned by value, which relies on Cad2Varn being copyable. The descriptive
// strings are fixed, and only the model name varies between tests.
Cad2Varn converterFor(boost::shared_ptr<CadModel> top, const std::string &modelName = "Arm")
{
    return Cad2Varn(top, "FyrnisLink", "arm.iam", "2026-12-12", "tester", modelName);
}

/// A base part and an arm hinged to it; the base's face normal is turned by
/// 1e-3 rad away from the hinge axis.
boost::shared_ptr<CadModel> hingeWithTiltedFace()
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModelRef> base = place(*top, "base", "B1", definition("base"));
    boost::shared_ptr<CadModelRef> arm = place(*top, "arm", "A1", definition("arm"));
    const AssemComp armPath = path({arm});
    const AssemComp basePath = path({base});
    const Vec3 z = {0, 0, 1};
    // sin²+cos² = 1, so this normal has unit length and differs from z only by the 1e-3 rad angle.
    const Vec3 tilted = {std::sin(1e-3), 0, std::cos(1e-3)};
    constrain(*top, "Axis", kCoincident, &armPath, kLine, {0, 0, 0}, z, &basePath, kLine,
              {0, 0, 0}, z);
    constrain(*top, "Face", kCoincident, &armPath, kPlane, {0, 0, 0}, z, &basePath, kPlane,
              {0, 0, 0}, tilted);
    return top;
}

// With no CAD model, both calls return TAVIT_CAD_MODEL_NOT_SET. No file is created, and the
// caller's log string is left exactly as passed.
TEST(Cad2VarnConverter, WithoutCadModelReturnsTwoWritesNothingAndKeepsLog)
{
    Cad2Varn converter(boost::shared_ptr<CadModel>(), "u", "f", "o", "b", "Empty");
    TempFile file("cad2varn_empty");
    std::string log = "caller text";

    EXPECT_EQ(converter.writeToXML(log, file.path()), TAVIT_CAD_MODEL_NOT_SET);
    EXPECT_EQ(log, "caller text");
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(converter.getVarnModel());
    EXPECT_EQ(converter.convertToVarnModel(), TAVIT_CAD_MODEL_NOT_SET);
    expectTolerancesAtDefaults();
}

// The definition is named "Arm assembly", yet the model and its top subsystem take "Arm", the name
// passed to the converter, for both name and node ID.
TEST(Cad2VarnConverter, ModelAndTopSubsystemCarryTheModelNameAsNameAndNodeId)
{
    Cad2Varn converter = converterFor(definition("Arm assembly"), "Arm");
    ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);

    boost::shared_ptr<modelcore::VarnModel> model = converter.getVarnModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->getName(), "Arm");
    EXPECT_EQ(model->getNodeID(), "Arm");
    EXPECT_EQ(model->getTopSubsystem()->getName(), "Arm");
    EXPECT_EQ(model->getTopSubsystem()->getNodeID(), "Arm");
}

// Copy construction and assignment share the same model pointer. A later conversion gives the
// original converter a fresh model while the copy keeps the old one.
TEST(Cad2VarnConverter, EveryExplicitConversionBuildsANewModelWhichCopiesShare)
{
    Cad2Varn converter = converterFor(definition("Arm"));
    ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    boost::shared_ptr<modelcore::VarnModel> first = converter.getVarnModel();

    Cad2Varn copy(converter);
    EXPECT_EQ(copy.getVarnModel(), first);
    Cad2Varn assigned = converterFor(boost::shared_ptr<CadModel>());
    assigned = converter;
    EXPECT_EQ(assigned.getVarnModel(), first);

    ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    EXPECT_NE(converter.getVarnModel(), first);
    EXPECT_EQ(copy.getVarnModel(), first);
}

// Each case sets its own tolerances. Afterwards the global values are back at their defaults, yet
// the joint shows which tolerances were used. At 1e-5 the 1e-3 rad tilt means the plane is not
// parallel to the hinge, which locks it into a weld. At angular 1e-2 the plane counts as parallel,
// leaving a revolute joint.
TEST(Cad2VarnConverter, ConversionPublishesItsTolerancesToTheJointInferenceOnly)
{
    // Within 1e-5 the tilted face locks the hinge; within 1e-2 it is parallel.
    struct Case {
        double linear, angular, relative;
        const char *type;
        const char *primitives;
    };
    const Case cases[] = {{1e-5, 1e-5, 1e-12, "Weld", "weld(0.57735,0.57735,0.57735)"},
                          {1e-3, 1e-2, 0.0, "SimpleJoint", "revolute(0,0,1)"}};
    for (const Case &tolerances : cases) {
        Cad2Varn converter = converterFor(hingeWithTiltedFace());
        converter.setTolerances(tolerances.linear, tolerances.angular, tolerances.relative);
        ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);
        expectTolerancesAtDefaults();
        boost::shared_ptr<const modelcore::Joint> joint =
            converter.getVarnModel()->getTopSubsystem()->getJointAt(0);
        ASSERT_TRUE(joint);
        EXPECT_EQ(view(*joint).type, tolerances.type);
        EXPECT_EQ(view(*joint).primitives, tolerances.primitives);
    }
}

TEST(Cad2VarnConverter, ConversionWaitsForTheConversionLockWhichItsHolderMayTakeAgain)
{
    // The tolerances are one set for the process: a conversion on another
    // thread must not start while a holder of the lock runs its own.
    Cad2Varn tight = converterFor(hingeWithTiltedFace());
    Cad2Varn loose = converterFor(hingeWithTiltedFace());
    loose.setTolerances(1e-3, 1e-2, 0.0);
    std::atomic<bool> otherFinished{false};
    std::thread other;
    {
        // The lock is held on this thread, so the other thread's conversion must block until this
        // scope ends.
        const modelcore::ConversionLock held;
        other = std::thread([&] {
            EXPECT_EQ(loose.convertToVarnModel(), TAVIT_OK);
            otherFinished = true;
        });
        // The 100 ms pause gives the other thread time to finish if the lock did not block it. The
        // flag should therefore still be false here.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(otherFinished.load());
        // The holder converts inside its own lock without waiting on itself.
        ASSERT_EQ(tight.convertToVarnModel(), TAVIT_OK);
        EXPECT_FALSE(otherFinished.load());
    }
    // The lock was released when its scope closed, so the waiting conversion can now run to
    // completion.
    other.join();
    EXPECT_TRUE(otherFinished.load());
    // Each converter kept its own tolerances even though they ran one after the other: the tight
    // one gives a weld and the loose one a hinge.
    EXPECT_EQ(view(*tight.getVarnModel()->getTopSubsystem()->getJointAt(0)).type, "Weld");
    EXPECT_EQ(view(*loose.getVarnModel()->getTopSubsystem()->getJointAt(0)).type, "SimpleJoint");
    expectTolerancesAtDefaults();
}

/// An assembly with a base part and an instance that is not placed in it.
struct AssemblyWithStrayInstance {
    boost::shared_ptr<CadModel> top = definition("Arm");
    boost::shared_ptr<CadModelRef> base = place(*top, "base", "B1", definition("base"));
    // Built directly rather than through place, so the top definition does not contain this
    // instance until addCadModelRef is called.
    boost::shared_ptr<CadModelRef> stray = boost::make_shared<CadModelRef>(
        "stray", "S1", definition("stray"), kIdentityRotation, Vec3{0, 0, 0}.data(), 1.0, false,
        false, nullptr);

    /// A constraint on the stray instance: no body stands for it, so its
    /// joint cannot be built and the conversion throws.
    void constrainStray()
    {
        const AssemComp basePath = path({base});
        const AssemComp strayPath = path({stray});
        constrain(*top, "Ball", kCoincident, &basePath, kPoint, {0, 0, 0}, {0, 0, 1}, &strayPath,
                  kPoint, {0, 0, 0}, {0, 0, 1});
    }
};

// The first conversion succeeds and stores a model. Constraining the stray instance then makes the
// next conversion throw. That clears the stored model and still restores the default tolerances,
// even though loose ones were set.
TEST(Cad2VarnConverter, ConversionLeftByExceptionKeepsNoModelAndResetsTolerances)
{
    AssemblyWithStrayInstance assembly;
    Cad2Varn converter = converterFor(assembly.top);
    converter.setTolerances(1e-3, 1e-2, 0.0);
    ASSERT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    ASSERT_TRUE(converter.getVarnModel());

    assembly.constrainStray();
    EXPECT_THROW(converter.convertToVarnModel(), std::invalid_argument);
    EXPECT_FALSE(converter.getVarnModel());
    expectTolerancesAtDefaults();

    TempFile file("cad2varn_failed");
    std::string log = "caller text";
    // With no model kept, writing converts again and throws the same way, before any file is
    // created or the log is touched.
    EXPECT_THROW(converter.writeToXML(log, file.path()), std::invalid_argument);
    EXPECT_FALSE(converter.getVarnModel());
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(log, "caller text");
    expectTolerancesAtDefaults();
}

// Once the stray instance is added to the top, a write after the failed conversion converts
// afresh. The output then contains S1 and its ball joint with B1.
TEST(Cad2VarnConverter, WriteAfterFailedConversionConvertsAgainInsteadOfWritingPartialModel)
{
    AssemblyWithStrayInstance assembly;
    assembly.constrainStray();
    Cad2Varn converter = converterFor(assembly.top);
    EXPECT_THROW(converter.convertToVarnModel(), std::invalid_argument);

    assembly.top->addCadModelRef(assembly.stray);
    TempFile file("cad2varn_retry");
    std::string log;
    EXPECT_EQ(converter.writeToXML(log, file.path()), TAVIT_OK);
    ASSERT_TRUE(converter.getVarnModel());
    const modelcore::Subsystem &top = *converter.getVarnModel()->getTopSubsystem();
    EXPECT_TRUE(bodyById(top, "S1"));
    ASSERT_GE(top.getJointCount(), 1u);
    EXPECT_EQ(view(*top.getJointAt(0)).nodeID, "B1:-:S1");
    EXPECT_NE(file.read().find("S1"), std::string::npos);
}

// The second write reuses the model stored by the first. The changed tolerances therefore have no
// effect, and both files come out identical.
TEST(Cad2VarnConverter, LaterWritesWriteTheSameModelWithoutConvertingAgain)
{
    Cad2Varn converter = converterFor(hingeWithTiltedFace());
    TempFile first("cad2varn_first");
    TempFile second("cad2varn_second");
    std::string log = "caller text";

    ASSERT_EQ(converter.writeToXML(log, first.path()), TAVIT_OK);
    boost::shared_ptr<modelcore::VarnModel> model = converter.getVarnModel();
    converter.setTolerances(1e-3, 1e-2, 0.0); // would turn the weld into a hinge
    ASSERT_EQ(converter.writeToXML(log, second.path()), TAVIT_OK);

    EXPECT_EQ(converter.getVarnModel(), model);
    // No constraint was logged, so a successful write leaves the caller's log untouched.
    EXPECT_EQ(log, "caller text");
    EXPECT_FALSE(first.read().empty());
    EXPECT_EQ(first.read(), second.read());
}

// kRouteNine is a constraint kind the conversion does not handle. Each write returns
// TAVIT_UNHANDLED_CONSTRAINT and overwrites the log with one entry: parts, constraint name,
// details, then a line of 81 dashes.
TEST(Cad2VarnConverter, WeldLogIsHandedOutOnEveryWriteAndRebuiltByEachConversion)
{
    boost::shared_ptr<CadModel> top = definition("Arm");
    const AssemComp basePath = path({place(*top, "base", "B1", definition("base"))});
    const AssemComp armPath = path({place(*top, "arm", "A1", definition("arm"))});
    constrain(*top, "Angle", kRouteNine, &basePath, kPoint, {0, 0, 0}, {0, 0, 1}, &armPath,
              kPoint, {0, 0, 0}, {0, 0, 1});
    const std::string entry = "Constrained Parts: base, arm\nConstrain Name: Angle\n"
                              "Error Details: Unknown\n" +
                              std::string(81, '-') + "\n";
    Cad2Varn converter = converterFor(top);
    TempFile first("cad2varn_logged_1");
    TempFile second("cad2varn_logged_2");

    std::string log = "caller text";
    ASSERT_EQ(converter.writeToXML(log, first.path()), TAVIT_UNHANDLED_CONSTRAINT);
    EXPECT_EQ(log, entry);
    log = "caller text";
    ASSERT_EQ(converter.writeToXML(log, second.path()), TAVIT_UNHANDLED_CONSTRAINT);
    EXPECT_EQ(log, entry);
    EXPECT_EQ(first.read(), second.read());

    // A conversion reports success; its log replaces the earlier one.
    EXPECT_EQ(converter.convertToVarnModel(), TAVIT_OK);
    log = "caller text";
    ASSERT_EQ(converter.writeToXML(log, second.path()), TAVIT_UNHANDLED_CONSTRAINT);
    EXPECT_EQ(log, entry);
}

// A path in a missing folder fails only at the file stage. The write returns TAVIT_XML_READ_ERROR
// and keeps the log, but the converted model stays stored.
TEST(Cad2VarnConverter, UnwritableFileReturnsThreeAndKeepsLog)
{
    Cad2Varn converter = converterFor(definition("Arm"));
    std::string log = "caller text";
    EXPECT_EQ(converter.writeToXML(log, "/nonexistent-folder/arm.xml"), TAVIT_XML_READ_ERROR);
    EXPECT_EQ(log, "caller text");
    EXPECT_TRUE(converter.getVarnModel()); // converted; only the file failed
}

} // namespace
