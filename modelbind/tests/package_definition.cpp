// The package as the host sees it: classes in creation order with their
// superclasses and descriptions, every method with its static flag and
// signature, the shared class-info answers and the library's exports.

#include <map>

#include "bound_host.hpp"

namespace {

using bound::BoundHost;

/// Host type names in the short form the expected table uses.
std::string shortType(const std::string& type) {
  // Maps the host's type descriptions to the short words used in expectedPackage, e.g. "double
  // scalar" becomes "real".
  static const std::map<std::string, std::string> names = {
      {"char vector", "text"},   {"double scalar", "real"}, {"double vector", "vector"}, {"double matrix", "matrix"},
      {"int32 scalar", "int32"}, {"uint32 scalar", "uint32"}, {"logical scalar", "logical"}};
  auto found = names.find(type);
  if (found != names.end()) return found->second;
  // Class types lose the 10-character "tavimport." prefix ("tavimport.Body" becomes "Body"). Any
  // other type is returned with a leading "?", so an unexpected type shows up as a mismatch
  // instead of passing silently.
  return type.rfind("tavimport.", 0) == 0 ? type.substr(10) : "?" + type;
}

// Renders one method as a line of expectedPackage, e.g. "static readFromXML(text, int32) ->
// VarnModel, text". Inputs are comma-separated inside the parentheses, the first output follows "
// -> " and later outputs follow ", ". A method with no outputs ends at ")".
std::string describe(const calvora_testing::MethodListing& method) {
  std::string text = method.isStatic ? "static " : "";
  text += method.name + "(";
  for (std::size_t i = 0; i < method.inputs.size(); ++i) text += (i ? ", " : "") + shortType(method.inputs[i]);
  text += ")";
  for (std::size_t i = 0; i < method.outputs.size(); ++i) text += (i ? ", " : " -> ") + shortType(method.outputs[i]);
  return text;
}

// One row per host class: the name without the package prefix and its method descriptions in the
// order the host lists them.
struct ExpectedClass {
  const char* name;
  std::vector<std::string> methods;
};

// Rows are compared by index against the host's creation order, so reordering them breaks both
// tests below. VarnBase comes first as the only class with no superclass. Joint lists setType
// twice because it has two overloads with the same signature; the primitives tests choose between
// them by index 0 and 1.
const std::vector<ExpectedClass> expectedPackage = {
    {"VarnBase",
     {"VarnBase(text) -> VarnBase", "isEmpty(VarnBase) -> int32", "VarnBase() -> VarnBase",
      "setName(VarnBase, text)", "getName(VarnBase) -> text", "setNodeID(VarnBase, text)",
      "getNodeID(VarnBase) -> text", "setParent(VarnBase, VarnBase)", "getParent(VarnBase) -> VarnBase"}},
    {"Body",
     {"Body(text, real, text, matrix, text, real, text, real, text, text) -> Body", "getMass(Body) -> real",
      "getMassString(Body) -> text", "getMassUnits(Body) -> text", "getInertia(Body) -> matrix",
      "getInertiaString(Body) -> text", "getInertiaUnits(Body) -> text", "getVolume(Body) -> real",
      "getVolumeUnits(Body) -> text", "getSArea(Body) -> real", "getSAreaUnits(Body) -> text",
      "getFileName(Body) -> text", "addLink(Body, Frame)", "getLinkCount(Body) -> int32",
      "getLinkAt(Body, int32) -> Frame", "setOriginFrame(Body, Frame)", "getOriginFrame(Body) -> Frame",
      "setCGFrame(Body, Frame)", "getCGFrame(Body) -> Frame", "getColor(Body) -> vector"}},
    {"BodyRef",
     {"BodyRef(text, Body, matrix, vector) -> BodyRef", "BodyRef(text, Body) -> BodyRef",
      "getBody(BodyRef) -> Body"}},
    {"Frame",
     {"Frame(text, int32, vector, text, text, matrix, text, text, text) -> Frame", "Frame(text, int32, text) -> Frame",
      "getID(Frame) -> int32", "getPosition(Frame) -> vector", "getPositionString(Frame) -> text",
      "setPosition(Frame, vector)", "getPositionUnits(Frame) -> text", "setPositionUnits(Frame, text)",
      "getPosRefFrame(Frame) -> text", "setPosRefFrame(Frame, text)", "getOrientation(Frame) -> matrix",
      "getOrientationString(Frame) -> text", "setOrientation(Frame, matrix)", "getOrientationUnits(Frame) -> text",
      "setOrientationUnits(Frame, text)", "getOrientationType(Frame) -> text", "setOrientationType(Frame, text)",
      "getOrientationRefFrame(Frame) -> text", "setOrientationRefFrame(Frame, text)",
      "setAutoName(Frame, uint32)"}},
    {"FrameRef", {"FrameRef(Frame) -> FrameRef", "getFrame(FrameRef) -> Frame", "setFrame(FrameRef, Frame)"}},
    {"Ground", {"Ground(text, Frame) -> Ground", "getFrame(Ground) -> Frame"}},
    {"Joint",
     {"Joint(VarnModel, VarnBase, VarnBase, vector, vector, text, text) -> Joint",
      "static varnCreateWeldJoint(VarnModel, VarnBase, VarnBase, vector, vector, text, text) -> Joint",
      "static varnCreateSixDOFJoint(VarnModel, VarnBase, VarnBase, vector, vector, text, text) -> Joint",
      "addPrimitive(Joint, Primitive)", "addPrimitive(Joint, text, vector, text)",
      "getPrimitiveCount(Joint) -> int32", "getPrimitiveAt(Joint, uint32) -> Primitive", "getType(Joint) -> text",
      "setType(Joint, text)", "setType(Joint, text)", "getStatus(Joint) -> text", "setStatus(Joint, text)",
      "getTypeName(Joint) -> text", "addMassLessConnectorPrims(Joint, text, vector, text, vector, text)",
      "getBaseFrame(Joint) -> FrameRef", "getFollowerFrame(Joint) -> FrameRef"}},
    {"Primitive",
     {"Primitive(text, vector, text) -> Primitive", "Primitive(text) -> Primitive", "getAxis(Primitive) -> vector",
      "getAxisString(Primitive) -> text", "setAxis(Primitive, vector)", "getRefFrame(Primitive) -> text",
      "setRefFrame(Primitive, text)", "getType(Primitive) -> text"}},
    {"VarnModel",
     {"VarnModel(text, text, text, text, text, Subsystem) -> VarnModel", "getTopSubsystem(VarnModel) -> Subsystem",
      "getNextFrameId(VarnModel) -> int32", "writeToXML(VarnModel, text) -> text",
      "static readFromXML(text, int32) -> VarnModel, text"}},
    {"Subsystem",
     {"Subsystem(text) -> Subsystem", "addBodyRef(Subsystem, BodyRef)", "getBodyRefCount(Subsystem) -> int32",
      "getBodyRefAt(Subsystem, uint32) -> BodyRef", "addPort(Subsystem, FrameRef)",
      "getPortCount(Subsystem) -> int32", "getPortAt(Subsystem, uint32) -> FrameRef",
      "addGround(Subsystem, Ground)", "getGroundCount(Subsystem) -> int32",
      "getGroundAt(Subsystem, uint32) -> Ground", "addJoint(Subsystem, Joint)",
      "getJointCount(Subsystem) -> int32", "getJointAt(Subsystem, uint32) -> Joint",
      "addSubsystemRef(Subsystem, SubsystemRef)", "getSubsystemRefCount(Subsystem) -> int32",
      "getSubsystemRefAt(Subsystem, uint32) -> SubsystemRef", "getRootBodyRef(Subsystem) -> BodyRef",
      "getOrCreateRootBodyRef(Subsystem, text, text, text, text) -> BodyRef", "setCGFrame(Subsystem, Frame)",
      "getCGFrame(Subsystem) -> Frame", "setOriginFrame(Subsystem, Frame)", "getOriginFrame(Subsystem) -> Frame",
      "static dynamiccast(VarnBase) -> Subsystem", "getRigidFlag(Subsystem) -> logical"}},
    {"SubsystemRef",
     {"SubsystemRef(text, Subsystem, matrix, vector) -> SubsystemRef", "SubsystemRef(text, Subsystem) -> SubsystemRef",
      "getSubsystem(SubsystemRef) -> Subsystem"}},
};

using PackageDefinition = BoundHost;

TEST_F(PackageDefinition, DefinesElevenClassesAndTheirMethodsInOrder) {
  const std::vector<calvora_testing::ClassListing> classes = host.classes();
  // ASSERT stops the test here so the index-based loop below cannot read past either vector.
  ASSERT_EQ(expectedPackage.size(), classes.size());
  std::size_t methodCount = 0;
  for (std::size_t c = 0; c < classes.size(); ++c) {
    const ExpectedClass& expected = expectedPackage[c];
    const calvora_testing::ClassListing& actual = classes[c];
    SCOPED_TRACE(expected.name);
    // The full name carries the "tavimport." prefix and the short name does not.
    EXPECT_EQ(std::string("tavimport.") + expected.name, actual.name);
    EXPECT_EQ(expected.name, actual.shortName);
    // Both descriptions are the same fixed sentence ending in the short class name.
    const std::string description = std::string("This is the COSClassInfo class for the C++ class : ") + expected.name;
    EXPECT_EQ(description, actual.description);
    EXPECT_EQ(description, actual.detailedDescription);
    // Index 0 (VarnBase) has no superclass, and every later class names VarnBase.
    const std::vector<std::string> superclasses =
        c == 0 ? std::vector<std::string>{} : std::vector<std::string>{"tavimport.VarnBase"};
    EXPECT_EQ(superclasses, actual.superclasses);
    std::vector<std::string> methods;
    for (const auto& method : actual.methods) methods.push_back(describe(method));
    EXPECT_EQ(expected.methods, methods);
    methodCount += actual.methods.size();
  }
  // 113 is the sum of the table rows: 9+20+3+20+3+2+16+8+5+24+3. It pins the total even if a
  // per-class comparison above fails without stopping the test.
  EXPECT_EQ(113u, methodCount);
}

TEST_F(PackageDefinition, JournalShowsPackageThenEachClassWithItsSuperclassAndMethods) {
  // Expected layout: one package line, then one class line for each of the eleven classes, then,
  // class by class, a superclass line (except for VarnBase) followed by one line per method.
  const std::vector<std::string>& journal = host.journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ("package tavimport", journal[0]);
  // All classes are added before any is defined; then each declares its superclass and methods.
  for (std::size_t c = 0; c < expectedPackage.size(); ++c)
    EXPECT_EQ(std::string("class tavimport.") + expectedPackage[c].name, journal.at(1 + c));
  // at walks the journal from the first entry after the class lines.
  std::size_t at = 1 + expectedPackage.size();
  for (std::size_t c = 0; c < expectedPackage.size(); ++c) {
    const std::string name = std::string("tavimport.") + expectedPackage[c].name;
    if (c > 0) {
      EXPECT_EQ("superclass " + name + " < tavimport.VarnBase (true, 0, true)", journal.at(at++));
    }
    for (const std::string& method : expectedPackage[c].methods) {
      // Extracts the bare method name: it starts after the last space before '(' and ends at '('.
      // For "static varnCreateWeldJoint(...)" that yields "varnCreateWeldJoint". For
      // "getName(VarnBase)" rfind returns npos, npos+1 wraps to 0, and the length find('(') - npos
      // - 1 wraps to find('('), giving "getName".
      const std::string methodName = method.substr(method.rfind(' ', method.find('(')) + 1,
                                                   method.find('(') - method.rfind(' ', method.find('(')) - 1);
      EXPECT_EQ("method " + name + "." + methodName, journal.at(at++));
    }
  }
  // The journal holds nothing after the last method of the last class.
  EXPECT_EQ(at, journal.size());
}

TEST_F(PackageDefinition, ClassInfosAnswerTheSharedHostQueries) {
  for (const auto& listing : host.classes()) {
    SCOPED_TRACE(listing.name);
    // Every class info must give the same answers to these host queries.
    const Ostrel::COSClassInfo* info = listing.info;
    EXPECT_EQ(0, info->getInstanceDataLayout());
    EXPECT_TRUE(info->keepsInstanceData());
    EXPECT_TRUE(info->supportsObjectArrays());
    EXPECT_FALSE(info->isValueClass());
    EXPECT_TRUE(info->supportsConstruction());
    EXPECT_EQ(2, info->getDisplayStyle());
    EXPECT_EQ(0, info->getInstanceFlags());
    EXPECT_FALSE(info->isInterfaceClass());
  }
}

// Runs only the entry point: the package is registered, but no class object exists yet, and adding
// a null class info is refused.
TEST(PackageInfo, AddsNoClassBeforeTheHostAsksForItsContents) {
  calvora_testing::Host host;
  host.runEntryPoint(CalvoraInitialize_modelbind);
  ASSERT_EQ(1u, host.packages().size());
  auto* package = static_cast<modelcore_hostif::TavimCPI*>(host.packages()[0]);
  EXPECT_STREQ("tavimport", package->getName());
  EXPECT_FALSE(package->addClassInfo(nullptr));
  EXPECT_EQ(0, host.live().classes);
  CalvoraTerminate_modelbind();
  // After terminating, the test host still reports one live info object.
  EXPECT_EQ(1, host.live().infos);
}

TEST(PackageInfo, ExportedBodyFactoryMakesABodyClassInfo) {
  calvora_testing::Host host;
  // The exported factory hands back an info the caller owns; the live count goes from 1 to 0 when
  // it is deleted.
  modelcore_hostif::TavimCCI* info = modelcore_hostif::create_bodycci();
  EXPECT_STREQ("Body", info->getName());
  EXPECT_STREQ("This is the COSClassInfo class for the C++ class : Body", info->getDescription());
  EXPECT_EQ(1, host.live().infos);
  delete info;
  EXPECT_EQ(0, host.live().infos);
}

}  // namespace
