// "tavimport.Subsystem" and "tavimport.SubsystemRef" driven through the host.

#include "bound_host.hpp"
#include "model_files.hpp"

namespace {

using namespace bound;

using Subsystems = BoundHost;

/// One of the five lists: its add, count and index methods and how to make an entry.
struct ListMethods {
  const char* add;
  const char* count;
  const char* at;
  const char* entryClass;
};

const ListMethods lists[] = {
    {"addBodyRef", "getBodyRefCount", "getBodyRefAt", "tavimport.BodyRef"},
    {"addPort", "getPortCount", "getPortAt", "tavimport.FrameRef"},
    {"addGround", "getGroundCount", "getGroundAt", "tavimport.Ground"},
    {"addJoint", "getJointCount", "getJointAt", "tavimport.Joint"},
    {"addSubsystemRef", "getSubsystemRefCount", "getSubsystemRefAt", "tavimport.SubsystemRef"},
};

TEST_F(Subsystems, NewSubsystemIsEmptyEverywhere) {
  CallResult made = call("Subsystem", "Subsystem", {text("S")});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object s = made.outputs.at(0).object;
  EXPECT_EQ("S", nameOf(s));
  for (const ListMethods& list : lists) {
    // Each list starts at zero entries; reading index 0 of an empty list does not raise but yields
    // an empty object that already carries the entry class from the table.
    EXPECT_EQ(0, out("Subsystem", list.count, {obj(s)}).integer) << list.count;
    Object none = objectOf("Subsystem", list.at, {obj(s), integer(0)});
    EXPECT_EQ(list.entryClass, none.className());
    EXPECT_TRUE(isEmpty(none)) << list.at;
  }
  for (const char* getter : {"getRootBodyRef", "getCGFrame", "getOriginFrame"})
    EXPECT_TRUE(isEmpty(objectOf("Subsystem", getter, {obj(s)}))) << getter;
  // The raw first cell is read, not the integer view, so the stored flag itself is checked to be
  // zero.
  const CallResult rigid = call("Subsystem", "getRigidFlag", {obj(s)});
  EXPECT_EQ(0u, rigid.cells.at(0));
}

// Adds to the shared host fixture a way to build one distinct entry for any row of the lists
// table, so each list test can run over all five rows alike.
class SubsystemLists : public Subsystems {
 protected:
  /// A new entry for the list, named so it can be told apart.
  Object entry(const ListMethods& list, const std::string& name) {
    // Copied into a std::string so that the comparisons below match the text, not the pointer of
    // the table literal.
    const std::string cls = list.entryClass;
    if (cls == "tavimport.BodyRef") return make("BodyRef", {text(name), obj(body("B"))}, 1);
    // The name is passed to the frame only; the tests still expect the reference to report it as
    // its own name.
    if (cls == "tavimport.FrameRef") return make("FrameRef", {obj(frame(name))});
    if (cls == "tavimport.Ground") return make("Ground", {text(name), obj(frame("GF"))});
    if (cls == "tavimport.SubsystemRef") return make("SubsystemRef", {text(name), obj(subsystem("N"))}, 1);
    // Any class not matched above falls through to here, which serves the Joint row. The joint is
    // built by the weld factory in a model around a throwaway subsystem "T", then renamed, because
    // the factory takes no name.
    Object joint = out("Joint", "varnCreateWeldJoint", {obj(model(subsystem("T"))), obj(body("A")), obj(body("C")),
                                                        Value::column(0, 0, 0), Value::column(0, 0, 0), text("m"),
                                                        text("")})
                       .object;
    run("VarnBase", "setName", {obj(joint), text(name)});
    return joint;
  }
};

// Adds A, B, then A again to a new subsystem for each list. The duplicate is accepted, so the
// count is 3 and the indices 0, 1 and 2 give A, B and A in the order they were added.
TEST_F(SubsystemLists, AddsAppendInOrderWithoutChecksAndIndexesCountFromZero) {
  for (const ListMethods& list : lists) {
    SCOPED_TRACE(list.add);
    Object s = subsystem("S");
    Object a = entry(list, "A"), b = entry(list, "B");
    run("Subsystem", list.add, {obj(s), obj(a)});
    run("Subsystem", list.add, {obj(s), obj(b)});
    run("Subsystem", list.add, {obj(s), obj(a)});
    EXPECT_EQ(3, out("Subsystem", list.count, {obj(s)}).integer);
    const std::vector<std::string> names = {"A", "B", "A"};
    for (std::size_t i = 0; i < names.size(); ++i) {
      Object got = objectOf("Subsystem", list.at, {obj(s), integer(static_cast<std::int64_t>(i))});
      EXPECT_EQ(list.entryClass, got.className());
      EXPECT_EQ(names[i], nameOf(got));
    }
    // Index 3 is one past the last entry and 0xFFFFFFFF is the largest 32-bit index; both give an
    // empty object rather than an error.
    for (std::uint64_t past : {3ULL, 0xFFFFFFFFULL}) EXPECT_TRUE(isEmpty(objectOf("Subsystem", list.at, {obj(s), Value::bits(past)})));
    // Only the low 32 bits count: this is index 1.
    EXPECT_EQ("B", nameOf(objectOf("Subsystem", list.at, {obj(s), Value::bits(0x500000001ULL)})));
    // Shared, not copied: a rename through the list is seen through the object added.
    run("VarnBase", "setName", {obj(objectOf("Subsystem", list.at, {obj(s), integer(0)})), text("Renamed")});
    EXPECT_EQ("Renamed", nameOf(a));
    // No parent link is set by the add.
    EXPECT_TRUE(isEmpty(objectOf("VarnBase", "getParent", {obj(a)})));
  }
}

// The unset root reference of a subsystem is an empty object, and adding it still counts as one
// entry. Writing the model afterwards gives back the text "XML Read error" as its output instead
// of raising.
TEST_F(SubsystemLists, AnEmptyEntryIsListedAsModelcoreListsIt) {
  Object s = subsystem("S");
  Object emptyRef = objectOf("Subsystem", "getRootBodyRef", {obj(s)});
  run("Subsystem", "addBodyRef", {obj(s), obj(emptyRef)});
  EXPECT_EQ(1, out("Subsystem", "getBodyRefCount", {obj(s)}).integer);
  EXPECT_TRUE(isEmpty(objectOf("Subsystem", "getBodyRefAt", {obj(s), integer(0)})));
  model_files::ScratchFile file("empty_entry.xml");
  EXPECT_EQ("XML Read error", out("VarnModel", "writeToXML", {obj(model(s)), text(file.path())}).text);
}

// The first call makes the body "RootPart" in the reference "RootPartRef" with the units it is
// given and lists that reference. The second call, with gram-based units, lists nothing new and
// returns the same shared reference; the units set by the first call stay.
TEST_F(Subsystems, RootBodyReferenceIsMadeOnceInTheFirstUnits) {
  Object s = subsystem("S");
  Object root = objectOf("Subsystem", "getOrCreateRootBodyRef",
                         {obj(s), text("kg"), text("kg*m^2"), text("m^3"), text("m^2")});
  EXPECT_EQ("RootPartRef", nameOf(root));
  EXPECT_EQ(1, out("Subsystem", "getBodyRefCount", {obj(s)}).integer);
  EXPECT_FALSE(isEmpty(objectOf("Subsystem", "getRootBodyRef", {obj(s)})));
  Object rootBody = objectOf("BodyRef", "getBody", {obj(root)});
  EXPECT_EQ("RootPart", nameOf(rootBody));
  EXPECT_EQ("kg", textOf("Body", "getMassUnits", rootBody));
  Object again = objectOf("Subsystem", "getOrCreateRootBodyRef",
                          {obj(s), text("g"), text("g*cm^2"), text("cm^3"), text("cm^2")});
  EXPECT_EQ(1, out("Subsystem", "getBodyRefCount", {obj(s)}).integer);
  // A rename through the second result shows up on the first, which proves that both calls handed
  // back one object.
  run("VarnBase", "setName", {obj(again), text("Same")});
  EXPECT_EQ("Same", nameOf(root));
  EXPECT_EQ("kg", textOf("Body", "getMassUnits", objectOf("BodyRef", "getBody", {obj(again)})));

  // On a fresh subsystem the mass unit text "kilogram" leaves the stored mass unit reading as
  // empty text, while the inertia unit given beside it is still taken.
  Object other = subsystem("T");
  Object unknown = objectOf("Subsystem", "getOrCreateRootBodyRef",
                            {obj(other), text("kilogram"), text("kg*m^2"), text("m^3"), text("m^2")});
  EXPECT_EQ("", textOf("Body", "getMassUnits", objectOf("BodyRef", "getBody", {obj(unknown)})));
  EXPECT_EQ("kg*m^2", textOf("Body", "getInertiaUnits", objectOf("BodyRef", "getBody", {obj(unknown)})));
}

// For both frames, a change made through the frame read back from the subsystem shows up in the
// frame that was set, so the frame is shared. Setting an empty frame then clears the slot.
TEST_F(Subsystems, CGAndOriginFramesAreSharedAndClearedByAnEmptyFrame) {
  Object s = subsystem("S");
  for (const char* which : {"CGFrame", "OriginFrame"}) {
    SCOPED_TRACE(which);
    const std::string setter = std::string("set") + which, getter = std::string("get") + which;
    Object f = frame("F");
    run("Subsystem", setter, {obj(s), obj(f)});
    Object got = objectOf("Subsystem", getter, {obj(s)});
    run("Frame", "setPosition", {obj(got), Value::column(1, 2, 3)});
    EXPECT_EQ((std::vector<double>{1, 2, 3}), valuesOf("Frame", "getPosition", f));
    // The empty frame is the unset CG frame of a second, new subsystem; the same value clears
    // either slot.
    Object none = objectOf("Subsystem", "getCGFrame", {obj(subsystem("Other"))});
    run("Subsystem", setter, {obj(s), obj(none)});
    EXPECT_TRUE(isEmpty(objectOf("Subsystem", getter, {obj(s)})));
  }
}

// Once the subsystem is set as its parent, the reference's parent comes back typed only as the
// base class. The cast gives back a Subsystem object that sees the same body list, with a count of
// 1.
TEST_F(Subsystems, DynamiccastFindsSubsystemsOnlyAndSharesThem) {
  Object s = subsystem("S");
  Object ref = make("BodyRef", {text("R"), obj(body("B"))}, 1);
  run("Subsystem", "addBodyRef", {obj(s), obj(ref)});
  run("VarnBase", "setParent", {obj(ref), obj(s)});
  Object parent = objectOf("VarnBase", "getParent", {obj(ref)});
  EXPECT_EQ("tavimport.VarnBase", parent.className());
  CallResult cast = call("Subsystem", "dynamiccast", {obj(parent)});
  ASSERT_FALSE(cast.raised) << cast.error;
  EXPECT_EQ(1, cast.produced);
  Object again = cast.outputs.at(0).object;
  EXPECT_EQ("tavimport.Subsystem", again.className());
  EXPECT_EQ(1, out("Subsystem", "getBodyRefCount", {obj(again)}).integer);
  // Letting the cast go leaves the subsystem alive and intact.
  again = Object();
  parent = Object();
  EXPECT_EQ(1, out("Subsystem", "getBodyRefCount", {obj(s)}).integer);
  EXPECT_EQ("S", nameOf(s));
  // A body, a frame and the unset (empty) parent of a subsystem all cast to an empty Subsystem
  // object, with no error raised.
  for (const Object& notSubsystem : {body("B"), frame("F"), objectOf("VarnBase", "getParent", {obj(s)})}) {
    CallResult other = call("Subsystem", "dynamiccast", {obj(notSubsystem)});
    ASSERT_FALSE(other.raised) << other.error;
    EXPECT_EQ("tavimport.Subsystem", other.outputs.at(0).object.className());
    EXPECT_TRUE(isEmpty(other.outputs.at(0).object));
  }
}

// Writes the mechanism model to a file and reads it back. The top subsystem's flag is 0; each
// nested subsystem's raw flag cell must be 0 or 1, and at least one must be 1.
TEST_F(Subsystems, RigidFlagIsALogicalFromTheGroupingRead) {
  model_files::ScratchFile file("rigid.xml");
  ASSERT_EQ(TAVIT_OK, model_files::mechanism()->writeToXML(file.path()));
  Object model = out("VarnModel", "readFromXML", {text(file.path()), integer(2)}).object;
  Object top = objectOf("VarnModel", "getTopSubsystem", {obj(model)});
  EXPECT_EQ(0, out("Subsystem", "getRigidFlag", {obj(top)}).integer);
  bool foundRigid = false;
  const std::int64_t count = out("Subsystem", "getSubsystemRefCount", {obj(top)}).integer;
  for (std::int64_t i = 0; i < count; ++i) {
    Object nested = objectOf("SubsystemRef", "getSubsystem", {obj(objectOf("Subsystem", "getSubsystemRefAt", {obj(top), integer(i)}))});
    const CallResult rigid = call("Subsystem", "getRigidFlag", {obj(nested)});
    EXPECT_TRUE(rigid.cells.at(0) == 0 || rigid.cells.at(0) == 1);
    foundRigid = foundRigid || rigid.cells.at(0) == 1;
  }
  EXPECT_TRUE(foundRigid);
}

TEST_F(Subsystems, ReferenceOnAnEmptySubsystemGivesAnEmptySubsystemBack) {
  expectReferenceOnEmptyGivesEmptyBack("SubsystemRef", "Subsystem", "getSubsystem", Value::row(0, 0, 0));
}

// The rotation is given row by row as (0,-1,0 / 1,0,0 / 0,0,1) and is stored column by column: the
// first three stored values (0,1,0) are the first column of the input. A column or a row
// translation both store 1, 2, 3, and the scale is 1.
TEST_F(Subsystems, SubsystemReferencesShareTheirSubsystemAndKeepThePlacement) {
  Object s = subsystem("S");
  for (const Value& translation : {Value::column(1, 2, 3), Value::row(1, 2, 3)}) {
    CallResult made = call("SubsystemRef", "SubsystemRef",
                           {text("R"), obj(s), Value::rows3x3({0, -1, 0, 1, 0, 0, 0, 0, 1}), translation});
    ASSERT_FALSE(made.raised) << made.error;
    EXPECT_EQ(1, made.produced);
    auto ref = element<modelcore::SubsystemRef>(made.outputs.at(0).object);
    EXPECT_EQ((std::vector<double>{0, 1, 0, -1, 0, 0, 0, 0, 1}),
              std::vector<double>(ref->getRotation(), ref->getRotation() + 9));
    EXPECT_EQ((std::vector<double>{1, 2, 3}), std::vector<double>(ref->getTrans(), ref->getTrans() + 3));
    EXPECT_EQ(1.0, ref->getScale());
    EXPECT_EQ("R", nameOf(made.outputs.at(0).object));
  }
  // With only a name and a subsystem, the placement is the identity rotation.
  CallResult plain = call("SubsystemRef", "SubsystemRef", {text("P"), obj(s)}, 1);
  ASSERT_FALSE(plain.raised) << plain.error;
  auto identity = element<modelcore::SubsystemRef>(plain.outputs.at(0).object);
  EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}),
            std::vector<double>(identity->getRotation(), identity->getRotation() + 9));
  // A joint added through the subsystem read from the reference is counted on s, so the reference
  // shares s and holds no copy of it.
  Object viaRef = objectOf("SubsystemRef", "getSubsystem", {obj(plain.outputs.at(0).object)});
  Object joint = out("Joint", "varnCreateWeldJoint", {obj(model(subsystem("T"))), obj(body("A")), obj(body("C")),
                                                      Value::column(0, 0, 0), Value::column(0, 0, 0), text("m"),
                                                      text("")})
                     .object;
  run("Subsystem", "addJoint", {obj(viaRef), obj(joint)});
  EXPECT_EQ(1, out("Subsystem", "getJointCount", {obj(s)}).integer);
}

}  // namespace
