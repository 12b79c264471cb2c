// "tavimport.Body" and "tavimport.BodyRef" driven through the host.

#include "bound_host.hpp"
#include "model_files.hpp"

namespace {

using namespace bound;

using Bodies = BoundHost;

TEST_F(Bodies, ConstructorStoresEveryValueUnchanged) {
  CallResult made = call("Body", "Body",
                         {text("B"), num(2), text("kg"), Value::rows3x3({1, 0, 0, 0, 1, 0, 0, 0, 1}), text("kg*m^2"),
                          num(0.001), text("m^3"), num(0.06), text("m^2"), text("b.stl")});
  ASSERT_FALSE(made.raised) << made.error;
  EXPECT_EQ(1, made.produced);
  Object b = made.outputs.at(0).object;
  EXPECT_EQ("B", nameOf(b));
  EXPECT_EQ(2.0, valuesOf("Body", "getMass", b).at(0));
  EXPECT_EQ("kg", textOf("Body", "getMassUnits", b));
  EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}), valuesOf("Body", "getInertia", b));
  EXPECT_EQ("kg*m^2", textOf("Body", "getInertiaUnits", b));
  EXPECT_EQ(0.001, valuesOf("Body", "getVolume", b).at(0));
  EXPECT_EQ("m^3", textOf("Body", "getVolumeUnits", b));
  EXPECT_EQ(0.06, valuesOf("Body", "getSArea", b).at(0));
  EXPECT_EQ("m^2", textOf("Body", "getSAreaUnits", b));
  EXPECT_EQ("b.stl", textOf("Body", "getFileName", b));
  EXPECT_EQ(0, out("Body", "getLinkCount", {obj(b)}).integer);
  const Output color = out("Body", "getColor", {obj(b)});
  EXPECT_EQ(3u, color.doubles.rows);
  EXPECT_EQ(1u, color.doubles.cols);
  EXPECT_EQ((std::vector<double>{-1, -1, -1}), color.doubles.values);
  EXPECT_TRUE(isEmpty(objectOf("Body", "getCGFrame", {obj(b)})));
  EXPECT_TRUE(isEmpty(objectOf("Body", "getOriginFrame", {obj(b)})));
}

TEST_F(Bodies, MassesTravelBitForBit) {
  for (double mass : {0.1, -0.0, 1e-300, 123456789.123456789}) {
    Object b = make("Body", {text("B"), num(mass), text("g"), Value::matrix(3, 3, std::vector<double>(9, 0)),
                             text("g*cm^2"), num(mass), text("cm^3"), num(mass), text("cm^2"), text("")});
    for (const char* getter : {"getMass", "getVolume", "getSArea"}) {
      const CallResult result = call("Body", getter, {obj(b)});
      std::uint64_t bits;
      std::memcpy(&bits, &mass, sizeof bits);
      EXPECT_EQ(bits, result.cells.at(0)) << getter << " " << mass;
    }
  }
}

TEST_F(Bodies, UnknownUnitTextsStoreNoUnit) {
  const struct {
    const char *mass, *inertia, *volume, *area;
  } cases[] = {{"KG", "kg*m^2", "m^3", "m^2"},
               {"kg", "kg m^2", "m^3", "m^2"},
               {"kg", "kg*m^2", "m3", "m^2"},
               {"kg", "kg*m^2", "m^3", " m^2"},
               {"kilogram", "", "litre", "acre"}};
  for (const auto& c : cases) {
    Object b = make("Body", {text("B"), num(1), text(c.mass), Value::matrix(3, 3, std::vector<double>(9, 0)),
                             text(c.inertia), num(1), text(c.volume), num(1), text(c.area), text("")});
    const std::vector<std::pair<const char*, const char*>> units = {{"getMassUnits", c.mass},
                                                                    {"getInertiaUnits", c.inertia},
                                                                    {"getVolumeUnits", c.volume},
                                                                    {"getSAreaUnits", c.area}};
    for (const auto& unit : units) {
      const std::string given = unit.second;
      const bool known = given == "kg" || given == "kg*m^2" || given == "m^3" || given == "m^2";
      EXPECT_EQ(known ? given : "", textOf("Body", unit.first, b)) << unit.first << " " << given;
    }
  }
}

