// Host steps that fail part-way through a call or a definition: nothing is
// written, nothing leaks, and every object made is freed exactly once.

#include <map>

#include "bound_host.hpp"
#include "modelcore/body.hpp"

namespace {

using namespace bound;
using calvora_testing::Fault;

/// Every object made was freed once and no object was freed that was not made.
void expectEachObjectFreedOnce(const std::vector<std::string>& journal) {
  std::map<std::string, int> made, freed;
  for (const std::string& entry : journal) {
    if (entry.rfind("make ", 0) == 0) ++made[entry.substr(5)];
    if (entry.rfind("free ", 0) == 0) ++freed[entry.substr(5)];
  }
  for (const auto& object : made) EXPECT_EQ(1, freed[object.first]) << object.first;
  for (const auto& object : freed) EXPECT_EQ(1, made[object.first]) << object.first;
  EXPECT_FALSE(made.empty());
}

class HostFailures : public BoundHost {
 protected:
  ~HostFailures() override {
    host.teardown();
    expectEachObjectFreedOnce(host.journal());
  }
};

TEST_F(HostFailures, AFailedHostStepWritesNoCellAndKeepsTheCount) {
  Object b = body("B");
  run("Body", "setCGFrame", {obj(b), obj(frame("CG"))});
  const struct {
    const char* label;
    Fault fault;
    int n;
    const char* className;
    const char* method;
    std::vector<Value> inputs;
  } cases[] = {
      {"text output array", Fault::Array, 1, "VarnBase", "getName", {obj(b)}},
      {"vector output array", Fault::Array, 1, "Body", "getColor", {obj(b)}},
      {"object output array", Fault::Array, 1, "Body", "getCGFrame", {obj(b)}},
      {"object output object", Fault::Object, 1, "Body", "getCGFrame", {obj(b)}},
      {"object output payload", Fault::InstanceData, 1, "Body", "getCGFrame", {obj(b)}},
      {"second of two outputs", Fault::Array, 2, "VarnModel", "readFromXML", {text("/nonexistent.xml"), integer(0)}},
      {"constructor payload", Fault::InstanceData, 1, "Frame", "Frame", {text("F"), integer(0), text("m")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<Value> inputs = c.inputs;
    host.failAt(c.fault, c.n);
    const int overload = std::string(c.method) == "Frame" ? 1 : 0;
    const CallResult result = host.call(std::string("tavimport.") + c.className, c.method, overload, inputs);
    host.clearFaults();
    EXPECT_TRUE(result.raised);
    EXPECT_TRUE(result.hostError) << result.error;
    EXPECT_EQ(-7, result.produced);
    // What the failed call made is gone with the call: inputs, staged outputs, the constructor's object array.
    EXPECT_EQ(0, host.live().arrays);
    if (std::string(c.method) != "Frame") {
      for (std::uint64_t cell : result.cells) EXPECT_EQ(calvora_testing::unwrittenCell, cell);
    }
  }
  EXPECT_EQ("CG", nameOf(objectOf("Body", "getCGFrame", {obj(b)})));
}

TEST_F(HostFailures, AConstructorWhosePayloadIsRefusedKeepsNoElement) {
  Object b = body("B");
  auto element = BoundHost::element<modelcore::Body>(b);
  const long owners = element.use_count();
  host.failAt(Fault::InstanceData, 1);
  const CallResult result = call("BodyRef", "BodyRef", {text("R"), obj(b)}, 1);
  host.clearFaults();
  EXPECT_TRUE(result.hostError);
  // The reference made for the refused object went with its holder, and with it its share of the body.
  EXPECT_EQ(owners, element.use_count());
}

TEST_F(HostFailures, EveryObjectIsFreedOnceWhetherDroppedHeldOrFailed) {
  Object kept = body("Kept");
  { Object dropped = frame("Dropped"); }
  for (int i = 0; i < 3; ++i) objectOf("Body", "getOriginFrame", {obj(kept)});
  host.failAt(Fault::InstanceData, 1);
  call("Frame", "Frame", {text("F"), integer(0), text("m")}, 1);
  host.clearFaults();
  const CallResult refused = call("Ground", "Ground", {text("G"), obj(objectOf("Body", "getCGFrame", {obj(kept)}))});
  EXPECT_TRUE(refused.hostError);
}

/// Definition steps that fail while the host defines the package.
class DefinitionFailures : public ::testing::TestWithParam<std::pair<Fault, int>> {};

TEST_P(DefinitionFailures, RaiseAndLeaveNothingBehind) {
  {
    calvora_testing::Host host;
    host.failAt(GetParam().first, GetParam().second);
    bool raised = false;
    try {
      host.runEntryPoint(CalvoraInitialize_modelbind);
      host.definePackages();
    } catch (const std::exception&) {
      raised = true;
    }
    EXPECT_TRUE(raised);
    host.teardown();
    const calvora_testing::LiveCounts live = host.live();
    EXPECT_EQ(0, live.infos);
    EXPECT_EQ(0, live.signatures);
    EXPECT_EQ(0, live.classes);
    EXPECT_EQ(0, live.packages);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, DefinitionFailures,
    ::testing::Values(std::make_pair(Fault::InfoAllocation, 1),    // the package info
                      std::make_pair(Fault::InfoAllocation, 4),    // the third class info
                      std::make_pair(Fault::InfoAllocation, 20),   // a method info
                      std::make_pair(Fault::AddClass, 1), std::make_pair(Fault::AddClass, 11),
                      std::make_pair(Fault::AddMethod, 1), std::make_pair(Fault::AddMethod, 113),
                      std::make_pair(Fault::Signature, 1), std::make_pair(Fault::Signature, 57)));

}  // namespace
