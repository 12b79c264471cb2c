// Host access of one export: the Application option, the active assembly,
// the output location, units and host matrices.

#include "export_fixture.hpp"

#include <set>

namespace {

using namespace export_testing;
using win32_testing::PathAccess;

using ExportBaseTest = ExportFixture;

// Each case sets the application's export switch, optionally makes the exporter's read of it fail,
// and then lets one exporter live and die in a block. The switch must read false during the export
// only when the read gave true. It must be back at its starting value afterwards. The journal must
// show the expected number of writes: "on" takes 2 (off, then restored), while "off" and "read
// fails" take none.
TEST_F(ExportBaseTest, OptionIsSwitchedOffOnlyWhenItReadTrueAndRestoredOnlyThen) {
  struct Case {
    const char* name;
    bool initial;
    bool readFails;
    bool duringExport;
    // Expected count of DISPATCH_PROPERTYPUT calls on the switch over the exporter's whole life,
    // construction and destruction together.
    std::size_t puts;
  };
  const Case cases[] = {
      {"on", true, false, false, 2},
      {"off", false, false, false, 0},
      {"read fails", true, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostObject& application = host_.application();
    // Clears any failure a case injected, so a fault set for one case does not carry into the next
    // case of the loop.
    application.clearFailures();
    application.property(dispid::Application_ExportSwitch, c.initial, true);
    // Makes the exporter's read of the switch fail. The switch then stays true through the export,
    // since the exporter never learned that it was on.
    if (c.readFails) application.fail(dispid::Application_ExportSwitch, E_FAIL, 1);
    // Only calls made from here on are counted at the loop below, so the property setup above does
    // not add to the count of writes.
    host_.clearJournal();
    {
      // Scoped so that the destructor, which restores the switch, has run before the check after
      // the block.
      ProbeExport exporter(&application);
      // This reads the simulated value directly rather than through a dispatch call, so the check
      // does not add a journal entry.
      EXPECT_EQ(c.duringExport, application.value(dispid::Application_ExportSwitch).boolVal == VARIANT_TRUE);
      // The option comes back also when the export ends by a throw.
      EXPECT_NE(u"", thrownText([&] { exporter.InitFromActiveDocument(); }));
    }
    // Holds for all three cases, including "read fails", where nothing was written and the value
    // never moved.
    EXPECT_EQ(c.initial, application.value(dispid::Application_ExportSwitch).boolVal == VARIANT_TRUE);
    std::size_t puts = 0;
    for (const auto& call : host_.journal()) {
      // The bool adds 1 for each write to the switch; reads of it are not counted. For "on" this
      // gives 1 from the constructor plus 1 from the destructor.
      puts += call.id == dispid::Application_ExportSwitch && call.flags == DISPATCH_PROPERTYPUT;
    }
    EXPECT_EQ(c.puts, puts);
  }
}

// Every way of lacking an active assembly makes InitFromActiveDocument throw the same message and
// leaves assemblyDocument null. A failed read of the active document instead throws a failure text
// naming that call.
TEST_F(ExportBaseTest, OnlyAnActiveAssemblyCanBeExported) {
  const std::u16string notAnAssembly = u"message:Current model must be an assembly to run this command.";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::u16string thrown;
  };
  const Case cases[] = {
      {"no document", [&] { host_.setActiveDocument(nullptr); }, notAnAssembly},
      {"part", [&] { host_.setActiveDocument(&model_.partDocument(u"Bolt.ipt", u"C:\\models\\Bolt.ipt")); },
       notAnAssembly},
      {"drawing", [&] { host_.setActiveDocument(&host_.makeObject("DrawingDocument")); }, notAnAssembly},
      {"refused", [&] {
         // The document is built as an assembly but refuses the AssemblyDocument interface query,
         // so the exporter handles it like a part or a drawing.
         HostObject& assembly = model_.activeAssembly(u"Car.iam", u"C:\\models\\Car.iam");
         assembly.refuse(inventor::IID_AssemblyDocument);
       }, notAnAssembly},
      {"read fails", [&] { host_.application().fail(dispid::Application_ActiveDocument, E_FAIL, 1); },
       u"failure:  get_ActiveDocument failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All arrangements act on the same host in table order, so each case replaces or breaks
    // whatever the previous case left active.
    c.arrange();
    ProbeExport exporter(&host_.application());
    EXPECT_EQ(c.thrown, thrownText([&] { exporter.InitFromActiveDocument(); }));
    // After any of these throws, no document pointer is kept.
    EXPECT_EQ(nullptr, exporter.assemblyDocument.p);
  }
  // Only the failed call wrote a log line.
  const std::vector<LogLine> lines = logLines();
  // Across the whole loop one line is logged: the four "not an assembly" cases throw without
  // logging, and only the failed read logs.
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("adskbridge/cli_addin/exportbase", lines[0].source);
  // The logged message is the thrown failure text without its "failure:" prefix, two leading
  // spaces included.
  EXPECT_EQ("  get_ActiveDocument failed.", lines[0].message);
}

// A successful init holds the assembly itself, its key manager, the application's transient
// geometry and the host's major version. The second half shows that the last three reads are
// optional.
TEST_F(ExportBaseTest, InitHoldsTheAssemblyAndWhatIsReadThroughIt) {
  HostObject& assembly = model_.activeAssembly(u"Car.iam", u"C:\\models\\Car.iam");
  {
    ProbeExport exporter(&host_.application());
    exporter.InitFromActiveDocument();
    EXPECT_EQ(static_cast<IDispatch*>(&assembly), exporter.assemblyDocument.p);
    EXPECT_EQ(static_cast<IDispatch*>(&model_.keyManager(assembly)), exporter.keyManager.p);
    EXPECT_EQ(static_cast<IDispatch*>(&model_.transientGeometry()), exporter.transientGeometry.p);
    // Read from the simulated application's software version.
    EXPECT_EQ(25, exporter.hostMajorVersion);
  }
  // Reads that fail here leave the export to go on without them.
  host_.application().fail(dispid::Application_SoftwareVersion, E_FAIL);
  host_.application().fail(dispid::Application_TransientGeometry, E_FAIL);
  assembly.fail(dispid::Document_KeyManager, E_FAIL);
  ProbeExport exporter(&host_.application());
  exporter.InitFromActiveDocument();
  // With the version read failed, the major version is left at 0 rather than throwing.
  EXPECT_EQ(0, exporter.hostMajorVersion);
  EXPECT_EQ(nullptr, exporter.keyManager.p);
  EXPECT_EQ(nullptr, exporter.transientGeometry.p);
  // The output path still comes from the document's full file name. As the literal shows, the
  // stored path holds each separator of that name doubled.
  EXPECT_EQ("C:\\\\models\\\\Car.xml", exporter.xmlPath);
}

// The output folder and XML path come from the setters when called, or else from the active
// document's full file name. The folder must exist and be writable, or the thrown message names
// it.
TEST_F(ExportBaseTest, OutputLocationFromTheCallerOrTheDocument) {
  enum class Set { Nothing, Folder, XmlPath };
  struct Case {
    const char* name;
    const char16_t* displayName;
    const char16_t* fullFileName;
    Set set;
    const char16_t* given;
    const char* access;  // folder made missing or read-only, or null
    PathAccess made;
    // Text of what was thrown, or empty when nothing was.
    std::u16string thrown;
    // Expected field values; both are empty in every case that throws.
    const char* outputDirectory;
    const char* xmlPath;
  };
  // Worked cases. A display name without an extension still gives Wheel.xml, and the upper-case
  // ".IAM" is not stripped, giving Gear.IAM.xml. A folder given without a trailing separator is
  // kept as "C:\out" and joined to Car.xml with one inserted. A given XML path yields its folder
  // with a trailing separator. Document-derived paths carry doubled separators.
  const Case cases[] = {
      {"document's folder", u"Wheel.iam", u"C:\\models\\Wheel.iam", Set::Nothing, nullptr, nullptr,
       PathAccess::AsOnDisk, u"", "C:\\\\models\\", "C:\\\\models\\\\Wheel.xml"},
      {"extension hidden", u"Wheel", u"C:\\models\\Wheel.iam", Set::Nothing, nullptr, nullptr, PathAccess::AsOnDisk,
       u"", "C:\\\\models\\", "C:\\\\models\\\\Wheel.xml"},
      {"upper-case extension", u"Gear.IAM", u"C:\\models\\Gear.IAM", Set::Nothing, nullptr, nullptr,
       PathAccess::AsOnDisk, u"", "C:\\\\models\\", "C:\\\\models\\\\Gear.IAM.xml"},
      {"folder only", u"Car.iam", u"C:\\models\\Car.iam", Set::Folder, u"C:\\out", nullptr, PathAccess::AsOnDisk,
       u"", "C:\\out", "C:\\out\\Car.xml"},
      {"xml path", u"Car.iam", u"C:\\models\\Car.iam", Set::XmlPath, u"C:\\out\\robot.xml", nullptr,
       PathAccess::AsOnDisk, u"", "C:\\out\\", "C:\\out\\robot.xml"},
      {"missing folder", u"Car.iam", u"C:\\models\\Car.iam", Set::Folder, u"C:\\gone", "C:\\gone",
       PathAccess::Missing,
       u"message:Directory C:\\gone does not exist.\n Specify an existing directory that has write permission.",
       "", ""},
      {"read-only folder", u"Car.iam", u"C:\\models\\Car.iam", Set::XmlPath, u"C:\\out\\robot.xml", "C:\\out",
       PathAccess::ReadOnly,
       u"message:There is no write access to the directory C:\\out\\.\n Select a directory with write access in "
       u"which to save the Fyrnis Link files.",
       "", ""},
      {"document's folder missing", u"Car.iam", u"C:\\models\\Car.iam", Set::Nothing, nullptr, "C:\\models",
       PathAccess::Missing,
       u"message:Directory C:\\\\models\\ does not exist.\n Specify an existing directory that has write "
       u"permission.",
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case's missing or read-only folder before this case sets its own.
    win32_testing::resetFaults();
    // Only the one folder named by the case is affected; every other path stays as on disk.
    if (c.access) win32_testing::setPathAccess(c.access, c.made);
    // Each case makes a new active assembly with its own names, replacing the previous case's.
    model_.activeAssembly(c.displayName, c.fullFileName);
    ProbeExport exporter(&host_.application());
    // A throw from either setter or from the init is caught and turned into text, so the field
    // checks below run in every case.
    const std::u16string thrown = thrownText([&] {
      if (c.set == Set::Folder) exporter.SetOutputDirectory(c.given);
      if (c.set == Set::XmlPath) exporter.SetOutputXmlPath(c.given);
      exporter.InitFromActiveDocument();
    });
    EXPECT_EQ(c.thrown, thrown);
    EXPECT_EQ(c.outputDirectory, exporter.outputDirectory);
    EXPECT_EQ(c.xmlPath, exporter.xmlPath);
    // GetOutputXmlPath is compared only when the export got through init, where it must agree with
    // xmlPath.
    if (thrown.empty()) {
      EXPECT_EQ(c.xmlPath, exporter.GetOutputXmlPath());
    }
  }
}

TEST_F(ExportBaseTest, EmptyLocationsChangeNothingAndLongPathsAreKeptWhole) {
  ProbeExport exporter(&host_.application());
  // Empty inputs leave both fields as they were, here still empty from construction.
  exporter.SetOutputDirectory(u"");
  exporter.SetOutputXmlPath(u"");
  EXPECT_EQ("", exporter.outputDirectory);
  EXPECT_EQ("", exporter.xmlPath);

  // Far longer than the C run time's fixed path buffers.
  std::string folder = "C:\\out";
  // Forty "\levelN" parts add 70 characters for levels 0 to 9 and 240 for levels 10 to 39. With
  // "C:\out" that gives a 316-character folder, past the 260 of the C run time's path buffers.
  for (int i = 0; i < 40; ++i) folder += "\\level" + std::to_string(i);
  // Creates the folder where onDisk maps it, so the folder exists when the setter uses it.
  std::filesystem::create_directories(onDisk(folder));
  const std::string path = folder + "\\robot.xml";
  exporter.SetOutputXmlPath(CString(path.c_str()));
  // The folder is taken from the whole path, with its trailing separator, and nothing is cut.
  EXPECT_EQ(folder + "\\", exporter.outputDirectory);
  EXPECT_EQ(path, exporter.xmlPath);
}

// SetUnits stores the mass code as given and keeps most length codes. It maps Micron to
// Millimeter, and Yard and Mile to Centimeter. SetTolerances stores its three values unchanged.
TEST_F(ExportBaseTest, UnitsKeepTheRootAssemblysCodesWithThreeRemapped) {
  struct Case {
    int length;
    int kept;
  };
  namespace units = inventor::units;
  const Case cases[] = {
      {units::Centimeter, units::Centimeter}, {units::Millimeter, units::Millimeter},
      {units::Meter, units::Meter},           {units::Micron, units::Millimeter},
      {units::Inch, units::Inch},             {units::Foot, units::Foot},
      {units::Yard, units::Centimeter},       {units::Mile, units::Centimeter},
  };
  ProbeExport exporter(&host_.application());
  for (const Case& c : cases) {
    // One exporter is reused: each call overwrites both units, so no case depends on the one
    // before.
    exporter.SetUnits(units::Slug, c.length);
    EXPECT_EQ(c.kept, exporter.lengthUnit) << c.length;
    EXPECT_EQ(units::Slug, exporter.massUnit);
  }
  // Compared with exact equality, so the values must be stored without any conversion.
  exporter.SetTolerances(1e-3, 2e-3, 3e-9);
  EXPECT_EQ(1e-3, exporter.linearTolerance);
  EXPECT_EQ(2e-3, exporter.angularTolerance);
  EXPECT_EQ(3e-9, exporter.relativeTolerance);
}

// With no matrix, the result is the identity rotation and zero translation. With a matrix, the 16
// cells are read row by row.
TEST_F(ExportBaseTest, TransformReadsTheMatrixRowByRow) {
  ProbeExport exporter(&host_.application());
  double rotation[9];
  double translation[3];
  exporter.GetTransform(nullptr, rotation, translation);
  EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}), std::vector<double>(rotation, rotation + 9));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), std::vector<double>(translation, translation + 3));

  // Rows of the 4x4 matrix: 1-4, 5-8, 9-12 and 13-16.
  const Cells cells = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // Scales only the translation, as the expected values below show.
  exporter.lengthFactor = 10.0;
  exporter.GetTransform(&model_.matrix(cells), rotation, translation);
  // The rotation is the first three cells of each of the first three rows; cells 4, 8 and 12 are
  // skipped.
  EXPECT_EQ((std::vector<double>{1, 2, 3, 5, 6, 7, 9, 10, 11}), std::vector<double>(rotation, rotation + 9));
  // The translation is the fourth column, 4, 8 and 12, times the length factor 10. The bottom row
  // 13-16 is not read.
  EXPECT_EQ((std::vector<double>{40, 80, 120}), std::vector<double>(translation, translation + 3));
}

