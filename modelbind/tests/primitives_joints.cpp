// "tavimport.Primitive" and "tavimport.Joint" driven through the host.

#include "bound_host.hpp"

namespace {

using namespace bound;

// Each test gets a fresh top subsystem and a model built on it.
class PrimitivesJoints : public BoundHost {
 protected:
  // The member initialisers run in declaration order, and top is declared before theModel, so top
  // already exists when model(top) runs.
  PrimitivesJoints() : top(subsystem("Top")), theModel(model(top)) {}

  /// The seven inputs the joint constructor and both factories share.
  std::vector<Value> ends(const Object& first, const Object& second) {
    // Inputs are model, first end, second end, base position (1,2,3) as a column, follower
    // position (4,5,6) as a row, units "mm" and node ID "/J". Between them the tests cover both
    // vector shapes.
    return {obj(theModel), obj(first), obj(second), Value::column(1, 2, 3), Value::row(4, 5, 6), text("mm"),
            text("/J")};
  }
  // Reads the count, then the type of each primitive by index, in joint order.
  std::vector<std::string> primitiveTypes(const Object& joint) {
    std::vector<std::string> types;
    const std::int64_t count = out("Joint", "getPrimitiveCount", {obj(joint)}).integer;
    for (std::int64_t i = 0; i < count; ++i)
      types.push_back(textOf("Primitive", "getType", objectOf("Joint", "getPrimitiveAt", {obj(joint), integer(i)})));
    return types;
  }

  Object top;
  Object theModel;
};

TEST_F(PrimitivesJoints, PrimitiveConstructorsCountNothingAndNormaliseLongAxesOnly) {
  // An axis of length 2 along z is stored as the unit vector (0,0,1), and the type text also
  // becomes the object's name.
  CallResult made = call("Primitive", "Primitive", {text("revolute"), Value::column(0, 0, 2), text("WORLD")});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(0, made.produced);
  Object p = made.outputs.at(0).object;
  EXPECT_EQ("revolute", textOf("Primitive", "getType", p));
  EXPECT_EQ("revolute", nameOf(p));
  const Output axis = out("Primitive", "getAxis", {obj(p)});
  EXPECT_EQ(3u, axis.doubles.rows);
  EXPECT_EQ((std::vector<double>{0, 0, 1}), axis.doubles.values);
  EXPECT_EQ("[0,0,1]", textOf("Primitive", "getAxisString", p));
  EXPECT_EQ("WORLD", textOf("Primitive", "getRefFrame", p));

  // Overload index 1 is the one-input constructor: empty name, zero axis and a "WORLD" reference
  // frame.
  CallResult bare = call("Primitive", "Primitive", {text("prismatic")}, 1);
  ASSERT_FALSE(bare.raised) << bare.error;
  EXPECT_EQ(0, bare.produced);
  Object q = bare.outputs.at(0).object;
  EXPECT_EQ("prismatic", textOf("Primitive", "getType", q));
  EXPECT_EQ("", nameOf(q));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), valuesOf("Primitive", "getAxis", q));
  EXPECT_EQ("WORLD", textOf("Primitive", "getRefFrame", q));

  // Length-5 vectors such as (3,4,0) are scaled to (0.6,0.8,0) whether given as a row or a column.
  // An axis of length 1e-7 and the zero axis are stored unchanged, so only longer vectors are
  // normalised.
  const struct {
    Value axis;
    std::vector<double> stored;
    const char* text;
  } axes[] = {{Value::row(3, 4, 0), {0.6, 0.8, 0}, "[0.6,0.8,0]"},
              {Value::column(3, 4, 0), {0.6, 0.8, 0}, "[0.6,0.8,0]"},
              {Value::column(1e-7, 0, 0), {1e-7, 0, 0}, "[1e-07,0,0]"},
              {Value::column(0, 0, 0), {0, 0, 0}, "[0,0,0]"}};
  for (const auto& a : axes) {
    run("Primitive", "setAxis", {obj(q), a.axis});
    EXPECT_EQ(a.stored, valuesOf("Primitive", "getAxis", q));
    EXPECT_EQ(a.text, textOf("Primitive", "getAxisString", q));
  }
  run("Primitive", "setRefFrame", {obj(q), text("Body1")});
  EXPECT_EQ("Body1", textOf("Primitive", "getRefFrame", q));
}

