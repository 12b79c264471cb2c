// A host read that answers success without an object has failed: every
// object read of the export then takes its own failure path, with its own
// text, instead of calling into nothing. Reads where no object is an answer
// keep it and go on as that answer says: no active document, an occurrence of
// the top assembly, an entity of unknown type, a face or edge without
// geometry.

#include <comdef.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "hostcall.h"
#include "inventor_export_fixture.hpp"

namespace {

using namespace export_testing;
using inventor_testing::Access;
using inventor_testing::Arguments;

/// The object a property holds.
HostObject& held(const HostObject& owner, DISPID id) { return *static_cast<HostObject*>(owner.value(id).pdispVal); }

TEST(HostObjectReads, SuccessWithoutAnObjectIsAFailedReadUnlessNoObjectIsAnAnswer) {
  Host host;
  HostObject& owner = host.makeObject("Owner");
  HostObject& item = host.makeObject("Item");
  HostObject& collection = host.makeCollection("Collection", {&item, nullptr});
  owner.property(dispid::Application_ActiveDocument, &item).member(
      dispid::Application_Documents, Access::Get, {}, [](const Arguments&, VARIANT*) { return S_OK; });  // VT_EMPTY
  {
    CComPtr<IDispatch> object;
    EXPECT_EQ(S_OK, HostGetObject(&owner, dispid::Application_ActiveDocument, &object));
    EXPECT_EQ(&item, object.p);
    CComPtr<IDispatch> first;
    EXPECT_EQ(S_OK, HostGetOptionalItem(&collection, 1, &first));
    EXPECT_EQ(&item, first.p);
  }
  owner.answerNothing(dispid::Application_ActiveDocument);
  struct Case {
    const char* read;
    std::function<HRESULT(IDispatch**)> call;
    HRESULT result;
  };
  const Case cases[] = {
      {"object answered as null",
       [&](IDispatch** out) { return HostGetObject(&owner, dispid::Application_ActiveDocument, out); }, E_POINTER},
      {"object answered as nothing at all",
       [&](IDispatch** out) { return HostGetObject(&owner, dispid::Application_Documents, out); }, E_POINTER},
      {"optional object answered as null",
       [&](IDispatch** out) { return HostGetOptionalObject(&owner, dispid::Application_ActiveDocument, out); }, S_OK},
      {"optional object answered as nothing at all",
       [&](IDispatch** out) { return HostGetOptionalObject(&owner, dispid::Application_Documents, out); }, S_OK},
      {"collection item that is null", [&](IDispatch** out) { return HostGetItem(&collection, 2, out); }, E_POINTER},
      {"optional collection item that is null",
       [&](IDispatch** out) { return HostGetOptionalItem(&collection, 2, out); }, S_OK},
      {"optional collection item past the end",
       [&](IDispatch** out) { return HostGetOptionalItem(&collection, 3, out); }, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    IDispatch* out = &item;  // a caller's stale pointer is never left behind
    EXPECT_EQ(c.result, c.call(&out)) << c.read;
    EXPECT_EQ(nullptr, out) << c.read;
  }
  try {
    HostGetObjectRaising(&owner, dispid::Application_ActiveDocument);
    ADD_FAILURE() << "no COM error for a missing object";
  } catch (const _com_error& error) {
    EXPECT_EQ(E_POINTER, error.Error());
  }
  EXPECT_EQ(0, host.outstandingReferences());
}

/// An assembly whose export makes every kind of object read: parts, a sub-assembly, a part with its own geometry
/// and a body, mass properties, a constraint with an offset between two faces, and a joint whose base origin lies
/// on a work axis between two faces and whose follower origin lies on an edge, moved by an offset and a reference
/// plane.
class EmptyObjects : public InventorExportFixture {
 public:
  void Arrange() override {
    onePartAssembly();
    assembly_.setMassProperties(*part_, 2.0, {1, 2, 3}, {1, 2, 3, 0, 0, 0});
    Placement flexible;
    flexible.transformation = at(0, 5, 0);
    flexible.flexible = true;
    arm_ = &assembly_.subAssembly(u"Arm.iam", u"C:\\models\\Arm.iam", u"arm");
    armOccurrence_ = &assembly_.place(nullptr, *arm_, u"Arm:1", flexible);
    HostObject& link = assembly_.part(u"Link.ipt", u"C:\\models\\Link.ipt", u"link");
    Placement linkPlacement;
    linkPlacement.transformation = at(0, 5, 1);
    link_ = &assembly_.place(armOccurrence_, link, u"Link:1", linkPlacement);
    nut_ = &assembly_.part(u"Nut.ipt", u"C:\\models\\Nut.ipt", u"nut");
    Placement ownGeometry;
    ownGeometry.transformation = at(0, 0, -5);
    ownGeometry.ownGeometry = true;
    nutOccurrence_ = &assembly_.place(nullptr, *nut_, u"Nut:1", ownGeometry);
    nutOccurrence_->property(dispid::Occurrence_SurfaceBodies,
                             &host_.makeCollection("SurfaceBodies", {&host_.makeObject("SurfaceBody")}));

    facePlane_ = &model_.plane({0, 0, 0}, {0, 0, 1});
    face_ = &model_.face(inventor::surfacetype::Plane, facePlane_);
    constraint_ = &assembly_.constrain(topDefinition(), inventor::objecttype::DistanceConstraint, u"Mate:1", placed_,
                                       face_, link_, &planeFace({0, 5, 1}, {0, 0, -1}), 1.0);

    JointEnd base;
    base.occurrence = placed_;
    base.originPoint = {0, 0, 3};
    originAxis_ = &model_.workAxis(&model_.line({0, 0, 0}, {0, 0, 1}));
    base.originGeometry = originAxis_;
    base.originKind = 106499;
    base.faces = {&planeFace({0, 0, 0}, {0, 0, 1}), &planeFace({0, 0, 2}, {0, 0, 1})};
    JointEnd follower;
    follower.occurrence = link_;
    follower.originPoint = {0, 5, 1};
    followerEdge_ = &model_.edge(inventor::curvetype::Line, &model_.line({0, 5, 1}, {0, 0, 1}));
    follower.originGeometry = followerEdge_;
    follower.alignment = &model_.workAxis(&model_.line({0, 5, 1}, {1, 0, 0}));
    follower.originKind = 106498;
    follower.firstOffset = &assembly_.parameter(1.0);
    follower.secondReference = &model_.workPlane(&model_.plane({0, 7, 0}, {0, 1, 0}));
    joint_ = &assembly_.join(topDefinition(), 102402, u"Revolute:1", base, follower);
  }

  HostObject& jointDefinition() { return held(*joint_, dispid::Joint_Definition); }

  HostObject* arm_ = nullptr;
  HostObject* armOccurrence_ = nullptr;
  HostObject* link_ = nullptr;
  HostObject* nut_ = nullptr;
  HostObject* nutOccurrence_ = nullptr;
  HostObject* facePlane_ = nullptr;
  HostObject* face_ = nullptr;
  HostObject* constraint_ = nullptr;
  HostObject* originAxis_ = nullptr;
  HostObject* followerEdge_ = nullptr;
  HostObject* joint_ = nullptr;
};

TEST_F(EmptyObjects, EachObjectReadAnsweringNothingEndsAsNoObjectMeansThere) {
  ASSERT_EQ(u"", exportEnding());
  ASSERT_TRUE(logLines().empty()) << logMessages()[0];
  ASSERT_EQ("", report());
  const std::string distance = "<Distance name=\"Mate:1\">";
  ASSERT_TRUE(holds(writtenXml(), distance));

  enum class Ending {
    Thrown,    // a failed read: logged, and its text ends the export
    Logged,    // a failed read: logged, and the export goes on
    ComError,  // a failed read in the raising form
    // No entity, or a face without geometry: the constraint is written with an unknown geometry and reported as
    // such; the read's failure text is nowhere.
    UnknownGeometry,
    // No entity or geometry where a joint origin needs one: the entity reader's text, thrown without a log line,
    // ends the export.
    EntityText,
  };
  using E = EmptyObjects;
  struct Case {
    const char* read;
    std::function<void(E&)> answerNothing;
    // The read's failure text in the debug log (thrown as well when the export ends by it); with UnknownGeometry
    // the text that must not appear; with EntityText the text that ends the export.
    const char* text;
    Ending ending;
  };
  const Case cases[] = {
      // Document frame and instance tree.
      {"root units", [](E& t) { t.root_->answerNothing(dispid::Document_UnitsOfMeasure); },
       "  get_UnitsOfMeasure failed.", Ending::Thrown},
      {"root definition", [](E& t) { t.root_->answerNothing(dispid::AssemblyDocument_ComponentDefinition); },
       "  get_ComponentDefinition failed.", Ending::Thrown},
      {"occurrences", [](E& t) { t.topDefinition().answerNothing(dispid::ComponentDefinition_Occurrences); },
       "  get_Occurrences failed.", Ending::Thrown},
      {"occurrence item",
       [](E& t) { held(t.topDefinition(), dispid::ComponentDefinition_Occurrences).answerNothing(dispid::Collection_Item, 1); },
       "  get_Item failed.", Ending::Logged},
      {"occurrence definition", [](E& t) { t.placed_->answerNothing(dispid::Occurrence_Definition); },
       "  get_Definition failed", Ending::Logged},
      {"definition document",
       [](E& t) { t.assembly_.definition(*t.part_).answerNothing(dispid::ComponentDefinition_Document); },
       "  get_Document failed", Ending::Logged},
      {"placement", [](E& t) { t.placed_->answerNothing(dispid::Occurrence_Transformation, 1); }, "  get_Transformation",
       Ending::Thrown},
      {"parent placement", [](E& t) { t.armOccurrence_->answerNothing(dispid::Occurrence_Transformation, 2); },
       "  get_Transformation failed.", Ending::Thrown},
      {"sub-occurrences", [](E& t) { t.armOccurrence_->answerNothing(dispid::Occurrence_SubOccurrences); },
       "  get_SubOccurrences", Ending::Thrown},
      {"definition of a part with its own geometry",
       [](E& t) { t.nut_->answerNothing(dispid::PartDocument_ComponentDefinition, 1); }, "  get_ComponentDefinition",
       Ending::Thrown},
      // The transient part of the part with its own geometry.
      {"documents", [](E& t) { t.host_.application().answerNothing(dispid::Application_Documents); },
       "  get_Documents failed", Ending::Logged},
      {"units copied from", [](E& t) { t.nut_->answerNothing(dispid::Document_UnitsOfMeasure, 1); },
       "  get_UnitsOfMeasure failed.", Ending::Logged},
      {"material copied from",
       [](E& t) { t.assembly_.definition(*t.nut_).answerNothing(dispid::PartComponentDefinition_Material); },
       "  get_Material failed.", Ending::Thrown},
      {"placement taken back", [](E& t) { t.nutOccurrence_->answerNothing(dispid::Occurrence_Transformation, 1); },
       "  get_Transformation failed", Ending::Logged},
      {"surface bodies", [](E& t) { t.nutOccurrence_->answerNothing(dispid::Occurrence_SurfaceBodies); },
       "  get_SurfaceBodies failed", Ending::Logged},
      {"surface body",
       [](E& t) { held(*t.nutOccurrence_, dispid::Occurrence_SurfaceBodies).answerNothing(dispid::Collection_Item); },
       "  get_Item failed", Ending::Logged},
      // Definitions and geometry files.
      {"root definition for the sub-assemblies",
       [](E& t) { t.root_->answerNothing(dispid::AssemblyDocument_ComponentDefinition, 2); },
       "  get_ComponentDefinition failed.", Ending::Thrown},
      {"sub-assembly definition", [](E& t) { t.armOccurrence_->answerNothing(dispid::Occurrence_Definition, 2); },
       "  get_Definition failed.", Ending::Logged},
      {"sub-assembly document",
       [](E& t) { t.assembly_.definition(*t.arm_).answerNothing(dispid::ComponentDefinition_Document, 2); },
       "  get_Document failed.", Ending::Logged},
      {"part units", [](E& t) { t.part_->answerNothing(dispid::Document_UnitsOfMeasure, 1); },
       "  get_UnitsOfMeasure failed.", Ending::Thrown},
      {"part units for the translator", [](E& t) { t.part_->answerNothing(dispid::Document_UnitsOfMeasure, 2); },
       "  get_UnitsOfMeasure failed.", Ending::Thrown},
      {"application add-ins", [](E& t) { t.host_.application().answerNothing(dispid::Application_ApplicationAddIns); },
       "  get_ApplicationAddIns failed", Ending::Thrown},
      {"transient objects", [](E& t) { t.host_.application().answerNothing(dispid::Application_TransientObjects); },
       nullptr, Ending::ComError},
      // Constraints and their geometry.
      {"constraint entity one", [](E& t) { t.constraint_->answerNothing(dispid::Constraint_EntityOne); },
       "  get_EntityOne failed.", Ending::UnknownGeometry},
      {"constraint entity two", [](E& t) { t.constraint_->answerNothing(dispid::Constraint_EntityTwo); },
       "  get_EntityTwo failed.", Ending::UnknownGeometry},
      {"face geometry", [](E& t) { t.face_->answerNothing(dispid::Face_Geometry); }, "  get_Geometry failed",
       Ending::UnknownGeometry},
      {"plane normal", [](E& t) { t.facePlane_->answerNothing(dispid::Plane_Normal); }, "  get_Normal failed.",
       Ending::Logged},
      {"plane root point", [](E& t) { t.facePlane_->answerNothing(dispid::Plane_RootPoint); },
       "  get_RootPoint failed.", Ending::Logged},
      {"placement carried into", [](E& t) { t.placed_->answerNothing(dispid::Occurrence_Transformation, 2); },
       "  get_Transformation failed.", Ending::Logged},
      {"occurrence path", [](E& t) { t.link_->answerNothing(dispid::Occurrence_OccurrencePath); },
       "  get_OccurrencePath failed.", Ending::Thrown},
      {"occurrence path item",
       [](E& t) { held(*t.link_, dispid::Occurrence_OccurrencePath).answerNothing(dispid::Collection_Item); },
       "  get_Item failed.", Ending::Thrown},
      // Joints.
      {"joint definition", [](E& t) { t.joint_->answerNothing(dispid::Joint_Definition); },
       "Get joint definition failed.", Ending::Logged},
      {"joint origin", [](E& t) { t.jointDefinition().answerNothing(dispid::JointDefinition_OriginOne); },
       "Get joint origin failed.", Ending::Logged},
      {"joint origin point",
       [](E& t) { held(t.jointDefinition(), dispid::JointDefinition_OriginOne).answerNothing(dispid::Origin_Point); },
       "Get joint origin point failed.", Ending::Logged},
      {"joint origin geometry",
       [](E& t) {
         held(t.jointDefinition(), dispid::JointDefinition_OriginOne).answerNothing(dispid::Origin_Geometry);
       },
       "Unknown entity type encountered.", Ending::EntityText},
      {"work axis line", [](E& t) { t.originAxis_->answerNothing(dispid::WorkAxis_Line); }, "  get_Line failed",
       Ending::Thrown},
      {"edge geometry", [](E& t) { t.followerEdge_->answerNothing(dispid::Edge_Geometry); },
       "Null geometry dispatch pointer", Ending::EntityText},
      {"joint origin faces", [](E& t) { t.jointDefinition().answerNothing(dispid::JointDefinition_OriginOneFaces); },
       "Get joint origin referenced faces failed.", Ending::Logged},
      {"first joint face",
       [](E& t) {
         held(t.jointDefinition(), dispid::JointDefinition_OriginOneFaces).answerNothing(dispid::Collection_Item, 1);
       },
       "Unknown entity type encountered.", Ending::EntityText},
      {"second joint face",
       [](E& t) {
         held(t.jointDefinition(), dispid::JointDefinition_OriginOneFaces).answerNothing(dispid::Collection_Item, 2);
       },
       "Unknown entity type encountered.", Ending::EntityText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    Arrange();
    host_.application().clearFailures();  // the Application outlives each case's assembly
    c.answerNothing(*this);
    CloseDebugLog();  // the next line starts the log anew; a case that writes none finds no log
    std::filesystem::remove(ExportFixture::root_ + "/debug.log");
    std::filesystem::remove(onDisk("C:\\out\\Robot.xml"));
    const std::u16string ending = exportEnding();
    switch (c.ending) {
      case Ending::Thrown:
        EXPECT_EQ(u"failure:" + win32_testing::toUtf16(c.text), ending);
        break;
      case Ending::Logged:
        EXPECT_EQ(std::u16string::npos, ending.find(u"failure:")) << win32_testing::toUtf8(ending.c_str(), ending.size());
        break;
      case Ending::ComError:
        EXPECT_EQ(u"com:80004003", ending);  // E_POINTER
        break;
      case Ending::UnknownGeometry:
        EXPECT_EQ(completedWithErrors, ending);
        break;
      case Ending::EntityText:
        EXPECT_EQ(u"failure:" + win32_testing::toUtf16(c.text), ending);
        break;
    }
    const std::vector<std::string> messages = logMessages();
    const bool logged = c.text && std::find(messages.begin(), messages.end(), c.text) != messages.end();
    const bool failedRead = c.ending != Ending::UnknownGeometry && c.ending != Ending::EntityText;
    if (c.text) EXPECT_EQ(failedRead, logged) << "\"" << c.text << "\"";
    const std::string xml = writtenXml();
    if (c.ending == Ending::UnknownGeometry) {
      // The constraint is still written, with the unknown side located by its occurrence, and reported.
      const std::string constraint = section(xml, distance, "</Distance>");
      const std::string unknown =
          section(constraint, "<ConstraintGeometry geomType=\"Unknown\">", "</ConstraintGeometry>");
      EXPECT_TRUE(holds(unknown, "<Uid>")) << constraint;
      EXPECT_TRUE(lacks(unknown, "<Position>")) << constraint;
      EXPECT_EQ("Constrained Instances: 'Base:1', 'Arm:1/Link:1'\r\nConstraint Name: Mate:1\r\nError Details: "
                "Constraint geometry is not supported. The constraint geometry has been exported as unknown "
                "geometry.\r\n" + std::string(81, '-') + "\r\n\r\n",
                report());
      EXPECT_TRUE(endsWithRoot(xml));
    }
    if (c.ending == Ending::EntityText) {
      EXPECT_TRUE(messages.empty()) << messages[0];
      // Ended inside the joint, every element closed on the way out: no definitions follow.
      EXPECT_TRUE(endsWithRoot(xml));
      EXPECT_TRUE(lacks(xml, "<Parts>"));
    }
    // Whatever ended the export, every element it opened is closed.
    if (!xml.empty()) {
      EXPECT_TRUE(wellFormed(xml));
    }
    forgetReport();
  }
}

TEST_F(EmptyObjects, NoReadAnsweringNothingBreaksTheExport) {
  // Every read the export makes of an object that lives across exports (the objects the export makes are new
  // each time): those read by two exports alike.
  using Read = std::pair<const HostObject*, DISPID>;
  std::set<Read> reads[2];
  for (std::set<Read>& made : reads) {
    host_.clearJournal();
    ASSERT_EQ(u"", exportEnding());
    for (const inventor_testing::Call& call : host_.journal()) {
      if (call.flags & DISPATCH_PROPERTYGET) made.insert({call.object, call.id});
    }
  }
  std::vector<Read> lasting;
  for (const Read& read : reads[0]) {
    if (reads[1].count(read)) lasting.push_back(read);
  }
  ASSERT_GT(lasting.size(), 100u);
  host_.setJournaling(false);
  for (const Read& read : lasting) {
    HostObject& object = *const_cast<HostObject*>(read.first);
    SCOPED_TRACE(object.typeName() + " " + std::to_string(read.second));
    object.answerNothing(read.second);
    CloseDebugLog();
    std::filesystem::remove(onDisk("C:\\out\\Robot.xml"));
    const std::u16string ending = exportEnding();  // a crash or an exception of another kind fails the test here
    object.clearFailures();
    const std::string xml = writtenXml();
    if (!xml.empty()) {
      EXPECT_TRUE(wellFormed(xml));
    }
    // A completed export wrote its whole file.
    if (ending.empty()) {
      EXPECT_TRUE(endsWithRoot(xml));
    }
  }
}

}  // namespace
