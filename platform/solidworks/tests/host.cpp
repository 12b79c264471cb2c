/*
 * Exercises the simulated host through its COM interfaces, using a fixture built with the host's
 * builder: a gearbox assembly holding a shaft sub-assembly that holds a bracket part. Tests reach
 * components from the active document's root component and compare the host's transforms with ones
 * composed by the Transform helper. They read back what the builder recorded, such as features,
 * mates, coordinate systems, configurations and saves, and inject failures into a chosen call on a
 * chosen object. Each test releases every interface it took, then checks that the host counts no
 * outstanding references and, where checked, no over-releases.
 */
#include <gtest/gtest.h>

#include <sldworks_testing/host.hpp>
#include <win32_testing/controls.hpp>

#include <atlbase.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using sldworks_testing::Fault;
using sldworks_testing::Host;
using sldworks_testing::Transform;

namespace {

// Copies the transform's sixteen values out through the interface and fails the test if the call
// does not succeed.
std::array<double, 16> data(IMathTransform* transform) {
  std::array<double, 16> values{};
  EXPECT_EQ(S_OK, transform->IGetArrayData(values.data()));
  return values;
}

// Only the first 13 of the sixteen values are compared, each within 1e-12, and the failing index
// is reported.
void expectNear(const Transform& expected, const std::array<double, 16>& actual) {
  for (int i = 0; i < 13; ++i) EXPECT_NEAR(expected.data[i], actual[i], 1e-12) << "value " << i;
}

// The returned BSTR belongs to the caller, so it is freed after conversion to UTF-8.
std::string name(IComponent2* component) {
  BSTR text = nullptr;
  EXPECT_EQ(S_OK, component->get_Name2(&text));
  std::string result = win32_testing::toUtf8(text);
  SysFreeString(text);
  return result;
}

/// Gearbox holds Shaft, which holds Bracket one unit along x, fixed in Shaft.
struct Nested {
  // Declared first so it is constructed before the document references below, which the builder
  // hands out from it.
  Host host;
  sldworks_testing::Document& bracket = host.part("/parts/Bracket.SLDPRT");
  sldworks_testing::Document& shaft = host.assembly("/parts/Shaft.SLDASM");
  sldworks_testing::Document& gearbox = host.assembly("/parts/Gearbox.SLDASM");
  // The shaft is turned half a radian about z, then moved 2 along y; the bracket's world placement
  // is its own translation followed by this.
  Transform shaftPlacement = Transform::rotationZ(0.5).then(Transform::translation(0, 2, 0));
  Nested() {
    bracket.configuration("Default");
    // The bracket is fixed only inside the shaft document; tests check it reports not fixed when
    // reached from the gearbox.
    shaft.configuration("Default").add(bracket, "Default", "Bracket-1").transform(Transform::translation(1, 0, 0)).fixedFlag(1);
    gearbox.configuration("Default").add(shaft, "Default", "Shaft-1").transform(shaftPlacement);
    // Activation makes the gearbox the document that ActiveDoc returns.
    host.activate(gearbox);
  }
  // Goes from the document's active configuration to its root component, releasing the
  // intermediate objects; the caller owns and must release the returned component.
  IComponent2* root(IModelDoc2* document) {
    IConfiguration* configuration = nullptr;
    EXPECT_EQ(S_OK, document->IGetActiveConfiguration(&configuration));
    IUnknown* unknown = nullptr;
    EXPECT_EQ(S_OK, configuration->GetRootComponent(&unknown));
    IComponent2* component = nullptr;
    EXPECT_EQ(S_OK, unknown->QueryInterface(IID_IComponent2, reinterpret_cast<void**>(&component)));
    unknown->Release();
    configuration->Release();
    return component;
  }
  // Fails the test unless the parent has exactly one child, and returns that child with a
  // reference the caller must release.
  IComponent2* onlyChild(IComponent2* parent) {
    LONG count = 0;
    EXPECT_EQ(S_OK, parent->IGetChildrenCount(&count));
    EXPECT_EQ(1, count);
    IComponent2* child = nullptr;
    EXPECT_EQ(S_OK, parent->IGetChildren(&child));
    return child;
  }
};

TEST(SimulatedHost, TransformsComposeAndInvert) {
  const Transform a = Transform::rotationZ(0.3).then(Transform::translation(1, 2, 3));
  const Transform b = Transform::rotationX(-1.1).then(Transform::translation(-4, 0, 5));
  // Composing with b and then with b's inverse undoes b, so the result must match a in its first
  // 12 values.
  const Transform roundTrip = a.then(b).then(b.inverse());
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(a.data[i], roundTrip.data[i], 1e-12);
  // A point on the x axis turned a quarter about z lands on the y axis.
  const Transform quarter = Transform::rotationZ(std::acos(0.0));
  const double x = 1, y = 0;
  EXPECT_NEAR(0.0, x * quarter.data[0] + y * quarter.data[3], 1e-12);
  EXPECT_NEAR(1.0, x * quarter.data[1] + y * quarter.data[4], 1e-12);
}

TEST(SimulatedHost, NestedComponentsSeenFromTheTopAndFromTheirOwnDocument) {
  Nested fixture;
  IModelDoc2* active = nullptr;
  ASSERT_EQ(S_OK, fixture.host.application()->get_ActiveDoc(&active));
  IComponent2* top = fixture.root(active);
  IComponent2* shaft = fixture.onlyChild(top);
  IComponent2* bracket = fixture.onlyChild(shaft);
  // Reached from the top assembly, a name carries its parent's name as a prefix, separated by a
  // slash.
  EXPECT_EQ("Shaft-1/Bracket-1", name(bracket));

  IMathTransform* world = nullptr;
  ASSERT_EQ(S_OK, bracket->get_Transform2(&world));
  // The bracket's world placement is its one-unit x translation followed by the shaft placement.
  expectNear(Transform::translation(1, 0, 0).then(fixture.shaftPlacement), data(world));
  // Seeded with 7, neither 0 nor 1, so the check shows IsFixed actually wrote its result.
  VARIANT_BOOL fixedInTop = 7;
  EXPECT_EQ(S_OK, bracket->IsFixed(&fixedInTop));
  EXPECT_EQ(0, fixedInTop);

  // The product with the parent's inverse gives the placement inside the sub-assembly.
  IMathTransform *parent = nullptr, *inverse = nullptr, *local = nullptr;
  ASSERT_EQ(S_OK, shaft->get_Transform2(&parent));
  ASSERT_EQ(S_OK, parent->IInverse(&inverse));
  ASSERT_EQ(S_OK, world->IMultiply(inverse, &local));
  // world times the inverse of the parent placement recovers the one-unit x translation given to
  // the bracket inside the shaft.
  expectNear(Transform::translation(1, 0, 0), data(local));

  IModelDoc2* shaftDocument = nullptr;
  // The shaft component's own document gives a second view, where the bracket is a direct child
  // with an unprefixed name and its own fixed flag.
  ASSERT_EQ(S_OK, shaft->IGetModelDoc(&shaftDocument));
  IComponent2* ownRoot = fixture.root(shaftDocument);
  IComponent2* ownBracket = fixture.onlyChild(ownRoot);
  EXPECT_EQ("Bracket-1", name(ownBracket));
  VARIANT_BOOL fixedInOwn = 7;
  EXPECT_EQ(S_OK, ownBracket->IsFixed(&fixedInOwn));
  EXPECT_EQ(1, fixedInOwn);

  // Every pointer obtained above still holds a reference at this point.
  EXPECT_GT(fixture.host.outstandingReferences(), 0);
  for (IUnknown* object : std::initializer_list<IUnknown*>{active, top, shaft, bracket, world, parent, inverse, local,
                                                           shaftDocument, ownRoot, ownBracket}) {
    object->Release();
  }
  EXPECT_EQ(0, fixture.host.outstandingReferences());
  EXPECT_EQ(0, fixture.host.overReleases());
  // This release is one more than was taken, and the host counts it as an over-release.
  active->Release();
  EXPECT_EQ(1, fixture.host.overReleases());
}

TEST(SimulatedHost, FaultsHitTheChosenObjectAndCall) {
  Nested fixture;
  // Targets only the shaft document and only its second GetType call, which must return
  // E_ACCESSDENIED.
  fixture.host.inject("GetType", Fault{Fault::Failure, E_ACCESSDENIED, "/parts/Shaft.SLDASM", 2});
  // Makes GetPathName succeed but hand back a null string, as the check on the active document
  // below shows.
  fixture.host.inject("GetPathName", Fault{Fault::NullResult, S_OK, "", 0});
  IModelDoc2* active = nullptr;
  ASSERT_EQ(S_OK, fixture.host.application()->get_ActiveDoc(&active));
  IComponent2* top = fixture.root(active);
  IComponent2* shaft = fixture.onlyChild(top);
  IModelDoc2* shaftDocument = nullptr;
  ASSERT_EQ(S_OK, shaft->IGetModelDoc(&shaftDocument));

  LONG type = -1;
  // A call on the gearbox document does not count toward the shaft document's calls.
  EXPECT_EQ(S_OK, active->GetType(&type));  // another object
  EXPECT_EQ(S_OK, shaftDocument->GetType(&type));
  type = -1;
  // The failing call leaves the output untouched, so type keeps its -1.
  EXPECT_EQ(E_ACCESSDENIED, shaftDocument->GetType(&type));  // its second call
  EXPECT_EQ(-1, type);
  // The third call on the same object succeeds again.
  EXPECT_EQ(S_OK, shaftDocument->GetType(&type));
  // A non-null sentinel shows that the call overwrote the output with null.
  BSTR path = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(S_OK, active->GetPathName(&path));
  EXPECT_EQ(nullptr, path);

  // Calls are logged per method name across all objects, failed ones included: one on the gearbox
  // document plus three on the shaft document make 4.
  EXPECT_EQ(4u, fixture.host.calls("GetType").size());
  EXPECT_EQ("GetType()", fixture.host.calls("GetType")[0]);
  for (IUnknown* object : std::initializer_list<IUnknown*>{active, top, shaft, shaftDocument}) object->Release();
  EXPECT_EQ(0, fixture.host.outstandingReferences());
}

TEST(SimulatedHost, DocumentsActivateCloseShowConfigurationsAndSave) {
  Nested fixture;
  fixture.bracket.configuration("Long");
  ISldWorks* app = fixture.host.application();
  // Allocated through SysAllocString so the Windows layer counts it; the final check needs every
  // such string freed.
  BSTR path = SysAllocString(u"/parts/Bracket.SLDPRT");
  LONG errors = -1;
  IModelDoc2* bracket = nullptr;
  // A document added by the builder starts hidden; activating it shows it and makes it the active
  // one.
  EXPECT_FALSE(fixture.host.isVisible(fixture.bracket));
  ASSERT_EQ(S_OK, app->ActivateDoc(path, VARIANT_TRUE, &errors, &bracket));
  EXPECT_EQ("/parts/Bracket.SLDPRT", fixture.host.activeDocumentPath());
  EXPECT_TRUE(fixture.host.isVisible(fixture.bracket));

  BSTR configuration = SysAllocString(u"Long");
  VARIANT_BOOL shown = VARIANT_FALSE;
  EXPECT_EQ(S_OK, bracket->ShowConfiguration2(configuration, &shown));
  EXPECT_EQ(VARIANT_TRUE, shown);
  // The host records which configuration is shown, and a later save reports it.
  EXPECT_EQ("Long", fixture.host.shownConfiguration(fixture.bracket));

  const std::string marker = ::testing::TempDir() + "sim_host_marker.STEP";
  BSTR target = SysAllocString(win32_testing::toUtf16(marker).c_str());
  LONG warnings = -1;
  VARIANT_BOOL saved = VARIANT_FALSE;
  // Preference 211 is set before saving, and the save record must show the value 3.
  fixture.host.setIntegerPreference(211, 3);
  // The save writes a small text file listing the document path and the shown configuration, one
  // key=value line each.
  EXPECT_EQ(S_OK, bracket->SaveAs(target, 0, 1, &errors, &warnings, &saved));
  EXPECT_EQ(VARIANT_TRUE, saved);
  ASSERT_EQ(1u, fixture.host.saves().size());
  EXPECT_EQ("Long", fixture.host.saves()[0].configuration);
  EXPECT_EQ(3, fixture.host.saves()[0].preference211);
  std::FILE* file = std::fopen(marker.c_str(), "rb");
  ASSERT_NE(nullptr, file);
  char buffer[128] = {};
  // Reads at most 127 bytes, so the zeroed buffer stays terminated for the string comparison.
  EXPECT_GT(std::fread(buffer, 1, sizeof buffer - 1, file), 0u);
  std::fclose(file);
  EXPECT_EQ("document=/parts/Bracket.SLDPRT\nconfiguration=Long\n", std::string(buffer));

  // Closing the active document hides it and leaves no document active.
  EXPECT_EQ(S_OK, app->CloseDoc(path));
  EXPECT_FALSE(fixture.host.isVisible(fixture.bracket));
  EXPECT_EQ("", fixture.host.activeDocumentPath());
  // All three strings were allocated by this test and must be freed here for the live string count
  // to reach zero.
  for (BSTR text : {path, configuration, target}) SysFreeString(text);
  bracket->Release();
  EXPECT_EQ(0, fixture.host.outstandingReferences());
  EXPECT_EQ(0, win32_testing::liveStringCount());
}

// Converts without taking ownership; callers still free the BSTR, which CComBSTR does in the test
// below.
std::string text(BSTR value) { return win32_testing::toUtf8(value); }

TEST(SimulatedHost, FeaturesMatesAndCoordinateSystemsAsTheBuilderMadeThem) {
  Nested fixture;
  fixture.gearbox.coordinateSystem("CS", Transform::translation(0, 0, 1));
  // Mate type 3 with two entities: the first names the bracket by its path from the top and
  // carries seven parameters, the second has no component and no parameters.
  fixture.gearbox.mate("M", 3, {"Shaft-1/Bracket-1", 1, {1, 2, 3, 4, 5, 6, 7}}, {"", 0, {}});
  fixture.gearbox.feature("RefPlane", "P");
  // An arbitrary handle value; the frame object must hand back exactly this.
  fixture.host.setFrameWindow(reinterpret_cast<HWND>(0x1234));
  {
    // Scoped so every CComPtr below is released before the reference counts are checked after the
    // block.
    CComPtr<IModelDoc2> document;
    ASSERT_EQ(S_OK, fixture.host.application()->get_ActiveDoc(&document));
    // Top-level features in order; the mate group holds the mates.
    std::vector<std::string> walked;
    CComPtr<IFeature> feature, group;
    ASSERT_EQ(S_OK, document->IFirstFeature(&feature));
    while (feature) {
      CComBSTR type, featureName;
      feature->GetTypeName(&type);
      feature->get_Name(&featureName);
      walked.push_back(text(type) + ":" + text(featureName));
      // Keeps the mate group for the sub-feature walk below.
      if (text(type) == "MateGroup") group = feature;
      CComPtr<IFeature> next;
      ASSERT_EQ(S_OK, feature->IGetNextFeature(&next));
      feature = next;
    }
    // The coordinate system and reference plane appear in the order they were added, with the mate
    // group, named Mates, between them.
    EXPECT_EQ(std::vector<std::string>({"CoordSys:CS", "MateGroup:Mates", "RefPlane:P"}), walked);
    CComPtr<IFeature> mateFeature, after;
    ASSERT_EQ(S_OK, group->IGetFirstSubFeature(&mateFeature));
    ASSERT_TRUE(mateFeature);
    // The group holds only the one mate, so the next sub-feature comes back null while the call
    // still succeeds.
    EXPECT_EQ(S_OK, mateFeature->IGetNextSubFeature(&after));
    EXPECT_FALSE(after);
    CComPtr<IUnknown> specific;
    ASSERT_EQ(S_OK, mateFeature->GetSpecificFeature2(&specific));
    CComPtr<IMate2> mate;
    ASSERT_EQ(S_OK, specific.QueryInterface(IID_IMate2, &mate));
    LONG count = 0, type = -1;
    EXPECT_EQ(S_OK, mate->GetMateEntityCount(&count));
    EXPECT_EQ(S_OK, mate->get_Type(&type));
    EXPECT_EQ(2, count);
    EXPECT_EQ(3, type);

    CComPtr<IMateEntity2> first, second;
    ASSERT_EQ(S_OK, mate->MateEntity(0, &first));
    ASSERT_EQ(S_OK, mate->MateEntity(1, &second));
    LONG size = 0;
    EXPECT_EQ(S_OK, first->GetEntityParamsSize(&size));
    // The size counts doubles, so the buffer read next must hold seven values.
    ASSERT_EQ(7, size);
    std::vector<double> params(7);
    EXPECT_EQ(S_OK, first->IGetEntityParams(params.data()));
    EXPECT_EQ(std::vector<double>({1, 2, 3, 4, 5, 6, 7}), params);
    CComPtr<IComponent2> component, none;
    ASSERT_EQ(S_OK, first->get_ReferenceComponent(&component));
    ASSERT_TRUE(component);
    EXPECT_EQ("Shaft-1/Bracket-1", name(component));
    // The second entity was built with an empty component name, so its reference component is null
    // even though the call succeeds.
    EXPECT_EQ(S_OK, second->get_ReferenceComponent(&none));
    EXPECT_FALSE(none);

    // Points move with a transform's translation, vectors only turn.
    CComPtr<IMathUtility> utility;
    ASSERT_EQ(S_OK, fixture.host.application()->IGetMathUtility(&utility));
    CComPtr<IModelDocExtension> extension;
    ASSERT_EQ(S_OK, document->get_Extension(&extension));
    CComBSTR csName(u"CS"), missingName(u"Missing");
    CComPtr<IMathTransform> placement, missing;
    ASSERT_EQ(S_OK, extension->GetCoordinateSystemTransformByName(csName, &placement));
    // A name that was never added fails and leaves the output null.
    EXPECT_TRUE(FAILED(extension->GetCoordinateSystemTransformByName(missingName, &missing)));
    EXPECT_FALSE(missing);
    double xyz[3] = {1, 0, 0};
    CComPtr<IMathPoint> point, movedPoint;
    CComPtr<IMathVector> vector, movedVector;
    ASSERT_EQ(S_OK, utility->ICreatePoint(xyz, &point));
    ASSERT_EQ(S_OK, utility->ICreateVector(xyz, &vector));
    // CS is a translation by 1 along z, so the point (1, 0, 0) moves to (1, 0, 1) while the vector
    // with the same values stays (1, 0, 0).
    ASSERT_EQ(S_OK, point->IMultiplyTransform(placement, &movedPoint));
    ASSERT_EQ(S_OK, vector->IMultiplyTransform(placement, &movedVector));
    double out[3] = {};
    movedPoint->IGetArrayData(out);
    EXPECT_EQ(std::vector<double>({1, 0, 1}), std::vector<double>(out, out + 3));
    movedVector->IGetArrayData(out);
    EXPECT_EQ(std::vector<double>({1, 0, 0}), std::vector<double>(out, out + 3));

    CComPtr<IFrame> frame;
    ASSERT_EQ(S_OK, fixture.host.application()->IFrameObject(&frame));
    HWND window = nullptr;
    EXPECT_EQ(S_OK, frame->GetHWnd(&window));
    EXPECT_EQ(reinterpret_cast<HWND>(0x1234), window);
  }
  // Leaving the scope released every CComPtr, so nothing may remain outstanding or over-released.
  EXPECT_EQ(0, fixture.host.outstandingReferences());
  EXPECT_EQ(0, fixture.host.overReleases());
}

TEST(SimulatedHost, CoordinateSystemIsPlacedAsTheShownConfigurationPlacesIt) {
  Nested fixture;
  fixture.bracket.coordinateSystem("CS", Transform::translation(0, 0, 1));
  // CS is given a placement on the document and a different one in configuration Long only.
  fixture.bracket.configuration("Long").coordinateSystem("CS", Transform::rotationZ(0.5));
  fixture.bracket.configuration("Short");
  {
    CComPtr<IModelDoc2> bracket;
    CComBSTR path(u"/parts/Bracket.SLDPRT");
    LONG errors = 0;
    ASSERT_EQ(S_OK, fixture.host.application()->ActivateDoc(path, VARIANT_TRUE, &errors, &bracket));
    CComPtr<IModelDocExtension> extension;
    ASSERT_EQ(S_OK, bracket->get_Extension(&extension));
    // Default and Short both fall back to the document-level placement, while Long uses its own
    // rotation.
    const struct {
      const char16_t* configuration;
      Transform placement;
    } cases[] = {
        {u"Default", Transform::translation(0, 0, 1)},
        {u"Long", Transform::rotationZ(0.5)},
        {u"Short", Transform::translation(0, 0, 1)},
    };
    for (const auto& row : cases) {
      SCOPED_TRACE(win32_testing::toUtf8(row.configuration, std::char_traits<char16_t>::length(row.configuration)));
      CComBSTR configuration(row.configuration), csName(u"CS");
      VARIANT_BOOL shown = VARIANT_FALSE;
      // Showing a configuration changes which placement the lookup by name returns.
      ASSERT_EQ(S_OK, bracket->ShowConfiguration2(configuration, &shown));
      CComPtr<IMathTransform> placement;
      ASSERT_EQ(S_OK, extension->GetCoordinateSystemTransformByName(csName, &placement));
      expectNear(row.placement, data(placement));
    }
  }
  EXPECT_EQ(0, fixture.host.outstandingReferences());
}

TEST(SimulatedHost, SaveToAWindowsPathLandsWhereTheWindowsLayerMapsIt) {
  Nested fixture;
  char pattern[] = "/tmp/sim_host_drive_XXXXXX";
  // mkdtemp replaces the six X characters with a unique name and creates the directory.
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string root = pattern;
  // A drive letter maps to a directory of the same letter under the root, so D:\out becomes
  // root/D/out, which must exist before saving.
  std::filesystem::create_directories(root + "/D/out");
  win32_testing::setDriveRoot(root);
  {
    CComPtr<IModelDoc2> bracket;
    CComBSTR path(u"/parts/Bracket.SLDPRT");
    LONG errors = -1, warnings = -1;
    ASSERT_EQ(S_OK, fixture.host.application()->ActivateDoc(path, VARIANT_TRUE, &errors, &bracket));
    CComBSTR target(u"D:\\out\\Bracket.STEP");
    VARIANT_BOOL saved = VARIANT_FALSE;
    EXPECT_EQ(S_OK, bracket->SaveAs(target, 0, 1, &errors, &warnings, &saved));
    EXPECT_EQ(VARIANT_TRUE, saved);
  }
  // Clears the mapping so later tests see no drive root.
  win32_testing::setDriveRoot("");
  ASSERT_EQ(1u, fixture.host.saves().size());
  // The save record keeps the Windows path as given, while the file itself lands under the mapped
  // directory.
  EXPECT_EQ("D:\\out\\Bracket.STEP", fixture.host.saves()[0].path);
  EXPECT_TRUE(std::filesystem::exists(root + "/D/out/Bracket.STEP"));
  std::filesystem::remove_all(root);
}

}  // namespace
