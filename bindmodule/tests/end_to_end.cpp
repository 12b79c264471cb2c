// The bundle loaded as Calvora loads it, driving modelbind's package on a
// Plenra XML file: what Calvora code reads, walks, edits and writes through
// the package equals what modelcore does itself with the same file.
#include <calvora_testing/host.hpp>
#include <microservices_testing/loader.hpp>
#include <modreg_testing/driver.hpp>

#include <gtest/gtest.h>

#include <modelcore/enum_strings.hpp>
#include <modelcore/joint.hpp>
#include <modelcore/varn_model.hpp>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using calvora_testing::Object;
using calvora_testing::Output;
using calvora_testing::Value;
namespace mc = modelcore;

/// Subsystems nested three deep, grounds in two of them, welds (one across
/// subsystems), a revolute and a massless connector.
const char* const linkageFile = "data/linkage.xml";

// %.17g prints enough significant digits to tell any two doubles apart, so the two walks match
// only for bit-equal values. For example, 0.15 prints as 0.14999999999999999.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// Joins the values with commas and no spaces, for example {0, 0, 0.5} gives "0,0,0.5". A count of
// zero gives the empty text.
std::string numbers(const double* values, std::size_t count) {
  std::string text;
  for (std::size_t at = 0; at < count; ++at) text += (at ? "," : "") + number(values[at]);
  return text;
}

// Binary mode keeps the bytes unchanged for an exact comparison. A file that cannot be opened
// reads as the empty text.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Calls into the package the way Calvora code does, by class and method name.
class Package {
 public:
  // Holds the host by reference, so the host must outlive every Package.
  explicit Package(calvora_testing::Host& host) : host_(host) {}

  // Prefixes the package name, records a raised call as a test failure without stopping the test,
  // and returns the first output. A call with no outputs gives a default Output. overload picks
  // which overload of the method the host calls.
  Output out(const std::string& className, const std::string& method, const std::vector<Value>& inputs,
             int overload = 0) {
    const auto result = host_.call("tavimport." + className, method, overload, inputs);
    EXPECT_FALSE(result.raised) << className << "." << method << ": " << result.error;
    if (result.outputs.empty()) return Output();
    return result.outputs.front();
  }
  // For setters: the outputs are ignored and overload 0 is always used.
  void run(const std::string& className, const std::string& method, const std::vector<Value>& inputs) {
    const auto result = host_.call("tavimport." + className, method, 0, inputs);
    EXPECT_FALSE(result.raised) << className << "." << method << ": " << result.error;
  }
  // The helpers below each call a method on one object, or on an object and an index, and take one
  // field of its first output.
  Object object(const std::string& className, const std::string& method, const std::vector<Value>& inputs) {
    return out(className, method, inputs).object;
  }
  std::string text(const std::string& className, const std::string& method, const Object& self) {
    return out(className, method, {Value::object(self)}).text;
  }
  std::int64_t integer(const std::string& className, const std::string& method, const Object& self) {
    return out(className, method, {Value::object(self)}).integer;
  }
  // The doubles come back in the same comma-joined form that walkModelcore builds from modelcore's
  // arrays.
  std::string values(const std::string& className, const std::string& method, const Object& self) {
    const auto found = out(className, method, {Value::object(self)}).doubles.values;
    return numbers(found.data(), found.size());
  }
  Object at(const std::string& className, const std::string& method, const Object& self, std::int64_t index) {
    return object(className, method, {Value::object(self), Value::integer(index)});
  }
  // Every element's name is read through VarnBase's getName, whatever its own class.
  std::string name(const Object& element) { return text("VarnBase", "getName", element); }
  calvora_testing::Host& host() { return host_; }

 private:
  calvora_testing::Host& host_;
};

// One line per element, the same for both walks, so a difference shows where it is.
std::string frameLine(const std::string& name, std::int64_t id, const std::string& position) {
  // For example, "B1 #3 at 0,0,0.5". Both walks build this line the same way, so any difference
  // lies in the values.
  return name + " #" + std::to_string(id) + " at " + position;
}