TEST_F(PrimitivesJoints, PrimitiveTypeTextsAreExact) {
  const struct {
    const char* given;
    const char* type;
  } cases[] = {{"weld", "weld"}, {"prismatic", "prismatic"}, {"revolute", "revolute"}, {"spherical", "spherical"},
               {"Revolute", ""}, {"hinge", ""},           {"", ""}};
  for (const auto& c : cases) {
    Object p = make("Primitive", {text(c.given), Value::column(1, 0, 0), text("WORLD")});
    EXPECT_EQ(c.type, textOf("Primitive", "getType", p)) << c.given;
    EXPECT_EQ(c.type, nameOf(p)) << c.given;
  }
}

TEST_F(PrimitivesJoints, JointConstructorJoinsTheEndsNames) {
  Object b1 = body("B1");
  Object g = make("Ground", {text("G"), obj(frame("GF"))});
  CallResult made = call("Joint", "Joint", ends(b1, g));
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object joint = made.outputs.at(0).object;
  // The joint name joins the two end names with "--", so B1 and G give "B1--G".
  EXPECT_EQ("B1--G", nameOf(joint));
  EXPECT_EQ("", textOf("Joint", "getStatus", joint));
  EXPECT_EQ("SimpleJoint", textOf("Joint", "getType", joint));
  EXPECT_EQ(0, out("Joint", "getPrimitiveCount", {obj(joint)}).integer);
  EXPECT_EQ("/J", textOf("VarnBase", "getNodeID", joint));
  // The body got a new linked frame at the first position; the ground lent its own at the second.
  EXPECT_EQ(1, out("Body", "getLinkCount", {obj(b1)}).integer);
  // getBaseFrame returns a FrameRef, and getFrame unwraps it to the Frame itself.
  Object base = objectOf("FrameRef", "getFrame", {obj(objectOf("Joint", "getBaseFrame", {obj(joint)}))});
  EXPECT_EQ((std::vector<double>{1, 2, 3}), valuesOf("Frame", "getPosition", base));
  EXPECT_EQ("mm", textOf("Frame", "getPositionUnits", base));
  Object follower = objectOf("FrameRef", "getFrame", {obj(objectOf("Joint", "getFollowerFrame", {obj(joint)}))});
  EXPECT_EQ("GF", nameOf(follower));
  // The ground's own frame GF serves as the follower end and takes the follower position (4,5,6).
  EXPECT_EQ((std::vector<double>{4, 5, 6}), valuesOf("Frame", "getPosition", follower));
}

TEST_F(PrimitivesJoints, FactoriesAreStaticAndBuildWeldsAndSixDegreeJoints) {
  Object a = body("A"), b = body("B");
  // The factories take the same seven inputs as the constructor and return a Joint.
  CallResult weld = call("Joint", "varnCreateWeldJoint", ends(a, b));
  ASSERT_FALSE(weld.raised) << weld.error;
  EXPECT_EQ(1, weld.produced);
  Object w = weld.outputs.at(0).object;
  EXPECT_EQ("tavimport.Joint", w.className());
  EXPECT_EQ(std::vector<std::string>{"weld"}, primitiveTypes(w));
  EXPECT_EQ("SimpleJoint", textOf("Joint", "getType", w));
  EXPECT_EQ("SimpleJoint", textOf("Joint", "getTypeName", w));

  Object six = out("Joint", "varnCreateSixDOFJoint", ends(a, b)).object;
  // The six-DOF joint holds three prismatic primitives along x, y and z, followed by one spherical
  // primitive.
  EXPECT_EQ((std::vector<std::string>{"prismatic", "prismatic", "prismatic", "spherical"}), primitiveTypes(six));
  EXPECT_EQ("SimpleJoint", textOf("Joint", "getType", six));
  const std::vector<double> axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(axes[i], valuesOf("Primitive", "getAxis", objectOf("Joint", "getPrimitiveAt", {obj(six), integer(i)})));
  // The joint has four primitives, so index 4 is past the end; it yields an empty object, not an
  // error.
  EXPECT_TRUE(isEmpty(objectOf("Joint", "getPrimitiveAt", {obj(six), integer(4)})));
  // Value::bits passes the raw integer, here 0xFFFFFFFF, which is also out of range.
  EXPECT_TRUE(isEmpty(objectOf("Joint", "getPrimitiveAt", {obj(six), Value::bits(0xFFFFFFFF)})));
  // Only the low 32 bits of the index count: this is index 3.
  EXPECT_EQ("spherical",
            textOf("Primitive", "getType", objectOf("Joint", "getPrimitiveAt", {obj(six), Value::bits(0x100000003ULL)})));
}

