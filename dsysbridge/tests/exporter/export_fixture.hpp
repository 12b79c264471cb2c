#pragma once
// Runs exports against the simulated host and reads back what they wrote.

#include <gtest/gtest.h>

#include <dsysbridge/sw_export_assembly_xml.hpp>
#include <sldworks_testing/host.hpp>
#include <win32_testing/controls.hpp>

#include <cstdlib>
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

/// How one export ended and what it left on disk.
struct ExportOutcome {
  std::string report;
  /// The message text thrown, if any.
  std::string message;
  /// The failure text of a failed host call, if any.
  std::string failure;
  std::string xml;
};

/// A 90-degree turn about z, with exact values so placements compose exactly.
inline sldworks_testing::Transform QuarterTurnZ(double x, double y, double z) {
  sldworks_testing::Transform turn = sldworks_testing::Transform::translation(x, y, z);
  turn.data[0] = 0, turn.data[1] = 1, turn.data[3] = -1, turn.data[4] = 0;
  return turn;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

/// True when `text` ends with `tail`.
inline bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

/// Runs one export on the host's active document and reads the file it wrote.
inline ExportOutcome RunExport(sldworks_testing::Host& host, const std::string& xmlPath,
                               const std::function<void(SwExportAssemblyXML&)>& configure = {}) {
  ExportOutcome outcome;
  {
    SwExportAssemblyXML exporter(host.application(), xmlPath);
    if (configure) configure(exporter);
    try {
      outcome.report = exporter.Export();
    } catch (const std::string& message) {
      outcome.message = message;
    } catch (const HostCallFailure& failure) {
      outcome.failure = failure.text;
    }
  }
  outcome.xml = ReadFile(xmlPath);
  return outcome;
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    // A folder of its own, so runs of the same test at once never share files.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / ("dsysbridge_" + name + "_XXXXXX")).string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    directory = pattern + "/";
    xmlPath = directory + "gearbox.xml";
    setenv("USER", "tester", 1);
    std::tm local{};
    local.tm_year = 126, local.tm_mon = 2, local.tm_mday = 4;
    local.tm_hour = 5, local.tm_min = 6, local.tm_sec = 7;
    win32_testing::setLocalTime(local);
    host.setRevision("27.1.0");
  }
  void TearDown() override {
    win32_testing::clearLocalTime();
    std::filesystem::remove_all(directory);
  }

  /// Runs one export; `configure` may change the exporter's settings first.
  ExportOutcome Run(const std::function<void(SwExportAssemblyXML&)>& configure = {}) {
    return RunExport(host, xmlPath, configure);
  }

  sldworks_testing::Host host;
  std::string directory;
  std::string xmlPath;
};

/// Gearbox.SLDASM places Bracket.SLDPRT in "Default" and Shaft.SLDASM twice
/// (rigid and fixed; flexible and turned); Shaft holds Bracket in "Long"
/// three times: plain, hidden and fixed.
struct Gearbox {
  explicit Gearbox(sldworks_testing::Host& host)
      : bracket(host.part("/models/Bracket.SLDPRT")),
        shaft(host.assembly("/models/Shaft.SLDASM")),
        gearbox(host.assembly("/models/Gearbox.SLDASM")) {
    using sldworks_testing::Transform;
    bracket.lengthUnit(0).version(5);
    bracket.configuration("Default")
        .mass(0.5)
        .centerOfMass(0.125, 0, 0.25)
        .inertia({0.5, 0.125, 0, 0.125, 0.25, 0, 0, 0, 0.75})
        .appearance({1, 0.5, 0, 0.5, 1, 0.25, 0.5, 0.25, 0});
    bracket.configuration("Long").mass(0.75).centerOfMass(0, 0.5, 0).inertia({1, 0, 0, 0, 1, 0, 0, 0, 0.5});
    shaft.lengthUnit(2).version(7);
    auto& shaftDefault = shaft.configuration("Default");
    shaftDefault.add(bracket, "Long", "Bracket-1").transform(Transform::translation(0, 0, 0.5));
    shaftDefault.add(bracket, "Long", "Bracket-2").transform(Transform::translation(0.25, 0, 0)).visibility(0);
    shaftDefault.add(bracket, "Long", "Bracket-3").transform(Transform::translation(0, 0.25, 0)).fixedFlag(1);
    gearbox.lengthUnit(0).version(3);
    auto& top = gearbox.configuration("Default");
    top.add(bracket, "Default", "Bracket-1")
        .transform(Transform::translation(1, 0, 0))
        .appearance({0, 0, 1, 1, 1, 1, 0.25, 0, 1});
    top.add(shaft, "Default", "Shaft-1").transform(Transform::translation(0, 1, 0)).fixedFlag(1);
    top.add(shaft, "Default", "Shaft-2").transform(QuarterTurnZ(2, 0, 0)).solving(1);
    host.activate(gearbox);
  }
  sldworks_testing::Document& bracket;
  sldworks_testing::Document& shaft;
  sldworks_testing::Document& gearbox;
};