// Writes one subsystem and, recursively, every subsystem it references, through package calls
// only. The sections come in a fixed order: body references with their links, grounds, joints with
// their primitives, then subsystem references. Direct children get one more space of indent, and
// nested subsystems get two. This must stay line for line in step with walkModelcore.
void walkBound(Package& package, const Object& subsystem, const std::string& indent, std::string& dump) {
  dump += indent + "subsystem " + package.name(subsystem) +
          (package.integer("Subsystem", "getRigidFlag", subsystem) ? " rigid\n" : "\n");
  // The count is fetched anew through the host on every pass of the loop.
  for (std::int64_t at = 0; at < package.integer("Subsystem", "getBodyRefCount", subsystem); ++at) {
    const Object ref = package.at("Subsystem", "getBodyRefAt", subsystem, at);
    const Object body = package.object("BodyRef", "getBody", {Value::object(ref)});
    dump += indent + " bodyref " + package.name(ref) + " of " + package.name(body) + " mass " +
            package.values("Body", "getMass", body) + " " + package.text("Body", "getMassUnits", body) + "\n";
    for (std::int64_t link = 0; link < package.integer("Body", "getLinkCount", body); ++link) {
      const Object frame = package.at("Body", "getLinkAt", body, link);
      dump += indent + "  link " + frameLine(package.name(frame), package.integer("Frame", "getID", frame),
                                             package.values("Frame", "getPosition", frame)) + "\n";
    }
  }
  for (std::int64_t at = 0; at < package.integer("Subsystem", "getGroundCount", subsystem); ++at) {
    const Object ground = package.at("Subsystem", "getGroundAt", subsystem, at);
    const Object frame = package.object("Ground", "getFrame", {Value::object(ground)});
    dump += indent + " ground " + package.name(ground) + " " +
            frameLine(package.name(frame), package.integer("Frame", "getID", frame),
                      package.values("Frame", "getPosition", frame)) + "\n";
  }
  for (std::int64_t at = 0; at < package.integer("Subsystem", "getJointCount", subsystem); ++at) {
    const Object joint = package.at("Subsystem", "getJointAt", subsystem, at);
    // Follows a joint end to its FrameRef and then to its Frame, and answers the frame's name.
    const auto endName = [&](const char* end) {
      const Object ref = package.object("Joint", end, {Value::object(joint)});
      return package.name(package.object("FrameRef", "getFrame", {Value::object(ref)}));
    };
    dump += indent + " joint " + package.name(joint) + " " + package.text("Joint", "getTypeName", joint) + " [" +
            package.text("Joint", "getStatus", joint) + "] " + endName("getBaseFrame") + " -> " +
            endName("getFollowerFrame") + "\n";
    // Primitives are listed under their joint, in index order.
    for (std::int64_t prim = 0; prim < package.integer("Joint", "getPrimitiveCount", joint); ++prim) {
      const Object primitive = package.at("Joint", "getPrimitiveAt", joint, prim);
      dump += indent + "  primitive " + package.text("Primitive", "getType", primitive) + " along " +
              package.values("Primitive", "getAxis", primitive) + " in " +
              package.text("Primitive", "getRefFrame", primitive) + "\n";
    }
  }
  for (std::int64_t at = 0; at < package.integer("Subsystem", "getSubsystemRefCount", subsystem); ++at) {
    const Object ref = package.at("Subsystem", "getSubsystemRefAt", subsystem, at);
    dump += indent + " subsystemref " + package.name(ref) + "\n";
    // A subsystem reached through two references is written once for each reference.
    walkBound(package, package.object("SubsystemRef", "getSubsystem", {Value::object(ref)}), indent + "  ", dump);
  }
}