TEST_F(Bodies, QuantityTexts) {
  const struct {
    double mass;
    const char* text;
  } masses[] = {{2, "2"}, {0.125, "0.125"}, {0.1, "0.1"}, {1234567, "1.23457e+06"}};
  for (const auto& m : masses) {
    Object b = make("Body", {text("B"), num(m.mass), text("kg"), Value::matrix(3, 3, std::vector<double>(9, 0)),
                             text("kg*m^2"), num(0), text("m^3"), num(0), text("m^2"), text("")});
    EXPECT_EQ(m.text, textOf("Body", "getMassString", b));
  }
  const struct {
    std::vector<double> inertia;  // column after column
    const char* text;
  } inertias[] = {{{1, 0, 0, 0, 1, 0, 0, 0, 1}, "[1,0,0;0,1,0;0,0,1]"},
                  {{1, 2, 3, 4, 5, 6, 7, 8, 9}, "[1,2,3;4,5,6;7,8,9]"},
                  {{2, 1e-15, 0, 0, 3, 0, 0, 0, 4}, "[2,0,0;0,3,0;0,0,4]"}};
  for (const auto& i : inertias) {
    Object b = make("Body", {text("B"), num(1), text("kg"), Value::matrix(3, 3, i.inertia), text("kg*m^2"), num(0),
                             text("m^3"), num(0), text("m^2"), text("")});
    EXPECT_EQ(i.text, textOf("Body", "getInertiaString", b));
    const Output inertia = out("Body", "getInertia", {obj(b)});
    EXPECT_EQ(3u, inertia.doubles.rows);
    EXPECT_EQ(3u, inertia.doubles.cols);
    EXPECT_EQ(i.inertia, inertia.doubles.values);
  }
}

TEST_F(Bodies, LinksAreNamedCountedAndReachedByIndex) {
  Object b = body("B");
  Object first = frame(""), named = frame("F"), second = frame("");
  for (const Object& f : {first, named, second}) run("Body", "addLink", {obj(b), obj(f)});
  EXPECT_EQ("CS1", nameOf(first));
  EXPECT_EQ("F", nameOf(named));
  EXPECT_EQ("CS2", nameOf(second));
  EXPECT_EQ(3, out("Body", "getLinkCount", {obj(b)}).integer);
  Object link0 = objectOf("Body", "getLinkAt", {obj(b), integer(0)});
  run("Frame", "setPosition", {obj(link0), Value::column(1, 1, 1)});
  EXPECT_EQ((std::vector<double>{1, 1, 1}), valuesOf("Frame", "getPosition", first));
  EXPECT_EQ("CS2", nameOf(objectOf("Body", "getLinkAt", {obj(b), integer(2)})));
  for (std::uint64_t index : {3ULL, 0xFFFFFFFFULL, 0x7FFFFFFFULL, 0xFFFFFFFF80000000ULL}) {
    Object past = objectOf("Body", "getLinkAt", {obj(b), Value::bits(index)});
    EXPECT_EQ("tavimport.Frame", past.className());
    EXPECT_TRUE(isEmpty(past)) << index;
  }
  // Only the low 32 bits count: this is index 1.
  EXPECT_EQ("F", nameOf(objectOf("Body", "getLinkAt", {obj(b), Value::bits(0xABCD000000000001ULL)})));
  run("Body", "addLink", {obj(b), obj(named)});
  EXPECT_EQ(4, out("Body", "getLinkCount", {obj(b)}).integer);
}

TEST_F(Bodies, CGAndOriginFramesAreSharedAndClearedByAnEmptyFrame) {
  Object b = body("B");
  for (const char* which : {"CGFrame", "OriginFrame"}) {
    SCOPED_TRACE(which);
    const std::string setter = std::string("set") + which, getter = std::string("get") + which;
    Object f = frame("F");
    run("Body", setter, {obj(b), obj(f)});
    Object one = objectOf("Body", getter, {obj(b)});
    Object two = objectOf("Body", getter, {obj(b)});
    EXPECT_FALSE(one.sameObject(two));
    run("Frame", "setPosition", {obj(one), Value::column(3, 2, 1)});
    EXPECT_EQ((std::vector<double>{3, 2, 1}), valuesOf("Frame", "getPosition", two));
    EXPECT_EQ((std::vector<double>{3, 2, 1}), valuesOf("Frame", "getPosition", f));
    EXPECT_EQ(0, out("Body", "getLinkCount", {obj(b)}).integer);
    Object none = objectOf("Body", "getCGFrame", {obj(body("Other"))});
    run("Body", setter, {obj(b), obj(none)});
    EXPECT_TRUE(isEmpty(objectOf("Body", getter, {obj(b)})));
  }
}