TEST_F(PrimitivesJoints, EndsThatAreNeitherBodyNorGroundAreRefusedByEveryMaker) {
  Object b = body("B");
  // Reading a missing file still returns a model object, and the joint makers treat it as having
  // no model.
  Object emptyModel = out("VarnModel", "readFromXML", {text("/nonexistent.xml"), integer(0)}).object;
  for (const char* maker : {"Joint", "varnCreateWeldJoint", "varnCreateSixDOFJoint"}) {
    SCOPED_TRACE(maker);
    // Error texts are prefixed with "tavimport.Joint.<maker>: ", so each maker reports under its
    // own name.
    const CallResult frameEnd = call("Joint", maker, ends(frame("F"), b));
    EXPECT_TRUE(frameEnd.hostError);
    EXPECT_EQ(std::string("tavimport.Joint.") + maker + ": Joint: an end is neither a Body nor a Ground",
              frameEnd.error);
    // A subsystem end is refused as well; only the fact of the error is checked here.
    const CallResult subsystemEnd = call("Joint", maker, ends(b, top));
    EXPECT_TRUE(subsystemEnd.hostError);
    std::vector<Value> noModel = ends(b, body("C"));
    noModel[0] = obj(emptyModel);
    const CallResult bodyWithoutModel = call("Joint", maker, noModel);
    EXPECT_TRUE(bodyWithoutModel.hostError);
    EXPECT_EQ(std::string("tavimport.Joint.") + maker + ": Joint: a body end needs a model", bodyWithoutModel.error);
  }
  // No frame was left on the body by the refused joints.
  EXPECT_EQ(0, out("Body", "getLinkCount", {obj(b)}).integer);
}

TEST_F(PrimitivesJoints, TypesTravelAsTextThroughBothSetters) {
  Object joint = out("Joint", "Joint", ends(body("A"), body("B"))).object;
  const struct {
    const char* given;
    const char* read;
  } cases[] = {{"Weld", "SimpleJoint"},
               {"MasslessConnectorRS", "MasslessConnectorRS"},
               {"MasslessConnector", "MasslessConnector"},
               {"simplejoint", ""},
               {"SimpleJoint", "SimpleJoint"}};
  // Both setType overloads give the same results. "Weld" reads back as "SimpleJoint", a wrongly
  // cased name reads back as empty, and getType and getTypeName always agree.
  for (int overload : {0, 1}) {
    for (const auto& c : cases) {
      run("Joint", "setType", {obj(joint), text(c.given)}, overload);
      EXPECT_EQ(c.read, textOf("Joint", "getType", joint)) << c.given << " " << overload;
      EXPECT_EQ(c.read, textOf("Joint", "getTypeName", joint)) << c.given << " " << overload;
    }
  }
  run("Joint", "setStatus", {obj(joint), text("replaced by a weld")});
  EXPECT_EQ("replaced by a weld", textOf("Joint", "getStatus", joint));
}

