// "tavimport.VarnBase", "tavimport.VarnModel" and "tavimport.Ground" driven through the host.

#include <fstream>

#include "bound_host.hpp"
#include "model_files.hpp"

namespace {

using namespace bound;
using model_files::ScratchFile;

using BaseModelGround = BoundHost;

// Overload 0 takes a name; overload 1 takes no inputs and gives empty name and node ID texts. Both
// report one produced output.
TEST_F(BaseModelGround, VarnBaseConstructorsNamesAndNodeIds) {
  CallResult named = call("VarnBase", "VarnBase", {text("Part")});
  ASSERT_FALSE(named.raised) << named.error;
  EXPECT_EQ(1, named.produced);
  Object part = named.outputs.at(0).object;
  EXPECT_EQ("tavimport.VarnBase", part.className());
  EXPECT_EQ("Part", nameOf(part));
  EXPECT_FALSE(isEmpty(part));

  CallResult unnamed = call("VarnBase", "VarnBase", {}, 1);
  ASSERT_FALSE(unnamed.raised) << unnamed.error;
  EXPECT_EQ(1, unnamed.produced);
  Object blank = unnamed.outputs.at(0).object;
  EXPECT_EQ("", nameOf(blank));
  EXPECT_EQ("", textOf("VarnBase", "getNodeID", blank));

  run("VarnBase", "setName", {obj(blank), text("Renamed")});
  run("VarnBase", "setNodeID", {obj(blank), text("/Top/Renamed")});
  EXPECT_EQ("Renamed", nameOf(blank));
  EXPECT_EQ("/Top/Renamed", textOf("VarnBase", "getNodeID", blank));
}

// Counts journal entries starting with "make " before and after each constructor. Exactly one more
// shows the holder went onto the object the host made, rather than into a second object.
TEST_F(BaseModelGround, ConstructorsFillTheObjectTheHostMadeInsteadOfReplacingIt) {
  auto makes = [this] {
    long count = 0;
    for (const std::string& entry : host.journal()) count += entry.rfind("make ", 0) == 0;
    return count;
  };
  // Each case gives its constructor's overload, since the same class name carries more than one
  // input list.
  const struct {
    const char* className;
    std::vector<Value> inputs;
    int overload;
  } cases[] = {{"VarnBase", {text("V")}, 0},
               {"Frame", {text("F"), integer(1), text("m")}, 1},
               {"Subsystem", {text("S")}, 0},
               {"Primitive", {text("weld")}, 1}};
  for (const auto& c : cases) {
    const long before = makes();
    const CallResult made = call(c.className, c.className, c.inputs, c.overload);
    ASSERT_FALSE(made.raised) << made.error;
    EXPECT_EQ(before + 1, makes()) << c.className;
    EXPECT_FALSE(isEmpty(made.outputs.at(0).object));
  }
}

// setName on a FrameRef changes only the reference's name; the frame it refers to keeps "F1".
TEST_F(BaseModelGround, InheritedMethodsRunTheElementsOwnVersions) {
  Object f1 = frame("F1");
  Object ref = make("FrameRef", {obj(f1)});
  // A frame reference without a name of its own answers its frame's name.
  EXPECT_EQ("F1", nameOf(ref));
  run("VarnBase", "setName", {obj(ref), text("Port")});
  EXPECT_EQ("Port", nameOf(ref));
  EXPECT_EQ("F1", nameOf(f1));
  Object b = body("B");
  EXPECT_EQ("B", out("Body", "getName", {obj(b)}).text);
}

// getParent always answers a tavimport.VarnBase object, even when the parent is a Subsystem.
TEST_F(BaseModelGround, ParentsAreWeakAndAlwaysComeBackAsVarnBase) {
  Object child = make("VarnBase", {text("Child")});
  EXPECT_TRUE(isEmpty(objectOf("VarnBase", "getParent", {obj(child)})));
  {
    Object parent = subsystem("S");
    run("VarnBase", "setParent", {obj(child), obj(parent)});
    Object found = objectOf("VarnBase", "getParent", {obj(child)});
    EXPECT_EQ("tavimport.VarnBase", found.className());
    EXPECT_EQ("S", nameOf(found));
  }
  // The parent's last owner went: the weak link answers empty.
  EXPECT_TRUE(isEmpty(objectOf("VarnBase", "getParent", {obj(child)})));
}

// getTopSubsystem gives a new host object, not the one passed in, but it shares the element, so
// renaming it renames top. getNextFrameId counts up from 0 on each call.
TEST_F(BaseModelGround, ModelGivesItsTopSubsystemAndConsecutiveFrameIds) {
  Object top = subsystem("Top");
  CallResult made = call("VarnModel", "VarnModel",
                         {text("using"), text("from"), text("on"), text("by"), text("Model"), obj(top)});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object model = made.outputs.at(0).object;
  EXPECT_EQ("Model", nameOf(model));
  Object again = objectOf("VarnModel", "getTopSubsystem", {obj(model)});
  EXPECT_EQ("tavimport.Subsystem", again.className());
  EXPECT_FALSE(again.sameObject(top));
  run("VarnBase", "setName", {obj(again), text("Renamed")});
  EXPECT_EQ("Renamed", nameOf(top));
  EXPECT_EQ(0, out("VarnModel", "getNextFrameId", {obj(model)}).integer);
  EXPECT_EQ(1, out("VarnModel", "getNextFrameId", {obj(model)}).integer);
}

// writeToXML answers empty text on success and "XML Read error" when the folder does not exist.
TEST_F(BaseModelGround, WriteReportsSuccessAsEmptyTextAndFailureAsReadErrorText) {
  Object model = this->model(subsystem("Top"));
  ScratchFile file("written.xml");
  EXPECT_EQ("", out("VarnModel", "writeToXML", {obj(model), text(file.path())}).text);
  EXPECT_FALSE(model_files::contents(file.path()).empty());
  EXPECT_EQ("XML Read error",
            out("VarnModel", "writeToXML", {obj(model), text("/nonexistent-folder/x/model.xml")}).text);
}

// An empty subsystem still gives a non-empty model. Its top subsystem comes back empty, and
// writing it fails without creating the file.
TEST_F(BaseModelGround, ModelOnAnEmptySubsystemWritesNoFileAndSaysSo) {
  Object noSubsystem = emptyOf("Subsystem");
  CallResult made = call("VarnModel", "VarnModel",
                         {text("using"), text("from"), text("on"), text("by"), text("Model"), obj(noSubsystem)});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object model = made.outputs.at(0).object;
  EXPECT_FALSE(isEmpty(model));
  Object top = objectOf("VarnModel", "getTopSubsystem", {obj(model)});
  EXPECT_EQ("tavimport.Subsystem", top.className());
  EXPECT_TRUE(isEmpty(top));
  ScratchFile file("no_top.xml");
  EXPECT_EQ("XML Read error", out("VarnModel", "writeToXML", {obj(model), text(file.path())}).text);
  std::ifstream written(file.path());
  EXPECT_FALSE(written.is_open());
}

// readFromXML has two outputs, both produced. A missing file gives an empty VarnModel object and
// the error text rather than raising.
TEST_F(BaseModelGround, ReadOfAMissingFileGivesAnEmptyModelAndTheErrorText) {
  CallResult read = call("VarnModel", "readFromXML", {text("/nonexistent-folder/model.xml"), integer(0)});
  ASSERT_FALSE(read.raised) << read.error;
  EXPECT_EQ(2, read.produced);
  ASSERT_EQ(2u, read.outputs.size());
  EXPECT_EQ("tavimport.VarnModel", read.outputs[0].object.className());
  EXPECT_TRUE(isEmpty(read.outputs[0].object));
  EXPECT_EQ("XML Read error", read.outputs[1].text);
}

// Each host read must write the same XML as modelcore's read with the mapped option. The
// 0x100000001 case maps as 1 does, so only the low 32 bits count, and 0, -1 and 3 all give
// NoSimplification.
TEST_F(BaseModelGround, ReadWithEachOptionMatchesModelcoresReadWithTheMappedOption) {
  ScratchFile input("mechanism.xml");
  ASSERT_EQ(TAVIT_OK, model_files::mechanism()->writeToXML(input.path()));
  using Option = modelcore::MechanismSimplifier::Option;
  const struct {
    std::int64_t given;
    Option mapped;
  } cases[] = {{1, Option::FlattenAndGroupRigidBodies}, {2, Option::GroupRigidBodies},
               {3, Option::NoSimplification},          {0, Option::NoSimplification},
               {-1, Option::NoSimplification},         {0x100000001LL, Option::FlattenAndGroupRigidBodies}};
  std::string previous;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    CallResult read = call("VarnModel", "readFromXML", {text(input.path()), integer(c.given)});
    ASSERT_FALSE(read.raised) << read.error;
    ASSERT_EQ(2u, read.outputs.size());
    EXPECT_EQ("", read.outputs[1].text);
    ScratchFile viaHost("via_host.xml"), viaModelcore("via_modelcore.xml");
    EXPECT_EQ("", out("VarnModel", "writeToXML", {obj(read.outputs[0].object), text(viaHost.path())}).text);
    TavitError error = TAVIT_GENERIC_FAILURE;
    auto direct = modelcore::VarnModel::readFromXML(&error, input.path(), c.mapped);
    ASSERT_TRUE(direct);
    ASSERT_EQ(TAVIT_OK, direct->writeToXML(viaModelcore.path()));
    const std::string written = model_files::contents(viaHost.path());
    EXPECT_EQ(model_files::contents(viaModelcore.path()), written);
    EXPECT_FALSE(written.empty());
  }
  // The options are told apart: the simplified reads differ from the plain one.
  ScratchFile plain("plain.xml"), grouped("grouped.xml");
  TavitError error;
  modelcore::VarnModel::readFromXML(&error, input.path(), Option::NoSimplification)->writeToXML(plain.path());
  modelcore::VarnModel::readFromXML(&error, input.path(), Option::GroupRigidBodies)->writeToXML(grouped.path());
  EXPECT_NE(model_files::contents(plain.path()), model_files::contents(grouped.path()));
}

// The Ground constructor produces a count of 0 while still filling output 1. getFrame gives an
// object sharing the frame element, so setting its position changes f.
TEST_F(BaseModelGround, GroundCountsNothingYetReturnsItsObjectAndSharesItsFrame) {
  Object f = frame("");
  CallResult made = call("Ground", "Ground", {text("G"), obj(f)});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(0, made.produced);
  ASSERT_EQ(1u, made.outputs.size());
  Object ground = made.outputs[0].object;
  EXPECT_EQ("G", nameOf(ground));
  // A nameless frame becomes CS1; the ground's frame is the frame given.
  EXPECT_EQ("CS1", nameOf(f));
  Object again = objectOf("Ground", "getFrame", {obj(ground)});
  run("Frame", "setPosition", {obj(again), Value::column(1, 2, 3)});
  EXPECT_EQ((std::vector<double>{1, 2, 3}), valuesOf("Frame", "getPosition", f));
}

}  // namespace
