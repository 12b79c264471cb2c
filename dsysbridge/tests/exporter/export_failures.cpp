// Every checked host call of an export fails in turn: the export ends with
// exactly its text, the file ends where it stopped, and the host gets back
// its preferences, configurations, active document and references.

#include "exporter/export_fixture.hpp"

namespace {

using sldworks_testing::Fault;

// One injected fault and what it must produce: `method` and `fault` go to Host::inject, `text` is
// the exact text expected back, and `tail` is what the XML file must end with once the export
// stops.
struct FailureCase {
  const char* method;
  Fault fault;
  /// The thrown text; a message text when `isMessage`, a host-call failure text otherwise.
  const char* text;
  // Chooses whether `text` must arrive as ExportOutcome::message or as ExportOutcome::failure; the
  // other one must then be empty.
  bool isMessage;
  /// How the XML file ends.
  const char* tail;
};

// Tail for failures before `<InstanceTree>`: the root assembly's file element is the last line
// written.
const char* const afterGearboxFile = "<AssemblyFile name=\"Gearbox.SLDASM\" type=\"SolidWorks Assembly\"/>\n";
// Tail for a failed mass-property call: the part's file element is written but `<MassProperties>`
// is not yet opened.
const char* const afterBracketFile = "<PartFile name=\"Bracket.SLDPRT\" type=\"SolidWorks Part\"/>\n";
// Opening of Shaft-1's first child, Bracket-1 in "Long"; failures while placing that child leave
// this as the last line.
const char* const nestedBracketStart = "<Instance name=\"Bracket-1\" uid=\"Bracket-1\" entityUid=\"Bracket*:*Long\">\n";
// When a message text is thrown, the open Part, Parts and root elements are closed after the
// part's file element, unlike a host-call failure, which leaves the file where it stopped.
const char* const closedFromBracketFile =
    "<PartFile name=\"Bracket.SLDPRT\" type=\"SolidWorks Part\"/>\n</Part>\n</Parts>\n</FyrnisImportXML>\n";

// Rows run in the order the export reaches them: root setup, instance tree, sub-assemblies, parts,
// mass properties. Each tail shows how far it got; the ShowConfiguration2 row ends at `</Part>`,
// so the first show of Bracket comes only after one part configuration was written in full.
const FailureCase failureCases[] = {
    {"IGetActiveConfiguration", {Fault::Failure, E_FAIL, "/models/Gearbox.SLDASM", 0},
     "  IGetActiveConfiguration failed", false, afterGearboxFile},
    {"IGetActiveConfiguration", {Fault::NullResult, S_OK, "/models/Gearbox.SLDASM", 0},
     "  IGetActiveConfiguration failed", false, afterGearboxFile},
    {"GetRootComponent", {Fault::NullResult, S_OK, "Default", 1}, "  IGetActiveConfiguration failed", false,
     afterGearboxFile},
    {"ResolveAllLightWeightComponents", {Fault::Failure, E_FAIL, "", 0}, "  ResolveAllLightWeightComponents failed",
     false, afterGearboxFile},
    {"IGetChildrenCount", {Fault::Failure, E_FAIL, "<root>", 1}, "  IGetChildrenCount failed", false,
     "<InstanceTree>\n"},
    {"IGetChildren", {Fault::Failure, E_FAIL, "<root>", 1}, "  IGetChildren failed", false, "<InstanceTree>\n"},
    {"IGetModelDoc", {Fault::Failure, E_FAIL, "Bracket-1", 0}, "  IGetModelDoc failed", false, "<InstanceTree>\n"},
    {"IGetModelDoc", {Fault::NullResult, S_OK, "Bracket-1", 0}, "  IGetModelDoc failed", false, "<InstanceTree>\n"},
    {"get_Transform2", {Fault::Failure, E_FAIL, "Bracket-1", 0}, "  get_Transform2 failed", false,
     "<Instance name=\"Bracket-1\" uid=\"Bracket-1\" entityUid=\"Bracket*:*Default\">\n"},
    {"get_Transform2", {Fault::NullResult, S_OK, "Shaft-1", 2}, "  get_Transform2 failed", false, nestedBracketStart},
    {"IInverse", {Fault::Failure, E_FAIL, "", 1}, "  IInverse failed", false, nestedBracketStart},
    {"IInverse", {Fault::NullResult, S_OK, "", 1}, "  IInverse failed", false, nestedBracketStart},
    {"IMultiply", {Fault::Failure, E_FAIL, "", 1}, "  IMultiply failed", false, nestedBracketStart},
    {"IGetChildrenCount", {Fault::Failure, E_FAIL, "Shaft-1", 0}, "  IGetChildrenCount failed", false,
     "</Transform>\n"},
    // The sub-assembly's own document is asked for the configuration it shows.
    {"IGetActiveConfiguration", {Fault::Failure, E_FAIL, "/models/Shaft.SLDASM", 1},
     "  IGetActiveConfiguration failed", false, "</Transform>\n"},
    {"IGetModelDoc", {Fault::Failure, E_FAIL, "Shaft-1", 3}, "  IGetModelDoc failed", false, "<Assemblies>\n"},
    {"IGetActiveConfiguration", {Fault::Failure, E_FAIL, "/models/Bracket.SLDPRT", 1},
     "  IGetActiveConfiguration failed", false, "<Parts>\n"},
    {"ShowConfiguration2", {Fault::Failure, E_FAIL, "/models/Bracket.SLDPRT", 0}, "  ShowConfiguration2 failed",
     false, "</Part>\n"},
    {"get_Extension", {Fault::Failure, E_FAIL, "", 0}, "  get_Extension failed", false, afterBracketFile},
    {"get_Extension", {Fault::NullResult, S_OK, "", 0}, "  get_Extension failed", false, afterBracketFile},
    {"CreateMassProperty", {Fault::Failure, E_FAIL, "", 0}, "  CreateMassProperty failed", false, afterBracketFile},
    {"CreateMassProperty", {Fault::NullResult, S_OK, "", 0}, "  CreateMassProperty failed", false,
     afterBracketFile},
    {"get_Mass", {Fault::Failure, E_FAIL, "", 0}, "  get_Mass failed", false, afterBracketFile},
    {"IGetCenterOfMass", {Fault::Failure, E_FAIL, "", 0}, "  IGetCenterOfMass failed", false, afterBracketFile},
    {"GetMomentOfInertia", {Fault::Failure, E_FAIL, "", 0}, "  GetMomentOfInertia failed", false,
     afterBracketFile},
    // A result that is not nine doubles is a message text: the open elements are closed.
    {"GetMomentOfInertia", {Fault::MistypedArray, S_OK, "", 0}, "  GetMomentOfInertia failed", true,
     closedFromBracketFile},
    {"GetMomentOfInertia", {Fault::ShortArray, S_OK, "", 0}, "  GetMomentOfInertia failed", true,
     closedFromBracketFile},
    {"GetMomentOfInertia", {Fault::NullResult, S_OK, "", 0}, "  GetMomentOfInertia failed", true,
     closedFromBracketFile},
};

TEST_F(ExportTest, EachCheckedHostCallFailureEndsTheExportWithItsText) {
  // Each user value is the opposite of what the exporter sets during an export (71 and 72 to -1,
  // the rest to 0, as the toggle test records), so a toggle left unrestored fails the check below.
  const LONG toggleIds[] = {71, 72, 69, 70, 191, 73};
  const VARIANT_BOOL userToggles[] = {VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE,
                                      VARIANT_TRUE};
  for (const FailureCase& row : failureCases) {
    SCOPED_TRACE(std::string(row.method) + " on '" + row.fault.object + "', kind " +
                 std::to_string(int(row.fault.kind)) + ", call " + std::to_string(row.fault.nthCall));
    // A fresh host per row rather than the fixture's, so one row's injected fault, call counts and
    // references never reach the next; its revision is set the way SetUp sets the fixture's host.
    sldworks_testing::Host sim;
    sim.setRevision("27.1.0");
    Gearbox model(sim);
    for (int i = 0; i < 6; ++i) sim.setToggle(toggleIds[i], userToggles[i]);
    // The fault is armed only once the model and the toggles are in place.
    sim.inject(row.method, row.fault);

    const ExportOutcome outcome = RunExport(sim, xmlPath);
    // Exactly one of the two texts may be non-empty, and `isMessage` picks which.
    EXPECT_EQ(row.isMessage ? row.text : "", outcome.message);
    EXPECT_EQ(row.isMessage ? "" : row.text, outcome.failure);
    // The whole file is printed when the tail does not match.
    EXPECT_TRUE(EndsWith(outcome.xml, row.tail)) << outcome.xml;

    // However far the export got, every toggle must be back at its user value.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(userToggles[i], sim.toggle(toggleIds[i])) << toggleIds[i];
    EXPECT_EQ("/models/Gearbox.SLDASM", sim.activeDocumentPath());
    // Both documents show "Default" again, even when the failure came while Bracket was switched
    // to "Long".
    EXPECT_EQ("Default", sim.shownConfiguration(model.bracket));
    EXPECT_EQ("Default", sim.shownConfiguration(model.shaft));
    // The part document must not be left visible after the export.
    EXPECT_FALSE(sim.isVisible(model.bracket));
    // No host reference is left held or released too often, and the win32_testing string count is
    // back to zero.
    EXPECT_EQ(0, sim.outstandingReferences());
    EXPECT_EQ(0, sim.overReleases());
    EXPECT_EQ(0, win32_testing::liveStringCount());
  }
}

}  // namespace