TEST_F(PrimitivesJoints, MasslessConnectorsAddTwoPrimitivesOfTheirKind) {
  const struct {
    const char* kind;
    std::vector<std::string> types;
  } cases[] = {{"MasslessConnectorRS", {"revolute", "spherical"}},
               {"MasslessConnectorSS", {"spherical", "spherical"}},
               {"MasslessConnectorPS", {"prismatic", "spherical"}},
               {"MasslessConnectorRR", {"revolute", "revolute"}},
               {"Weld", {"revolute", "revolute"}},
               {"nothing", {"revolute", "revolute"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Object joint = out("Joint", "Joint", ends(body("A"), body("B"))).object;
    // The first axis and frame go to the first primitive and the second pair to the second; the
    // joint type becomes "MasslessConnector" whatever kind is given.
    run("Joint", "addMassLessConnectorPrims",
        {obj(joint), text(c.kind), Value::row(0, 0, 2), text("F1"), Value::column(0, 3, 0), text("F2")});
    EXPECT_EQ(c.types, primitiveTypes(joint));
    EXPECT_EQ("MasslessConnector", textOf("Joint", "getType", joint));
    Object first = objectOf("Joint", "getPrimitiveAt", {obj(joint), integer(0)});
    Object second = objectOf("Joint", "getPrimitiveAt", {obj(joint), integer(1)});
    EXPECT_EQ("F1", textOf("Primitive", "getRefFrame", first));
    EXPECT_EQ("F2", textOf("Primitive", "getRefFrame", second));
  }
}

TEST_F(PrimitivesJoints, AddedPrimitivesAreSharedOrMadeFromText) {
  Object joint = out("Joint", "Joint", ends(body("A"), body("B"))).object;
  Object p = make("Primitive", {text("prismatic"), Value::column(1, 0, 0), text("WORLD")});
  // The object overload stores the same primitive, so a change made through either handle is seen
  // through the other.
  run("Joint", "addPrimitive", {obj(joint), obj(p)});
  run("Primitive", "setRefFrame", {obj(p), text("Moved")});
  Object inJoint = objectOf("Joint", "getPrimitiveAt", {obj(joint), integer(0)});
  EXPECT_EQ("Moved", textOf("Primitive", "getRefFrame", inJoint));
  // Setting the axis through the joint's handle normalises (0,5,0) to (0,1,0), and the caller's
  // handle sees the change.
  run("Primitive", "setAxis", {obj(inJoint), Value::column(0, 5, 0)});
  EXPECT_EQ((std::vector<double>{0, 1, 0}), valuesOf("Primitive", "getAxis", p));

  // Overload index 1 builds a new primitive from text. "Revolute" below gives an empty type, and
  // the length-2 z axis here is stored as (0,0,1).
  run("Joint", "addPrimitive", {obj(joint), text("revolute"), Value::column(0, 0, 2), text("WORLD")}, 1);
  run("Joint", "addPrimitive", {obj(joint), text("Revolute"), Value::row(1, 0, 0), text("WORLD")}, 1);
  EXPECT_EQ((std::vector<std::string>{"prismatic", "revolute", ""}), primitiveTypes(joint));
  EXPECT_EQ((std::vector<double>{0, 0, 1}),
            valuesOf("Primitive", "getAxis", objectOf("Joint", "getPrimitiveAt", {obj(joint), integer(1)})));
}

TEST_F(PrimitivesJoints, EndFramesAreSharedFrameReferences) {
  Object joint = out("Joint", "Joint", ends(body("A"), body("B"))).object;
  Object one = objectOf("Joint", "getBaseFrame", {obj(joint)});
  Object two = objectOf("Joint", "getBaseFrame", {obj(joint)});
  // Each getBaseFrame call returns a distinct host handle, yet both wrap the same FrameRef, so a
  // setFrame through one is seen through the other.
  EXPECT_FALSE(one.sameObject(two));
  EXPECT_EQ("tavimport.FrameRef", one.className());
  run("FrameRef", "setFrame", {obj(one), obj(frame("Elsewhere"))});
  EXPECT_EQ("Elsewhere", nameOf(two));
}

}  // namespace
