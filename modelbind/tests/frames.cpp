// "tavimport.Frame" and "tavimport.FrameRef" driven through the host.

#include "bound_host.hpp"

namespace {

using namespace bound;

using Frames = BoundHost;

const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST_F(Frames, ShortConstructorLeavesTheRestToTheDefaults) {
  CallResult made = call("Frame", "Frame", {text("A"), integer(3), text("mm")}, 1);
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object a = made.outputs.at(0).object;
  EXPECT_EQ("A", nameOf(a));
  EXPECT_EQ(3, out("Frame", "getID", {obj(a)}).integer);
  const Output position = out("Frame", "getPosition", {obj(a)});
  EXPECT_EQ(3u, position.doubles.rows);
  EXPECT_EQ(1u, position.doubles.cols);
  EXPECT_EQ((std::vector<double>{0, 0, 0}), position.doubles.values);
  EXPECT_EQ(identity, valuesOf("Frame", "getOrientation", a));
  EXPECT_EQ("rad", textOf("Frame", "getOrientationUnits", a));
  EXPECT_EQ("3x3 Transform", textOf("Frame", "getOrientationType", a));
  EXPECT_EQ("WORLD", textOf("Frame", "getPosRefFrame", a));
  EXPECT_EQ("WORLD", textOf("Frame", "getOrientationRefFrame", a));
  EXPECT_EQ("mm", textOf("Frame", "getPositionUnits", a));
}

TEST_F(Frames, FullConstructorStoresEveryValueAsGiven) {
  CallResult made = call("Frame", "Frame",
                         {text("F"), integer(-5), Value::row(1, 2, 3), text("in"), text("Base"),
                          Value::rows3x3({0, -1, 0, 1, 0, 0, 0, 0, 1}), text("deg"), text("Euler Z-Y-X"),
                          text("Other")});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object f = made.outputs.at(0).object;
  EXPECT_EQ("F", nameOf(f));
  EXPECT_EQ(-5, out("Frame", "getID", {obj(f)}).integer);
  EXPECT_EQ((std::vector<double>{1, 2, 3}), valuesOf("Frame", "getPosition", f));
  EXPECT_EQ("in", textOf("Frame", "getPositionUnits", f));
  EXPECT_EQ("Base", textOf("Frame", "getPosRefFrame", f));
  // Stored column after column, read back the same way: no transposition.
  EXPECT_EQ((std::vector<double>{0, 1, 0, -1, 0, 0, 0, 0, 1}), valuesOf("Frame", "getOrientation", f));
  EXPECT_EQ("[0,-1,0;1,0,0;0,0,1]", textOf("Frame", "getOrientationString", f));
  EXPECT_EQ("deg", textOf("Frame", "getOrientationUnits", f));
  EXPECT_EQ("Euler Z-Y-X", textOf("Frame", "getOrientationType", f));
  EXPECT_EQ("Other", textOf("Frame", "getOrientationRefFrame", f));
}

TEST_F(Frames, PositionsTravelAsRowsOrColumnsAndComeBackAsColumns) {
  Object f = frame("F");
  for (const Value& position : {Value::row(4, 5, 6), Value::column(4, 5, 6)}) {
    run("Frame", "setPosition", {obj(f), position});
    const Output back = out("Frame", "getPosition", {obj(f)});
    EXPECT_EQ(3u, back.doubles.rows);
    EXPECT_EQ(1u, back.doubles.cols);
    EXPECT_EQ((std::vector<double>{4, 5, 6}), back.doubles.values);
  }
  run("Frame", "setPosition", {obj(f), Value::column(1e-15, 2, 3)});
  EXPECT_EQ("[0,2,3]", textOf("Frame", "getPositionString", f));
  run("Frame", "setPosition", {obj(f), Value::column(0, 0.1, 2)});
  EXPECT_EQ("[0,0.1,2]", textOf("Frame", "getPositionString", f));
}

TEST_F(Frames, OrientationSetIsTheOrientationRead) {
  Object f = frame("F");
  EXPECT_EQ("[1,0,0;0,1,0;0,0,1]", textOf("Frame", "getOrientationString", f));
  const Value rotation = Value::matrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  run("Frame", "setOrientation", {obj(f), rotation});
  const Output back = out("Frame", "getOrientation", {obj(f)});
  EXPECT_EQ(3u, back.doubles.rows);
  EXPECT_EQ(3u, back.doubles.cols);
  EXPECT_EQ(rotation.doubles.values, back.doubles.values);
  EXPECT_EQ("[1,4,7;2,5,8;3,6,9]", textOf("Frame", "getOrientationString", f));
}

TEST_F(Frames, UnitAndTypeTextsConvertExactlyOrStoreNone) {
  Object f = frame("F");
  const struct {
    const char* setter;
    const char* getter;
    const char* known;
    const char* unknown;
  } cases[] = {
      {"setPositionUnits", "getPositionUnits", "yd", "meter"},
      {"setPositionUnits", "getPositionUnits", "km", "M"},
      {"setOrientationUnits", "getOrientationUnits", "rev", "Rad"},
      {"setOrientationType", "getOrientationType", "Quaternion", "quaternion"},
      {"setOrientationType", "getOrientationType", "Euler X-Y-X", "Euler X-Y-X "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.known);
    run("Frame", c.setter, {obj(f), text(c.known)});
    EXPECT_EQ(c.known, textOf("Frame", c.getter, f));
    run("Frame", c.setter, {obj(f), text(c.unknown)});
    EXPECT_EQ("", textOf("Frame", c.getter, f));
  }
  run("Frame", "setPosRefFrame", {obj(f), text("Body1")});
  run("Frame", "setOrientationRefFrame", {obj(f), text("Body2")});
  EXPECT_EQ("Body1", textOf("Frame", "getPosRefFrame", f));
  EXPECT_EQ("Body2", textOf("Frame", "getOrientationRefFrame", f));
}

TEST_F(Frames, AutoNameCountsFromOneAndReadsOnlyTheLowBits) {
  Object f = frame("F");
  const struct {
    std::uint64_t cell;
    const char* name;
  } cases[] = {{0, "CS1"}, {41, "CS42"}, {0xFFFFFFFF00000004ULL, "CS5"}};
  for (const auto& c : cases) {
    run("Frame", "setAutoName", {obj(f), Value::bits(c.cell)});
    EXPECT_EQ(c.name, nameOf(f));
  }
}

TEST_F(Frames, IdReadsTheLowBitsSignedAndReturnsThemSignExtended) {
  Object f = make("Frame", {text("F"), Value::bits(0x12345678FFFFFFFEULL), text("m")}, 1);
  const CallResult id = call("Frame", "getID", {obj(f)});
  ASSERT_FALSE(id.raised);
  EXPECT_EQ(0xFFFFFFFFFFFFFFFEULL, id.cells.at(0));
}

TEST_F(Frames, FrameReferencesShareTheirFrame) {
  Object f1 = frame("F1");
  CallResult made = call("FrameRef", "FrameRef", {obj(f1)});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object ref = made.outputs.at(0).object;
  EXPECT_EQ("F1", nameOf(ref));
  Object f2 = frame("F2");
  run("FrameRef", "setFrame", {obj(ref), obj(f2)});
  EXPECT_EQ("F2", nameOf(ref));
  Object viaRef = objectOf("FrameRef", "getFrame", {obj(ref)});
  run("Frame", "setPosition", {obj(viaRef), Value::column(7, 8, 9)});
  EXPECT_EQ((std::vector<double>{7, 8, 9}), valuesOf("Frame", "getPosition", f2));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), valuesOf("Frame", "getPosition", f1));
}

TEST_F(Frames, ReferenceOnAnEmptyFrameGivesAnEmptyFrameBack) {
  Object none = objectOf("Body", "getCGFrame", {obj(body("B"))});
  ASSERT_TRUE(isEmpty(none));
  Object ref = make("FrameRef", {obj(none)});
  EXPECT_FALSE(isEmpty(ref));
  Object back = objectOf("FrameRef", "getFrame", {obj(ref)});
  EXPECT_EQ("tavimport.Frame", back.className());
  EXPECT_TRUE(isEmpty(back));
}

}  // namespace