// The modelcore side of the comparison. Mass units and primitive types are turned into text with
// modelcore's own converters, and positions and axes are printed as three numbers, to match the
// text the package hands back.
void walkModelcore(const mc::Subsystem& subsystem, const std::string& indent, std::string& dump) {
  dump += indent + "subsystem " + subsystem.getName() + (subsystem.getRigidFlag() ? " rigid\n" : "\n");
  for (std::size_t at = 0; at < subsystem.getBodyRefCount(); ++at) {
    const auto ref = subsystem.getBodyRefAt(at);
    const auto body = ref->getBody();
    dump += indent + " bodyref " + ref->getName() + " of " + body->getName() + " mass " +
            number(body->getMass()) + " " + mc::util::fromMassUnitToStr(body->getMassUnits()) + "\n";
    for (std::size_t link = 0; link < body->getLinkCount(); ++link) {
      const auto frame = body->getLinkAt(link);
      dump += indent + "  link " + frameLine(frame->getName(), frame->getID(), numbers(frame->getPosition(), 3)) +
              "\n";
    }
  }
  for (std::size_t at = 0; at < subsystem.getGroundCount(); ++at) {
    const auto ground = subsystem.getGroundAt(at);
    const auto frame = ground->getFrame();
    dump += indent + " ground " + ground->getName() + " " +
            frameLine(frame->getName(), frame->getID(), numbers(frame->getPosition(), 3)) + "\n";
  }
  for (std::size_t at = 0; at < subsystem.getJointCount(); ++at) {
    const auto joint = subsystem.getJointAt(at);
    dump += indent + " joint " + joint->getName() + " " + joint->getTypeName() + " [" + joint->getStatus() + "] " +
            joint->getBaseFrame()->getFrame()->getName() + " -> " +
            joint->getFollowerFrame()->getFrame()->getName() + "\n";
    for (std::size_t prim = 0; prim < joint->getPrimitiveCount(); ++prim) {
      const auto primitive = joint->getPrimitiveAt(prim);
      dump += indent + "  primitive " + mc::util::fromPrimTypeToStr(primitive->getType()) + " along " +
              numbers(primitive->getAxis(), 3) + " in " + primitive->getRefFrame() + "\n";
    }
  }
  for (std::size_t at = 0; at < subsystem.getSubsystemRefCount(); ++at) {
    const auto ref = subsystem.getSubsystemRefAt(at);
    dump += indent + " subsystemref " + ref->getName() + "\n";
    // Recurses with two more spaces of indent, as walkBound does.
    walkModelcore(*ref->getSubsystem(), indent + "  ", dump);
  }
}

/// The model as modelcore reads it itself.
boost::shared_ptr<mc::VarnModel> readDirectly(int option) {
  // readFromXML reports its status through the pointer. The integer option is cast to the
  // simplifier option that the bound call receives as a plain integer.
  TavitError error = TAVIT_OK;
  auto model = mc::VarnModel::readFromXML(&error, linkageFile, static_cast<mc::MechanismSimplifier::Option>(option));
  EXPECT_EQ(error, TAVIT_OK);
  return model;
}

/// The model read through the package, with the error text it answered.
Object readBound(Package& package, int option) {
  // The bound readFromXML answers two outputs: the model and the error as text. The text must
  // equal modelcore's text for TAVIT_OK. A wrong count of outputs gives an empty Object after the
  // failure is recorded.
  const auto result =
      package.host().call("tavimport.VarnModel", "readFromXML", 0, {Value::text(linkageFile), Value::integer(option)});
  EXPECT_FALSE(result.raised) << result.error;
  if (result.outputs.size() != 2) {
    ADD_FAILURE() << "readFromXML gave " << result.outputs.size() << " outputs";
    return Object();
  }
  EXPECT_EQ(result.outputs[1].text, mc::util::fromErrorToStr(TAVIT_OK));
  return result.outputs[0].object;
}

