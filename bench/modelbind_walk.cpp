// A model of N bodies (two frames each, hinged in chains with one primitive
// per joint, in nested subsystems of 100 bodies) read from its file and
// walked: through the host's bindings, and the same walk in modelcore alone.
// Both must grow linearly with N, at a constant cost per call.

#include <calvora_testing/host.hpp>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "modelbind/tavim.hpp"
#include "modelcore/varn.hpp"

namespace {

using calvora_testing::Host;
using calvora_testing::Object;
using calvora_testing::Value;
using namespace modelcore;

// Bodies are put in groups of this size. For 250 bodies there are groups at 0, 100 and 200, and
// the last group holds 50.
constexpr int bodiesPerGroup = 100;

boost::shared_ptr<Body> makeBody(const std::string& name) {
  const double inertia[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return boost::make_shared<Body>(name, 1.0, TAVIT_MASS_KG, inertia, TAVIT_INERTIA_KG_M2, 1.0, TAVIT_VOL_M3, 1.0,
                                  TAVIT_SAREA_M2, name + ".stl", nullptr);
}

/// The file of the model with that many bodies, written once per process.
const std::string& modelFile(int bodies) {
  // The map keeps one path per body count, so each model is built and written only once, however
  // often the benchmark function is entered. References into a std::map stay valid when later
  // sizes are inserted.
  static std::map<int, std::string> files;
  auto found = files.find(bodies);
  if (found != files.end()) return found->second;
  auto top = boost::make_shared<Subsystem>("Top");
  auto model = boost::make_shared<VarnModel>("bench", "bench", "today", "bench", "Walk", top);
  const double origin[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
  for (int first = 0; first < bodies; first += bodiesPerGroup) {
    auto group = boost::make_shared<Subsystem>("G" + std::to_string(first));
    auto groupRef = boost::make_shared<SubsystemRef>("GR" + std::to_string(first), group);
    groupRef->setParent(top);
    group->setParent(groupRef);
    top->addSubsystemRef(groupRef);
    boost::shared_ptr<Body> previous;
    // This is the index of the group's last body: with 250 bodies and first = 200 it is min(250,
    // 300) - 1 = 249.
    const int last = std::min(bodies, first + bodiesPerGroup) - 1;
    for (int i = first; i <= last; ++i) {
      auto body = makeBody("B" + std::to_string(i));
      auto ref = boost::make_shared<BodyRef>("R" + std::to_string(i), body);
      ref->setParent(group);
      body->setParent(ref);
      group->addBodyRef(ref);
      // Only the first and last body of a group get a frame. A group of one body (first == last)
      // gets a single frame.
      if (i == first || i == last)
        body->addLink(boost::make_shared<Frame>("", model->getNextFrameId(), TAVIT_LENGTH_M));
      // previous starts empty in each group, so joints link neighbours only inside a group: 100
      // bodies get 99 joints, and no joint crosses groups.
      if (previous) {
        auto joint = boost::make_shared<Joint>(model, previous, body, origin, origin, TAVIT_LENGTH_M, "");
        joint->addPrimitive(TAVIT_PRIM_REVOLUTE, axis, "WORLD");
        joint->setParent(group);
        group->addJoint(joint);
      }
      previous = body;
    }
  }
  // The process id keeps concurrent runs from sharing a file, and the body count gives each size
  // its own file.
  const std::string path = "/tmp/modelbind_walk_" + std::to_string(::getpid()) + "_" + std::to_string(bodies) + ".xml";
  model->writeToXML(path);
  // The cleanup object is initialised after files, so it is destroyed first, while the map still
  // exists; at exit it removes every file written.
  static struct Cleanup {
    ~Cleanup() {
      for (const auto& file : files) std::remove(file.second.c_str());
    }
  } cleanup;
  return files.emplace(bodies, path).first->second;
}

/// Walks one subsystem and everything below it through the host; returns what it visited.
long walkHost(Host& host, const Object& subsystem) {
  // The three helpers wrap host calls that take the object, plus an index for at, and return the
  // first output as an object (at, one) or as an integer (count).
  auto at = [&](const char* cls, const char* method, const Object& self, std::int64_t index) {
    return host.call(cls, method, 0, {Value::object(self), Value::integer(index)}).outputs[0].object;
  };
  auto count = [&](const char* cls, const char* method, const Object& self) {
    return host.call(cls, method, 0, {Value::object(self)}).outputs[0].integer;
  };
  auto one = [&](const char* cls, const char* method, const Object& self) {
    return host.call(cls, method, 0, {Value::object(self)}).outputs[0].object;
  };
  long visited = 0;
  const std::int64_t refs = count("tavimport.Subsystem", "getBodyRefCount", subsystem);
  for (std::int64_t r = 0; r < refs; ++r) {
    Object body = one("tavimport.BodyRef", "getBody", at("tavimport.Subsystem", "getBodyRefAt", subsystem, r));
    const std::int64_t links = count("tavimport.Body", "getLinkCount", body);
    for (std::int64_t l = 0; l < links; ++l) {
      Object link = at("tavimport.Body", "getLinkAt", body, l);
      // This adds how many outputs getPosition returned, not the position's values.
      visited += host.call("tavimport.Frame", "getPosition", 0, {Value::object(link)}).outputs.size();
    }
  }
  const std::int64_t joints = count("tavimport.Subsystem", "getJointCount", subsystem);
  for (std::int64_t j = 0; j < joints; ++j) {
    Object joint = at("tavimport.Subsystem", "getJointAt", subsystem, j);
    const std::int64_t primitives = count("tavimport.Joint", "getPrimitiveCount", joint);
    // exists() adds 1 for each primitive object that the host returns.
    for (std::int64_t p = 0; p < primitives; ++p) visited += at("tavimport.Joint", "getPrimitiveAt", joint, p).exists();
  }
  const std::int64_t nested = count("tavimport.Subsystem", "getSubsystemRefCount", subsystem);
  for (std::int64_t n = 0; n < nested; ++n)
    visited += walkHost(host, one("tavimport.SubsystemRef", "getSubsystem", at("tavimport.Subsystem", "getSubsystemRefAt", subsystem, n)));
  return visited;
}

// The walk goes in the same order as walkHost, but calls modelcore directly: it counts links whose
// position is non-null and primitives that are set, then descends into nested subsystems.
long walkModelcore(const boost::shared_ptr<Subsystem>& subsystem) {
  long visited = 0;
  for (size_t r = 0; r < subsystem->getBodyRefCount(); ++r) {
    boost::shared_ptr<Body> body = subsystem->getBodyRefAt(r)->getBody();
    for (size_t l = 0; l < body->getLinkCount(); ++l) visited += body->getLinkAt(l)->getPosition() != nullptr;
  }
  for (size_t j = 0; j < subsystem->getJointCount(); ++j) {
    boost::shared_ptr<Joint> joint = subsystem->getJointAt(j);
    for (size_t p = 0; p < joint->getPrimitiveCount(); ++p) visited += static_cast<bool>(joint->getPrimitiveAt(p));
  }
  for (size_t n = 0; n < subsystem->getSubsystemRefCount(); ++n)
    visited += walkModelcore(subsystem->getSubsystemRefAt(n)->getSubsystem());
  return visited;
}

// The file is written and the host is set up before the timed loop, so each iteration times only
// the read through the bindings and the walk.
void ReadAndWalkThroughBindings(benchmark::State& state) {
  const std::string& path = modelFile(static_cast<int>(state.range(0)));
  Host host;
  host.runEntryPoint(CalvoraInitialize_modelbind);
  host.definePackages();
  for (auto _ : state) {
    Object model = host.call("tavimport.VarnModel", "readFromXML", 0, {Value::text(path), Value::integer(0)}).outputs[0].object;
    Object top = host.call("tavimport.VarnModel", "getTopSubsystem", 0, {Value::object(model)}).outputs[0].object;
    benchmark::DoNotOptimize(walkHost(host, top));
  }
  // The body count is the N that the linear fit is made against.
  state.SetComplexityN(state.range(0));
}

void ReadAndWalkInModelcore(benchmark::State& state) {
  const std::string& path = modelFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TavitError error;
    // Each iteration reads the file anew, so the parse time is counted along with the walk.
    auto model = VarnModel::readFromXML(&error, path, MechanismSimplifier::NoSimplification);
    benchmark::DoNotOptimize(walkModelcore(model->getTopSubsystem()));
  }
  state.SetComplexityN(state.range(0));
}

// Both benchmarks use the same three sizes, 1000, 10000 and 100000, so their times can be compared
// directly.
BENCHMARK(ReadAndWalkThroughBindings)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ReadAndWalkInModelcore)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