/// The Gearbox with a mate of every type code, an unknown one and one
/// without its second entity; the flexible Shaft's own mates; and coordinate
/// systems in every document, named with the prefix at the start, in the
/// middle and at the end, in other letter case, without it, and nested below
/// the mate group.
inline void AddMatesAndFrames(Gearbox& model) {
  using sldworks_testing::MateSide;
  using sldworks_testing::Transform;
  auto& gearbox = model.gearbox;
  gearbox.coordinateSystem("VARNLINK_Base", Transform::translation(0, 0, 1));
  gearbox.coordinateSystem("Top_VARNLINK_Mid", QuarterTurnZ(0, 0, 0));
  gearbox.feature("RefPlane", "VARNLINK_Plane");
  gearbox.coordinateSystem("Axis_VARNLINK_", Transform::translation(0.5, 0, 0));
  gearbox.coordinateSystem("varnlink_Lower", Transform::identity());
  gearbox.coordinateSystem("Origin", Transform::identity());

  gearbox.mate("Coincident1", 0, {"Bracket-1", 3, {1, 0, 0, 0, 0, 1}}, {"Shaft-1", 3, {0, 1, 0, 0, 0, 1}});
  gearbox.mate("Concentric1", 1, {"Bracket-1", 4, {1, 0.5, 0, 0, 0, 1}},
               {"Shaft-2/Bracket-1", 4, {2, 1, 0.5, 1, 0, 0}});
  gearbox.mateGroupFeature("CoordSys", "VARNLINK_Inner");
  gearbox.mate("Perpendicular1", 2, {"Bracket-1", 1, {1, 0, 0.25, 1, 0, 0}}, {"Shaft-1", 11, {0.5, 1, 0, 0, 1, 0}});
  gearbox.mate("Parallel1", 3, {"Bracket-1", 3, {1, 0, 0, 0, 1, 0}}, {"Shaft-1", 1, {0, 1.5, 0, 0, 1, 0}});
  gearbox.mate("Tangent1", 4, {"Bracket-1", 5, {1.25, 0, 0, 9, 9, 9, 0.25}}, {"Shaft-1", 3, {0, 1, 0.75, 0, 0, -1}});
  gearbox.mate("Hidden1", 0, {"Bracket-1", 3, {1, 0, 0, 0, 0, 1}}, {"Shaft-1", 3, {0, 1, 0, 0, 0, 1}})
      .suppressed(true);
  gearbox.mate("Distance1", 5, {"Bracket-1", 0, {1, 0, 0}}, {"Shaft-1", 7, {0, 1, 0, 0, 0, 1, 0.5, 0.25}});
  gearbox.mate("Angle1", 6, {"Bracket-1", 2, {1, 0, 0, 0, 0, 1, 0.125}}, {"Shaft-1", 3, {0, 1, 0, 1, 0, 0}});
  gearbox.mate("Gear1", 12, {"Bracket-1", 6, {}}, {"Shaft-1", 8, {0, 1, 0, 0, 0, 1}}).typeName("MateGear");
  gearbox.mate("Width1", 0).entity({"Bracket-1", 3, {1, 0, 0, 0, 0, 1}});

  model.shaft.coordinateSystem("VARNLINK_Shaft", Transform::translation(0, 0, 0.25));
  model.shaft.mate("ShaftCoincident", 0, {"Bracket-1", 3, {0, 0, 0.5, 0, 0, 1}},
                   {"Bracket-3", 3, {0, 0.25, 0, 0, 1, 0}});
  model.shaft.mate("ShaftLoose", 0, {"Bracket-1", 3, {0, 0, 0.5, 0, 0, 1}}, {"", 3, {0, 0, 0, 0, 0, 1}});

  model.bracket.coordinateSystem("VARNLINK_Hole", QuarterTurnZ(0.125, 0, 0));
}

/// Robot.SLDASM places Link.SLDPRT as Link-1 at (1, 0, 0), Link-2 at (0, 2, 0) and a suppressed Link-3.
struct Robot {
  explicit Robot(sldworks_testing::Host& host)
      : link(host.part("/models/Link.SLDPRT")), robot(host.assembly("/models/Robot.SLDASM")) {
    link.configuration("Default");
    auto& top = robot.configuration("Default");
    top.add(link, "Default", "Link-1").transform(sldworks_testing::Transform::translation(1, 0, 0));
    top.add(link, "Default", "Link-2").transform(sldworks_testing::Transform::translation(0, 2, 0));
    top.add(link, "Default", "Link-3").suppression(0);
    host.activate(robot);
  }
  sldworks_testing::Document& link;
  sldworks_testing::Document& robot;
};
