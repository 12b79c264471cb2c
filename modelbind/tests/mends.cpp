// What the bindings do where a careless call would misread memory or lose
// data: empty objects, objects of another class, rejected arrays and
// modelcore's refusals all end in host errors naming the class and method.

#include <climits>

#include "bound_host.hpp"
#include "model_files.hpp"

namespace {

using namespace bound;

/// A package of one class that is not bound, to hand the bindings a foreign object.
class ForeignClassInfo : public Ostrel::COSClassInfo {
 public:
  const char* getName() const override { return "Thing"; }
  const char* getDescription() const override { return ""; }
  const char* getDetailedDescription() const override { return ""; }
  void defineClass(Ostrel::COSClassDefiner*) override {}
  void freeInstanceData(Ostrel::COSInterface*, void*) override {}
};

class ForeignPackageInfo : public Ostrel::COSPackageInfo {
 public:
  const char* getName() const override { return "other"; }
  void defineContents(Ostrel::COSPackageDefiner* definer) override { definer->addClass(new ForeignClassInfo()); }
};

void addForeignPackage() { Ostrel::COSPackage::addPackage(new ForeignPackageInfo()); }

using Mends = BoundHost;

TEST_F(Mends, EveryMethodButIsEmptyRefusesAnEmptyObjectOfItsClass) {
  int checked = 0;
  for (const auto& listing : host.classes()) {
    const std::string className = listing.shortName;
    for (std::size_t m = 0; m < listing.methods.size(); ++m) {
      const auto& method = listing.methods[m];
      if (method.isStatic || method.name == className || method.name == "isEmpty") continue;
      int overload = 0;
      for (std::size_t k = 0; k < m; ++k) overload += listing.methods[k].name == method.name;
      std::vector<Value> inputs = {obj(emptyOf(className))};
      for (std::size_t i = 1; i < method.inputs.size(); ++i) inputs.push_back(Value::bits(0));
      const CallResult result = call(className, method.name, inputs, overload);
      EXPECT_TRUE(result.hostError) << className << "." << method.name;
      EXPECT_EQ(listing.name + "." + method.name + ": called on an empty object", result.error);
      EXPECT_EQ(-7, result.produced);
      ++checked;
    }
  }
  EXPECT_EQ(113 - 16 - 4 - 1, checked);  // all but the 16 constructors, the 4 statics and isEmpty
}

TEST_F(Mends, InheritedMethodsRefuseEmptyObjectsOfEveryClass) {
  for (const char* className : {"Frame", "Body", "Subsystem", "VarnModel", "Primitive", "Joint"}) {
    const CallResult result = call("VarnBase", "getName", {obj(emptyOf(className))});
    EXPECT_TRUE(result.hostError) << className;
    EXPECT_EQ("tavimport.VarnBase.getName: called on an empty object", result.error);
    EXPECT_EQ(1, out("VarnBase", "isEmpty", {obj(emptyOf(className))}).integer) << className;
  }
}

TEST_F(Mends, ObjectsOfAnotherClassAreRefusedBeforeTheirHolderIsRead) {
  Object b = body("B"), f = frame("F"), s = subsystem("S");
  Object ref = make("FrameRef", {obj(f)});
  const struct {
    const char* className;
    const char* method;
    std::vector<Value> inputs;
    int overload;
    const char* error;
  } cases[] = {
      {"Body", "addLink", {obj(b), obj(ref)}, 0,
       "tavimport.Body.addLink: input 2 is a tavimport.FrameRef where a tavimport.Frame is expected"},
      {"Frame", "getPosition", {obj(b)}, 0,
       "tavimport.Frame.getPosition: input 1 is a tavimport.Body where a tavimport.Frame is expected"},
      {"Subsystem", "addBodyRef", {obj(s), obj(b)}, 0,
       "tavimport.Subsystem.addBodyRef: input 2 is a tavimport.Body where a tavimport.BodyRef is expected"},
      {"Ground", "Ground", {text("G"), obj(b)}, 0,
       "tavimport.Ground.Ground: input 2 is a tavimport.Body where a tavimport.Frame is expected"},
      {"VarnModel", "VarnModel", {text("u"), text("f"), text("o"), text("b"), text("n"), obj(f)}, 0,
       "tavimport.VarnModel.VarnModel: input 6 is a tavimport.Frame where a tavimport.Subsystem is expected"},
      {"Body", "setCGFrame", {obj(b), Value::emptyObjects("tavimport.Frame")}, 0,
       "tavimport.Body.setCGFrame: input 2 is an empty object array"},
      {"Body", "setCGFrame", {obj(b), Value::bits(0)}, 0, "tavimport.Body.setCGFrame: input 2 is not an object array"},
      {"Body", "setCGFrame", {obj(b), Value::column(1, 2, 3)}, 0,
       "tavimport.Body.setCGFrame: input 2 is not an object array"},
      {"VarnBase", "getName", {Value::emptyObjects("tavimport.Body")}, 0,
       "tavimport.VarnBase.getName: input 1 is an empty object array"},
  };
  for (const auto& c : cases) {
    const CallResult result = call(c.className, c.method, c.inputs, c.overload);
    EXPECT_TRUE(result.hostError) << c.method;
    EXPECT_EQ(c.error, result.error);
  }
}

TEST_F(Mends, VarnBaseInputsTakeEveryBoundClass) {
  Object child = make("VarnBase", {text("Child")});
  for (const Object& parent : {body("B"), frame("F"), subsystem("S"), make("VarnBase", {text("V")})}) {
    run("VarnBase", "setParent", {obj(child), obj(parent)});
    EXPECT_EQ(nameOf(parent), nameOf(objectOf("VarnBase", "getParent", {obj(child)})));
  }
  run("VarnBase", "setParent", {obj(child), obj(emptyOf("VarnBase"))});
  EXPECT_TRUE(isEmpty(objectOf("VarnBase", "getParent", {obj(child)})));
}

TEST(ForeignObjects, ObjectsOfAClassThatIsNotBoundAreRefused) {
  calvora_testing::Host host;
  host.runEntryPoint(CalvoraInitialize_modelbind);
  host.runEntryPoint(addForeignPackage);
  host.definePackages();
  Object thing(Ostrel::COSClass::getClass(Ostrel::internal::makeInterned("other.Thing"))->createInstance());
  const CallResult result = host.call("tavimport.VarnBase", "getName", 0, {Value::object(thing)});
  EXPECT_TRUE(result.hostError);
  EXPECT_EQ("tavimport.VarnBase.getName: input 1 is a other.Thing, not a tavimport class", result.error);
}

TEST_F(Mends, RejectedArraysRaiseInsteadOfLeavingValuesUnset) {
  Object f = frame("F");
  const std::string vectorError = "input 2 must be a 3-by-1 or 1-by-3 double array";
  const std::string matrixError = "input 2 must be a 3-by-3 double array";
  const struct {
    const char* method;
    Value value;
    std::string error;
  } cases[] = {
      {"setPosition", Value::matrix(2, 2, {1, 2, 3, 4}), vectorError},
      {"setPosition", Value::matrix(1, 4, {1, 2, 3, 4}), vectorError},
      {"setPosition", Value::matrix(3, 3, std::vector<double>(9, 1)), vectorError},
      {"setPosition", Value::matrix(0, 0, {}), vectorError},
      {"setPosition", Value::charMatrix(3, 1), vectorError},
      {"setPosition", Value::bits(0), vectorError},
      {"setPosition", Value::object(frame("G")), vectorError},
      {"setOrientation", Value::matrix(1, 9, std::vector<double>(9, 1)), matrixError},
      {"setOrientation", Value::matrix(9, 1, std::vector<double>(9, 1)), matrixError},
      {"setOrientation", Value::column(1, 2, 3), matrixError},
      {"setOrientation", Value::charMatrix(3, 3), matrixError},
  };
  for (const auto& c : cases) {
    const CallResult result = call("Frame", c.method, {obj(f), c.value});
    EXPECT_TRUE(result.hostError) << c.method;
    EXPECT_EQ(std::string("tavimport.Frame.") + c.method + ": " + c.error, result.error);
  }
  EXPECT_EQ((std::vector<double>{0, 0, 0}), valuesOf("Frame", "getPosition", f));
  // A text input given something other than a char array is the host's own error.
  for (const Value& notText : {Value::bits(0), Value::column(1, 2, 3)}) {
    const CallResult result = call("VarnBase", "setName", {obj(f), notText});
    EXPECT_TRUE(result.hostError);
  }
  EXPECT_EQ("F", nameOf(f));
}

TEST_F(Mends, ModelcoreRefusalsArriveAsHostErrors) {
  Object b = body("B");
  Object noFrame = emptyOf("Frame");
  CallResult ground = call("Ground", "Ground", {text("G"), obj(noFrame)});
  EXPECT_TRUE(ground.hostError);
  EXPECT_EQ("tavimport.Ground.Ground: Ground: empty frame", ground.error);
  CallResult link = call("Body", "addLink", {obj(b), obj(noFrame)});
  EXPECT_TRUE(link.hostError);
  EXPECT_EQ("tavimport.Body.addLink: Body::addLink: empty frame", link.error);
  EXPECT_EQ(0, out("Body", "getLinkCount", {obj(b)}).integer);

  model_files::ScratchFile file("last_id.xml");
  {
    auto top = boost::make_shared<modelcore::Subsystem>("Top");
    modelcore::VarnModel model("u", "f", "o", "b", "M", top);
    auto body = model_files::makeBody("B");
    // The highest identifier a file can carry; the model then has few left.
    body->addLink(boost::make_shared<modelcore::Frame>("Last", INT_MAX - 2, TAVIT_LENGTH_M));
    model_files::place(top, body);
    ASSERT_EQ(TAVIT_OK, model.writeToXML(file.path()));
  }
  Object model = out("VarnModel", "readFromXML", {text(file.path()), integer(0)}).object;
  ASSERT_FALSE(isEmpty(model));
  CallResult exhausted = call("VarnModel", "getNextFrameId", {obj(model)});
  for (int spare = 0; spare < 3 && !exhausted.hostError; ++spare)
    exhausted = call("VarnModel", "getNextFrameId", {obj(model)});
  EXPECT_TRUE(exhausted.hostError);
  EXPECT_EQ("tavimport.VarnModel.getNextFrameId: VarnModel: no frame identifier left", exhausted.error);
  EXPECT_EQ(-7, exhausted.produced);
  EXPECT_EQ(calvora_testing::unwrittenCell, exhausted.cells.at(0));
}

}  // namespace