// The edits, made once through the package and once in modelcore.
const double movedTo[3] = {0.15, 0.02, -0.01};
// The weld frame positions, given in metres on both sides: as the unit text "m" here and as
// TAVIT_LENGTH_M in modelcore.
const double weldBaseAt[3] = {0, 0, 0.5};
const double weldFollowerAt[3] = {0.2, 0, 0.5};
/// A rotation that is not its own transpose, column after column.
const double copyRotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
const double copyTranslation[3] = {1, 2, 3};

// Renames the first body of the top subsystem and moves its second link (index 1). It then welds
// the top's first ground to the second body of the first referenced subsystem, adds that joint to
// the top, and adds a copy reference to the next subsystem down. editDirectly must make the same
// edits in the same order for the files to match.
void editBound(Package& package, const Object& model) {
  const Object top = package.object("VarnModel", "getTopSubsystem", {Value::object(model)});
  const Object base = package.object("BodyRef", "getBody", {Value::object(package.at("Subsystem", "getBodyRefAt", top, 0))});
  package.run("VarnBase", "setName", {Value::object(base), Value::text("Pedestal")});
  package.run("Frame", "setPosition",
              {Value::object(package.at("Body", "getLinkAt", base, 1)), Value::row(movedTo[0], movedTo[1], movedTo[2])});

  const Object floor = package.at("Subsystem", "getGroundAt", top, 0);
  const Object arm =
      package.object("SubsystemRef", "getSubsystem", {Value::object(package.at("Subsystem", "getSubsystemRefAt", top, 0))});
  const Object link2 = package.object("BodyRef", "getBody", {Value::object(package.at("Subsystem", "getBodyRefAt", arm, 1))});
  const Object weld = package.object(
      "Joint", "varnCreateWeldJoint",
      {Value::object(model), Value::object(floor), Value::object(link2),
       Value::row(weldBaseAt[0], weldBaseAt[1], weldBaseAt[2]),
       Value::row(weldFollowerAt[0], weldFollowerAt[1], weldFollowerAt[2]), Value::text("m"), Value::text("Floor-Link2")});
  package.run("Subsystem", "addJoint", {Value::object(top), Value::object(weld)});

  const Object hand =
      package.object("SubsystemRef", "getSubsystem", {Value::object(package.at("Subsystem", "getSubsystemRefAt", arm, 0))});
  // The reference is built through the class's constructor with a 3×3 matrix taken from the
  // column-ordered array. The direct side passes an extra 1.0 that this call does not pass.
  const Object copy = package.host().make(
      "tavimport.SubsystemRef",
      {Value::text("HandCopy"), Value::object(hand),
       Value::matrix(3, 3, std::vector<double>(std::begin(copyRotation), std::end(copyRotation))),
       Value::row(copyTranslation[0], copyTranslation[1], copyTranslation[2])});
  package.run("Subsystem", "addSubsystemRef", {Value::object(top), Value::object(copy)});
}

// The same edits made through modelcore itself.
void editDirectly(const boost::shared_ptr<mc::VarnModel>& model) {
  const auto top = model->getTopSubsystem();
  const auto base = top->getBodyRefAt(0)->getBody();
  std::string newName = "Pedestal";
  base->setName(newName);
  base->getLinkAt(1)->setPosition(movedTo);

  const auto arm = top->getSubsystemRefAt(0)->getSubsystem();
  // The shared pointer takes ownership of the joint that varnCreateWeldJoint returns before it is
  // added to the top subsystem.
  boost::shared_ptr<mc::Joint> weld(mc::Joint::varnCreateWeldJoint(model, top->getGroundAt(0),
                                                                   arm->getBodyRefAt(1)->getBody(), weldBaseAt,
                                                                   weldFollowerAt, TAVIT_LENGTH_M, "Floor-Link2"));
  top->addJoint(weld);

  const auto hand = arm->getSubsystemRefAt(0)->getSubsystem();
  top->addSubsystemRef(
      boost::make_shared<mc::SubsystemRef>("HandCopy", hand, copyRotation, copyTranslation, 1.0));
}

