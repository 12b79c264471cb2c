#pragma once
// A host with the package "tavimport" registered and defined, and short
// forms for the calls the binding tests make.

#include <calvora_testing/host.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "modelbind/tavim.hpp"
#include "modelcore/body.hpp"

namespace bound {

using calvora_testing::CallResult;
using calvora_testing::Matrix;
using calvora_testing::Object;
using calvora_testing::Output;
using calvora_testing::Value;

inline Value text(std::string value) { return Value::text(std::move(value)); }
inline Value obj(const Object& object) { return Value::object(object); }
inline Value num(double value) { return Value::number(value); }
inline Value integer(std::int64_t value) { return Value::integer(value); }

class BoundHost : public ::testing::Test {
 protected:
  BoundHost() {
    host.runEntryPoint(CalvoraInitialize_modelbind);
    host.definePackages();
  }
  ~BoundHost() override {
    host.teardown();
    const calvora_testing::LiveCounts live = host.live();
    EXPECT_EQ(0, live.objects);
    EXPECT_EQ(0, live.arrays);
    EXPECT_EQ(0, live.infos);
    EXPECT_EQ(0, live.signatures);
  }

  static std::string full(const std::string& className) { return "tavimport." + className; }

  /// Calls the method of the short class name.
  CallResult call(const std::string& className, const std::string& method, const std::vector<Value>& inputs,
                  int overload = 0) {
    return host.call(full(className), method, overload, inputs);
  }
  /// The first output of a call that must not raise.
  Output out(const std::string& className, const std::string& method, const std::vector<Value>& inputs,
             int overload = 0) {
    CallResult result = call(className, method, inputs, overload);
    EXPECT_FALSE(result.raised) << className << "." << method << ": " << result.error;
    if (result.outputs.empty()) {
      ADD_FAILURE() << className << "." << method << " gave no output";
      return Output();
    }
    // A method with outputs counts each one it wrote.
    EXPECT_EQ(static_cast<int>(result.outputs.size()), result.produced) << className << "." << method;
    return result.outputs.front();
  }
  /// Runs a method without outputs that must not raise.
  void run(const std::string& className, const std::string& method, const std::vector<Value>& inputs,
           int overload = 0) {
    CallResult result = call(className, method, inputs, overload);
    EXPECT_FALSE(result.raised) << className << "." << method << ": " << result.error;
    EXPECT_EQ(0, result.produced) << className << "." << method;
  }
  std::string textOf(const std::string& className, const std::string& method, const Object& self) {
    return out(className, method, {obj(self)}).text;
  }
  std::vector<double> valuesOf(const std::string& className, const std::string& method, const Object& self) {
    return out(className, method, {obj(self)}).doubles.values;
  }
  Object objectOf(const std::string& className, const std::string& method, const std::vector<Value>& inputs) {
    return out(className, method, inputs).object;
  }
  bool isEmpty(const Object& object) { return out("VarnBase", "isEmpty", {obj(object)}).integer == 1; }
  std::string nameOf(const Object& object) { return textOf("VarnBase", "getName", object); }
  Object make(const std::string& className, const std::vector<Value>& inputs, int overload = 0) {
    return host.make(full(className), inputs, overload);
  }

  // Small elements most tests need.
  Object frame(const std::string& name, int id = -1, const std::string& units = "m") {
    return make("Frame", {text(name), integer(id), text(units)}, 1);
  }
  Object body(const std::string& name) {
    return make("Body", {text(name), num(1), text("kg"), Value::rows3x3({1, 0, 0, 0, 1, 0, 0, 0, 1}), text("kg*m^2"),
                         num(0.001), text("m^3"), num(0.06), text("m^2"), text(name + ".stl")});
  }
  Object subsystem(const std::string& name) { return make("Subsystem", {text(name)}); }
  Object model(const Object& top) {
    return make("VarnModel", {text("using"), text("from"), text("on"), text("by"), text("model"), obj(top)});
  }

  /// An empty object of each bound class, reached as Calvora code reaches one.
  Object emptyOf(const std::string& className) {
    Object b = body("B");
    Object top = subsystem("S");
    Object joint = out("Joint", "varnCreateSixDOFJoint", {obj(model(top)), obj(b), obj(body("C")),
                                                         Value::column(0, 0, 0), Value::column(0, 0, 0), text("m"),
                                                         text("")}).object;
    if (className == "VarnBase") return objectOf("VarnBase", "getParent", {obj(b)});
    if (className == "Frame") return objectOf("Body", "getCGFrame", {obj(b)});
    if (className == "BodyRef") return objectOf("Subsystem", "getRootBodyRef", {obj(top)});
    if (className == "FrameRef") return objectOf("Subsystem", "getPortAt", {obj(top), integer(0)});
    if (className == "Ground") return objectOf("Subsystem", "getGroundAt", {obj(top), integer(0)});
    if (className == "Joint") return objectOf("Subsystem", "getJointAt", {obj(top), integer(0)});
    if (className == "Primitive") return objectOf("Joint", "getPrimitiveAt", {obj(joint), integer(9)});
    if (className == "Subsystem") return objectOf("Subsystem", "dynamiccast", {obj(b)});
    if (className == "SubsystemRef") return objectOf("Subsystem", "getSubsystemRefAt", {obj(top), integer(0)});
    if (className == "VarnModel") return objectOf("VarnModel", "readFromXML", {text("/nonexistent/m.xml"), integer(0)});
    // Only a reference already built on an empty body answers one; a body object whose element was let go
    // stands in for it.
    *static_cast<boost::shared_ptr<modelcore::Body>*>(
        b.pointer()->getInstanceData(Ostrel::internal::makeInterned("tavimport.Body"))) = nullptr;
    return b;
  }

  /// Builds the reference class on an empty object of the referenced class, with the placement (overload 0,
  /// identity rotation and the given translation) and without it (overload 1): either way the reference itself
  /// is a named object, and its getter gives an empty object of the referenced class back.
  void expectReferenceOnEmptyGivesEmptyBack(const std::string& referenceClass, const std::string& targetClass,
                                            const std::string& getter, const Value& translation) {
    const std::vector<std::vector<Value>> overloads = {
        {text("R"), obj(emptyOf(targetClass)), Value::rows3x3({1, 0, 0, 0, 1, 0, 0, 0, 1}), translation},
        {text("R"), obj(emptyOf(targetClass))}};
    for (int overload = 0; overload < 2; ++overload) {
      SCOPED_TRACE(overload);
      CallResult made = call(referenceClass, referenceClass, overloads[overload], overload);
      ASSERT_FALSE(made.raised) << made.error;
      EXPECT_EQ(1, made.produced);
      Object ref = made.outputs.at(0).object;
      EXPECT_FALSE(isEmpty(ref));
      EXPECT_EQ("R", nameOf(ref));
      Object back = objectOf(referenceClass, getter, {obj(ref)});
      EXPECT_EQ(full(targetClass), back.className());
      EXPECT_TRUE(isEmpty(back));
    }
  }

  /// The model element behind an object, read as the payload holder of its own class.
  template <class Element>
  static boost::shared_ptr<Element> element(const Object& object) {
    const char* name = Ostrel::internal::makeInterned(object.className());
    return *static_cast<boost::shared_ptr<Element>*>(object.pointer()->getInstanceData(name));
  }

  calvora_testing::Host host;
};

}  // namespace bound