// A failed GetMatrixData call, a missing array, a one-cell array and an array of bytes all end
// GetTransform with the same failure text. Each one logs a single line.
TEST_F(ExportBaseTest, TransformWithoutSixteenCellsFails) {
  struct Case {
    const char* name;
    inventor_testing::MatrixData data;
    bool callFails;
  };
  const Case cases[] = {
      {"call fails", inventor_testing::MatrixData::Full, true},
      {"no array", inventor_testing::MatrixData::NoArray, false},
      {"one cell", inventor_testing::MatrixData::ShortArray, false},
      {"bytes", inventor_testing::MatrixData::Bytes, false},
  };
  ProbeExport exporter(&host_.application());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh matrix whose data takes the case's form; only the first case also
    // makes the call itself fail.
    HostObject& matrix = model_.matrix(inventor_testing::identityCells(), c.data);
    if (c.callFails) matrix.fail(dispid::Matrix_GetMatrixData, E_FAIL);
    double rotation[9];
    double translation[3];
    EXPECT_EQ(u"failure:  GetMatrixData failed.",
              thrownText([&] { exporter.GetTransform(&matrix, rotation, translation); }));
  }
  // One identical log message for each of the four cases.
  EXPECT_EQ(std::vector<std::string>(4, "  GetMatrixData failed."), logMessages());
}