// Loads and initializes the bundle, then lets the host define the package. The 11 classes match
// the cls_reg list in the manifest. Both read options must give equal walks. The same edits,
// written once through the package and once by modelcore, must give byte-equal files. Afterwards
// every host object must be gone before the library closes.
TEST(EndToEnd, CalvoraLoadsTheBundleAndWorksOnAModelAsModelcoreDoes) {
  const std::string boundFile = ::testing::TempDir() + "end_to_end_bound.xml";
  const std::string directFile = ::testing::TempDir() + "end_to_end_direct.xml";
  microservices_testing::BundleLoader loader(BINDMODULE_PATH);
  calvora_testing::Host host;  // declared after the loader: torn down before the library goes
  loader.load();
  modreg_testing::ModuleDriver driver(loader.service<Orvane::builtin::IBuiltinModule>());
  driver.initialize();
  host.definePackages();
  const auto classes = host.classes();
  ASSERT_EQ(classes.size(), 11u);
  std::size_t methods = 0;
  for (const auto& defined : classes) methods += defined.methods.size();
  // 113 is the total of the methods over all defined classes.
  EXPECT_EQ(methods, 113u);

  {
    // The objects made in this block go out of scope at its end, before the host is torn down and
    // its live counts are checked.
    Package package(host);
    for (int option : {0, 1}) {
      SCOPED_TRACE("option " + std::to_string(option));
      const Object model = readBound(package, option);
      std::string bound, direct;
      walkBound(package, package.object("VarnModel", "getTopSubsystem", {Value::object(model)}), "", bound);
      walkModelcore(*readDirectly(option)->getTopSubsystem(), "", direct);
      EXPECT_EQ(bound, direct);
      // The walk must have reached text containing "MasslessConnector" under each option.
      EXPECT_NE(bound.find("MasslessConnector"), std::string::npos);
    }

    // The edits start from a model read with option 0, as editDirectly's model is.
    const Object model = readBound(package, 0);
    editBound(package, model);
    // writeToXML answers its error as text in the first output.
    EXPECT_EQ(package.out("VarnModel", "writeToXML", {Value::object(model), Value::text(boundFile)}).text,
              mc::util::fromErrorToStr(TAVIT_OK));
  }
  const auto direct = readDirectly(0);
  editDirectly(direct);
  ASSERT_EQ(direct->writeToXML(directFile), TAVIT_OK);
  const std::string written = fileBytes(boundFile);
  // Names are written in quotes inside the XML.
  EXPECT_NE(written.find("\"Pedestal\""), std::string::npos);
  EXPECT_NE(written.find("\"Floor-Link2\""), std::string::npos);
  // The new reference writes its subsystem once more.
  EXPECT_NE(written.find("<name>\"Hand\"</name>"), written.rfind("<name>\"Hand\"</name>"));
  // The two files must match byte for byte, which includes number formatting and element order.
  EXPECT_EQ(written, fileBytes(directFile));

  // Shutdown runs in order: terminate, drop the driver's service, deactivate the component and
  // tear down the host. Only then must all six live counts be zero, before the library is closed.
  driver.terminate();
  driver.release();
  loader.deactivate();
  host.teardown();
  const auto live = host.live();
  EXPECT_EQ(live.objects + live.arrays + live.infos + live.signatures + live.packages + live.classes, 0);
  loader.close();
  // The driver saw exactly one initialize and one terminate, and closing the library was the
  // loader's last step.
  EXPECT_EQ(driver.journal(), (std::vector<std::string>{"initialize", "terminate"}));
  EXPECT_EQ(loader.journal().back(), "dlclose bindmodule.so");
  // The temporary files are removed only when the test gets this far, since a failed ASSERT
  // returns from the test earlier.
  std::remove(boundFile.c_str());
  std::remove(directFile.c_str());
}

}  // namespace
