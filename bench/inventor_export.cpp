// A whole export of a simulated assembly of N instances (sub-assemblies
// holding repeated parts), N constraints and N/10 joints: the cost per
// instance must stay flat from 1,000 to 10,000 instances. The sets and maps of
// the walk compare host texts with the user's collation, so a collator made
// per comparison or a linear search would show here as growing cost.
#include <benchmark/benchmark.h>
#include <inventor/inventor_object_types.h>
#include <inventor_testing/assembly.hpp>
#include <win32_testing/controls.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "exportassemblyxml.h"
#include "inventor2varndefines.h"

namespace {

using inventor_testing::Assembly;
using inventor_testing::HostObject;
using inventor_testing::JointEnd;
using inventor_testing::Placement;

std::u16string text(const std::string& narrow) { return std::u16string(narrow.begin(), narrow.end()); }

/// Builds the assembly: N/10 sub-assembly occurrences of N/100 definitions, each holding nine part
/// occurrences of N/20 part definitions; constraints and joints between neighbouring parts.
void buildAssembly(Assembly& a, long instances) {
  inventor_testing::Model& model = a.model();
  HostObject& root = a.root(u"Big.iam", u"C:\\models\\Big.iam", u"big");
  std::vector<HostObject*> parts;
  for (long i = 0; i < std::max(1L, instances / 20); ++i) {
    const std::string name = "Part" + std::to_string(i);
    parts.push_back(&a.part(text(name + ".ipt"), text("C:\\models\\" + name + ".ipt"), text(name)));
  }
  std::vector<HostObject*> subAssemblies;
  for (long i = 0; i < std::max(1L, instances / 100); ++i) {
    const std::string name = "Sub" + std::to_string(i);
    subAssemblies.push_back(&a.subAssembly(text(name + ".iam"), text("C:\\models\\" + name + ".iam"), text(name)));
  }
  std::vector<HostObject*> placed;
  long made = 0;
  for (long s = 0; made < instances; ++s) {
    Placement holder;
    holder.flexible = s % 2 == 0;
    holder.transformation[3] = double(s);
    HostObject& sub = a.place(nullptr, *subAssemblies[std::size_t(s) % subAssemblies.size()],
                              text("Sub:" + std::to_string(s)), holder);
    ++made;
    for (int c = 0; c < 9 && made < instances; ++c, ++made) {
      Placement child;
      child.transformation[3] = double(s);
      child.transformation[7] = double(c);
      placed.push_back(&a.place(&sub, *parts[std::size_t(made) % parts.size()],
                                text("Part:" + std::to_string(made)), child));
    }
  }
  HostObject& top = a.definition(root);
  for (long i = 0; i < instances; ++i) {
    HostObject* one = placed[std::size_t(i) % placed.size()];
    HostObject* two = placed[std::size_t(i + 1) % placed.size()];
    const double x = double(i);
    a.constrain(top, inventor::objecttype::DistanceConstraint, text("Mate:" + std::to_string(i)), one,
                &model.face(inventor::surfacetype::Plane, &model.plane({x, 0, 0}, {0, 0, 1})), two,
                &model.face(inventor::surfacetype::Plane, &model.plane({x, 1, 0}, {0, 0, -1})));
  }
  for (long i = 0; i < instances / 10; ++i) {
    JointEnd base;
    base.occurrence = placed[std::size_t(i) % placed.size()];
    base.originGeometry = &model.workAxis(&model.line({0, 0, 0}, {0, 0, 1}));
    JointEnd follower = base;
    follower.occurrence = placed[std::size_t(i + 1) % placed.size()];
    a.join(top, 102402, text("Revolute:" + std::to_string(i)), base, follower, &a.parameter(0.0));
  }
}

void ExportOfAnAssembly(benchmark::State& state) {
  char folder[] = "/tmp/bench-inventor-export-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  std::filesystem::create_directories(std::string(folder) + "/C/out");
  win32_testing::setDriveRoot(folder);
  unsetenv("INVENTOR_DEBUG_FILE");
  CloseDebugLog();
  SetResourceModule(GetAddInModule());
  {
    inventor_testing::Host host;
    host.setJournaling(false);
    inventor_testing::Model model(host);
    Assembly assembly(model);
    buildAssembly(assembly, state.range(0));
    for (auto _ : state) {
      ExportAssemblyXML exporter(&host.application());
      exporter.SetOutputXmlPath(u"C:\\out\\Big.xml");
      try {
        exporter.Export();
      } catch (const CString&) {
      } catch (const std::string& failure) {
        state.SkipWithError(failure.c_str());
        break;
      }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
  }
  win32_testing::setDriveRoot("");
  std::filesystem::remove_all(folder);
}
BENCHMARK(ExportOfAnAssembly)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