TEST(HostTextLess, OrdersHostTextsAsTheUsersLocaleDoesCaseSensitively) {
  std::set<CComBSTR, HostTextLess> keys;
  for (const char16_t* text : {u"Base_1", u"arm_2", u"base_1", u"Base_1", u"\u00e9tage_1", u"zed_1"}) keys.insert(text);
  std::vector<std::u16string> ordered;
  for (const CComBSTR& key : keys) ordered.emplace_back(key.m_str);
  EXPECT_EQ((std::vector<std::u16string>{u"arm_2", u"base_1", u"Base_1", u"\u00e9tage_1", u"zed_1"}), ordered);
}

// A default DoubleSafeArray already holds one element, and a seeded one copies its values into a
// writable array. Reset and destruction each free the array they own. When creation fails,
// indexing yields null instead of throwing.
TEST(DoubleSafeArray, CreatesFromSeedLocksOnceAndDestroysWhatItOwns) {
  const long before = win32_testing::liveSafeArrayCount();
  {
    DoubleSafeArray empty;
    ASSERT_NE(nullptr, empty[0]);
    EXPECT_EQ(1, empty.Count());
    DoubleSafeArray seeded({1.5, 2.5, 3.5});
    EXPECT_EQ(2.5, *seeded[1]);
    *seeded[2] = 7.0;
    EXPECT_EQ(7.0, *seeded[2]);
    EXPECT_EQ(3, seeded.Count());
    // Two live arrays: the one-element default and the three-element seeded one.
    EXPECT_EQ(before + 2, win32_testing::liveSafeArrayCount());
    seeded.Reset();
    EXPECT_FALSE(seeded.HasArray());
    // Reset freed only the seeded array; the empty one is freed when the block ends.
    EXPECT_EQ(before + 1, win32_testing::liveSafeArrayCount());
  }
  EXPECT_EQ(before, win32_testing::liveSafeArrayCount());

  win32_testing::injectFailure("SafeArrayCreate", E_OUTOFMEMORY);
  DoubleSafeArray failing({1.0});
  // After the injected SafeArrayCreate failure, there is no element to point to.
  EXPECT_EQ(nullptr, failing[0]);
  // Clears the injected failure so that later array creations in other tests succeed.
  win32_testing::resetFaults();
}

}  // namespace