TEST_F(Bodies, ColourComesFromTheMaterialOfABodyReadFromAFile) {
  model_files::ScratchFile file("coloured.xml");
  {
    auto top = boost::make_shared<modelcore::Subsystem>("Top");
    modelcore::VarnModel model("u", "f", "o", "b", "M", top);
    auto painted = model_files::makeBody("Painted");
    const tavit_vis_mat_prop material = {{0.25, 0.5, 0.75}, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    painted->setMatProp(&material);
    model_files::place(top, painted);
    ASSERT_EQ(TAVIT_OK, model.writeToXML(file.path()));
  }
  Object model = out("VarnModel", "readFromXML", {text(file.path()), integer(0)}).object;
  Object top = objectOf("VarnModel", "getTopSubsystem", {obj(model)});
  Object ref = objectOf("Subsystem", "getBodyRefAt", {obj(top), integer(0)});
  Object painted = objectOf("BodyRef", "getBody", {obj(ref)});
  EXPECT_EQ((std::vector<double>{0.25, 0.5, 0.75}), valuesOf("Body", "getColor", painted));
}

TEST_F(Bodies, BodyReferencesShareTheirBody) {
  Object b = body("B");
  CallResult identity = call("BodyRef", "BodyRef", {text("R1"), obj(b)}, 1);
  ASSERT_FALSE(identity.raised) << identity.error;
  EXPECT_EQ(1, identity.produced);
  Object r1 = identity.outputs.at(0).object;
  EXPECT_EQ("R1", nameOf(r1));
  Object viaRef = objectOf("BodyRef", "getBody", {obj(r1)});
  run("Body", "setOriginFrame", {obj(viaRef), obj(frame("O"))});
  EXPECT_EQ("O", nameOf(objectOf("Body", "getOriginFrame", {obj(b)})));
  for (const Value& translation : {Value::row(1, 2, 3), Value::column(1, 2, 3)}) {
    CallResult placed = call("BodyRef", "BodyRef",
                             {text("R2"), obj(b), Value::rows3x3({0, -1, 0, 1, 0, 0, 0, 0, 1}), translation});
    ASSERT_FALSE(placed.raised) << placed.error;
    EXPECT_EQ(1, placed.produced);
    EXPECT_EQ("B", nameOf(objectOf("BodyRef", "getBody", {obj(placed.outputs.at(0).object)})));
  }
}

TEST_F(Bodies, ReferenceOnAnEmptyBodyGivesAnEmptyBodyBack) {
  expectReferenceOnEmptyGivesEmptyBack("BodyRef", "Body", "getBody", Value::column(0, 0, 0));
}

TEST_F(Bodies, PlacementOfABodyReferenceIsStoredColumnAfterColumnWithScaleOne) {
  Object b = body("B");
  for (const Value& translation : {Value::row(1, 2, 3), Value::column(1, 2, 3)}) {
    Object placed = make("BodyRef", {text("R"), obj(b), Value::rows3x3({0, -1, 0, 1, 0, 0, 0, 0, 1}), translation});
    auto ref = element<modelcore::BodyRef>(placed);
    EXPECT_EQ((std::vector<double>{0, 1, 0, -1, 0, 0, 0, 0, 1}), std::vector<double>(ref->getRotation(), ref->getRotation() + 9));
    EXPECT_EQ((std::vector<double>{1, 2, 3}), std::vector<double>(ref->getTrans(), ref->getTrans() + 3));
    EXPECT_EQ(1.0, ref->getScale());
  }
  auto identity = element<modelcore::BodyRef>(make("BodyRef", {text("I"), obj(b)}, 1));
  EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}),
            std::vector<double>(identity->getRotation(), identity->getRotation() + 9));
}

}  // namespace
