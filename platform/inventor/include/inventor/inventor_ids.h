/*
 * Declares, as compile-time constants in namespace inventor, the GUIDs that name Inventor's type
 * library, its event interfaces, the interfaces queried on host objects and two translator
 * classes, then the DISPIDs of invoked members and the host's unit and document-type codes.
 * Nothing here runs. An IID serves QueryInterface or comparison by value, and a DISPID serves
 * IDispatch::Invoke on an object of the kind its name's prefix gives. Objects are mostly reached
 * by chaining DISPIDs from the Application, such as Application_Options and then
 * Options_BatchOption. DISPIDs are resolved per object, so equal values on different objects do
 * not clash.
 */
#pragma once
// Identifiers of Inventor's type library that the add-in calls: the library,
// its event interfaces, the interfaces the add-in queries, and the DISPIDs of
// the members it reaches late-bound. Each DISPID is named after the object
// and member it stands for. Shared by the add-in and the simulated Inventor.

#include <windows.h>

namespace inventor {

/// Inventor's type library, version 1.0. It and the event interfaces are inline so that templates taking their
/// addresses have one instance across the add-in's sources.
inline constexpr GUID LIBID_Inventor = {0xD98A091D, 0x3A0F, 0x4C3E, {0xB3, 0x6E, 0x61, 0xF6, 0x20, 0x68, 0xD4, 0x88}};
// Major and minor halves of the version that pairs with LIBID_Inventor; WORD matches the type of
// the version parameters of the COM type-library registry calls such as LoadRegTypeLib.
constexpr WORD LIBID_Inventor_Major = 1;
constexpr WORD LIBID_Inventor_Minor = 0;

// Event interfaces.
inline constexpr IID DIID_UserInterfaceEventsSink = {
    0x9BC9A7EC, 0xA0AD, 0x433B, {0xBB, 0x3C, 0x9A, 0xC3, 0x0C, 0x90, 0x30, 0xE4}};
// A DIID names a dispinterface: its events arrive through IDispatch::Invoke with a DISPID from
// below, as ButtonDefinitionSink_Click does for the button sink.
inline constexpr IID DIID_ApplicationEventsSink = {
    0xCD4C47ED, 0xC403, 0x4F42, {0xB3, 0xBF, 0x0A, 0x90, 0xF3, 0xE8, 0x9D, 0x81}};
inline constexpr IID DIID_ButtonDefinitionSink = {
    0x9B5D2EC6, 0xA4BD, 0x4B3A, {0x8A, 0x34, 0x06, 0x9E, 0xE5, 0x2B, 0x00, 0x9D}};

// Interfaces the add-in asks host objects for.
constexpr IID IID_ApplicationAddInSite = {
    0xE3571299, 0xDB40, 0x11D2, {0xB7, 0x83, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
// These IIDs are not inline, so each translation unit holds its own copy at its own address;
// compare them by value, never by address.
constexpr IID IID_ButtonDefinition = {0xDBADC913, 0x8652, 0x4B4E, {0xB1, 0x3E, 0xB3, 0x56, 0xCC, 0x4E, 0x9B, 0xEE}};
constexpr IID IID_CommandBar = {0xEF0F253F, 0x6AF9, 0x40A8, {0xBD, 0x13, 0xB1, 0x36, 0xE0, 0x0B, 0x65, 0x88}};
constexpr IID IID_AssemblyDocument = {0x29F0D465, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_PartDocument = {0x29F0D463, 0xC114, 0x11D2, {0xB7, 0x7F, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_AssemblyComponentDefinition = {
    0xAA044AA1, 0xD685, 0x11D3, {0xB7, 0xA0, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_OccurrenceEnumerator = {
    0x5DF86024, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_TranslatorAddIn = {0x6ECCBC87, 0xA50D, 0x11D4, {0x8D, 0xE4, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_Face = {0x5DF8608B, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
// Face, Edge, Vertex, the three work features and the three constraint kinds each have a second
// IID with the Alternate suffix, nine pairs in all. The two IIDs of a pair share no structure, so
// neither can be derived from the other.
constexpr IID IID_FaceAlternate = {0x46AEA72B, 0x4302, 0x11D4, {0xB7, 0xAB, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Edge = {0x5DF8608E, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_EdgeAlternate = {0x46AEA72F, 0x4302, 0x11D4, {0xB7, 0xAB, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Vertex = {0x5DF8608F, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_VertexAlternate = {0x46AEA730, 0x4302, 0x11D4, {0xB7, 0xAB, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_WorkPlane = {0x46785C3D, 0x7F4A, 0x11D4, {0x8D, 0xDB, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkPlaneAlternate = {0x3CBE8A9F, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkAxis = {0x28DD48B7, 0x8D70, 0x11D4, {0x8D, 0xDE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkAxisAlternate = {0x3CBE8AA5, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkPoint = {0x28DD48C9, 0x8D70, 0x11D4, {0x8D, 0xDE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_WorkPointAlternate = {0x3CBE8AA7, 0x3D92, 0x11D5, {0x8D, 0xEE, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};
constexpr IID IID_ConcentricConstraint = {0x0AEBFB16, 0x385B, 0x4663, {0xB1, 0x7C, 0xD0, 0x7F, 0x57, 0x6F, 0x2C, 0x70}};
constexpr IID IID_ConcentricConstraintAlternate = {0x35C3BC01, 0x5C75, 0x4BDF, {0xB9, 0x2E, 0x97, 0x20, 0x5E, 0xE5, 0x72, 0x19}};
constexpr IID IID_DistanceConstraint = {0xCEFDC141, 0xB989, 0x4BF3, {0xBD, 0xD7, 0x83, 0x08, 0xD8, 0x08, 0x9F, 0xFE}};
constexpr IID IID_DistanceConstraintAlternate = {0x531B0D86, 0x9BDA, 0x4992, {0x8D, 0x31, 0xC4, 0x2A, 0x87, 0x88, 0x00, 0x0B}};
constexpr IID IID_SecondDistanceConstraint = {0xAC581AF3, 0xE3C8, 0x4011, {0x91, 0x40, 0x3B, 0x64, 0xD5, 0x55, 0xFA, 0x05}};
constexpr IID IID_SecondDistanceConstraintAlternate = {0xF36456A4, 0x780C, 0x4CA6, {0xB4, 0x20, 0x5D, 0xBE, 0xFF, 0xBB, 0xCA, 0x7D}};
// The geometry interfaces from here to Ellipse have a single IID each, with no Alternate partner.
constexpr IID IID_Plane = {0xCB69F17A, 0x558E, 0x11D3, {0xB7, 0x93, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Line = {0xCB69F178, 0x558E, 0x11D3, {0xB7, 0x93, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Cylinder = {0x5DF860A2, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Cone = {0x5DF860A3, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Torus = {0x5DF860A4, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_Sphere = {0x5DF860A5, 0x6B16, 0x11D3, {0xB7, 0x94, 0x00, 0x60, 0xB0, 0xF1, 0x59, 0xEF}};
constexpr IID IID_LineSegment = {0x607CC753, 0x5796, 0x4409, {0x85, 0xF4, 0x9E, 0xA5, 0x76, 0xEA, 0xA4, 0x17}};
constexpr IID IID_Circle = {0x49CB4BB5, 0x872A, 0x11D3, {0x85, 0x24, 0x00, 0x60, 0xB0, 0xF0, 0xB5, 0xB7}};
constexpr IID IID_CircularArc = {0x744FFECE, 0x189A, 0x4ACC, {0x8B, 0xCF, 0x8F, 0x95, 0x9D, 0x5E, 0x4E, 0xAE}};
constexpr IID IID_Ellipse = {0x49CB4BB7, 0x872A, 0x11D3, {0x85, 0x24, 0x00, 0x60, 0xB0, 0xF0, 0xB5, 0xB7}};

// Class identifiers of the translator add-ins.
constexpr CLSID CLSID_StepTranslatorAddIn = {
    0x90AF7F40, 0x0C01, 0x11D5, {0x8E, 0x83, 0x00, 0x10, 0xB5, 0x41, 0xCD, 0x80}};
// The two translator classes, looked up among the Application's add-ins through
// ApplicationAddIns_ItemByClassId further down.
constexpr CLSID CLSID_StlTranslatorAddIn = {
    0x533E9A98, 0xFC3B, 0x11D4, {0x8E, 0x7E, 0x00, 0x10, 0xB5, 0x41, 0xCD, 0x80}};
/// Inventor's component category of add-ins.
constexpr GUID CATID_InventorAddIns = {0x39AD2B5C, 0x7A29, 0x11D6, {0x8E, 0x0A, 0x00, 0x10, 0xB5, 0x41, 0xCA, 0xA8}};

/// DISPIDs, named Object_Member.
namespace dispid {

// Every collection.
constexpr DISPID Collection_Item = 0x00000000;
// Collection_Item is zero, the standard DISPID of a default member, so an Item read also works as
// the collection's default value. Count, Object_Type and Occurrence_GetReferenceKey share the
// 0x7F0000 prefix.
constexpr DISPID Collection_Count = 0x7F000006;
// Every object.
constexpr DISPID Object_Type = 0x7F000003;

// Add-in server and site.
constexpr DISPID AddInServer_Activate = 0x03001201;
// The four AddInServer values are consecutive, from Activate at 0x03001201 to Automation at
// 0x03001204.
constexpr DISPID AddInServer_Deactivate = 0x03001202;
constexpr DISPID AddInServer_ExecuteCommand = 0x03001203;
constexpr DISPID AddInServer_Automation = 0x03001204;
// Read on the site handed to Activate; it yields the Application from which every other chain
// starts.
constexpr DISPID AddInSite_Application = 0x03001401;

// Application.
constexpr DISPID Application_ActiveDocument = 0x03000101;
// Values within a group are not kept in numeric order (SoftwareVersion 0x03000134 follows UserName
// 0x0300013D), so a new value cannot be inferred from its neighbours.
constexpr DISPID Application_Documents = 0x03000103;
constexpr DISPID Application_Close = 0x03000109;
constexpr DISPID Application_BatchRunSwitch = 0x0300010C;
constexpr DISPID Application_ApplicationEvents = 0x03000112;
constexpr DISPID Application_ExportSwitch = 0x03000115;
constexpr DISPID Application_ApplicationAddIns = 0x03000125;
constexpr DISPID Application_MainWindowHandle = 0x0300012A;
constexpr DISPID Application_CommandManager = 0x0300012D;
constexpr DISPID Application_UserName = 0x0300013D;
constexpr DISPID Application_SoftwareVersion = 0x03000134;
constexpr DISPID Application_TransientGeometry = 0x03000137;
constexpr DISPID Application_TransientObjects = 0x03000139;
constexpr DISPID Application_Options = 0x03000155;
constexpr DISPID Application_UserInterfaceManager = 0x03000156;
constexpr DISPID Application_Ready = 0x0300015E;
// Read on the object that Application_ApplicationEvents returns, not on the Application itself;
// Options_BatchOption likewise needs the object from Application_Options.
constexpr DISPID ApplicationEvents_RunBatchWhenReady = 0x03000621;
constexpr DISPID Options_BatchOption = 0x0300D712;
// Read on the object that Application_SoftwareVersion returns.
constexpr DISPID SoftwareVersion_Major = 0x03003701;
constexpr DISPID SoftwareVersion_VersionText = 0x03003704;

// Documents.
constexpr DISPID Documents_Add = 0x03000301;
constexpr DISPID Documents_OpenWithOptions = 0x03000303;
constexpr DISPID Documents_CloseAll = 0x03000304;
constexpr DISPID Document_DisplayName = 0x03000201;
constexpr DISPID Document_FullFileName = 0x03000202;
constexpr DISPID Document_Close = 0x03000207;
constexpr DISPID Document_UnitsOfMeasure = 0x0300022B;
constexpr DISPID Document_KeyManager = 0x03000238;
constexpr DISPID Document_RevisionToken = 0x0300023E;
constexpr DISPID Document_PutInternalNameAndRevisionId = 0x03000256;
constexpr DISPID Document_InternalName = 0x03000267;
// Part and assembly documents reach their definition through different DISPIDs, so invoking one on
// the other kind names a different member or none.
constexpr DISPID PartDocument_ComponentDefinition = 0x05000102;
constexpr DISPID AssemblyDocument_ComponentDefinition = 0x06000102;
// The codes these return are listed in the units namespace at the end of this file.
constexpr DISPID UnitsOfMeasure_LengthUnits = 0x03003901;
constexpr DISPID UnitsOfMeasure_MassUnits = 0x03003903;
constexpr DISPID KeyManager_KeyToText = 0x04004D05;

// Component definitions, features and materials.
constexpr DISPID ComponentDefinition_Occurrences = 0x04001134;
constexpr DISPID ComponentDefinition_Document = 0x04001136;
constexpr DISPID PartComponentDefinition_Features = 0x05000201;
constexpr DISPID PartComponentDefinition_Material = 0x0500020A;
// Mass, CenterOfMass and MomentsOfInertia are read on the object this returns; the testing headers
// give the moments in the order Ixx Iyy Izz Ixy Iyz Ixz.
constexpr DISPID PartComponentDefinition_MassProperties = 0x0500020C;
constexpr DISPID AssemblyComponentDefinition_Constraints = 0x06000201;
constexpr DISPID AssemblyComponentDefinition_Joints = 0x0600022D;
constexpr DISPID Features_NonParametricBasicFeatures = 0x05000413;
constexpr DISPID NonParametricBasicFeatures_Add = 0x0500E901;
constexpr DISPID Material_Density = 0x03007803;
constexpr DISPID MassProperties_Mass = 0x03008703;
constexpr DISPID MassProperties_CenterOfMass = 0x03008706;
constexpr DISPID MassProperties_MomentsOfInertia = 0x03008707;

// Occurrences.
constexpr DISPID Occurrence_Definition = 0x04001333;
// Its result answers IID_OccurrenceEnumerator, and the items are again occurrences, so a nested
// assembly is walked by repeating these members at each level.
constexpr DISPID Occurrence_SubOccurrences = 0x04001335;
constexpr DISPID Occurrence_Transformation = 0x04001336;
constexpr DISPID Occurrence_SurfaceBodies = 0x04001338;
constexpr DISPID Occurrence_Name = 0x0400133B;
constexpr DISPID Occurrence_Grounded = 0x0400133D;
constexpr DISPID Occurrence_Visible = 0x0400133E;
constexpr DISPID Occurrence_DefinitionDocumentType = 0x04001349;
constexpr DISPID Occurrence_OwnGeometry = 0x0400134E;
constexpr DISPID Occurrence_OccurrencePath = 0x04001350;
constexpr DISPID Occurrence_Flexible = 0x04001359;
constexpr DISPID Occurrence_Excluded = 0x04001364;
constexpr DISPID Occurrence_RenderStyle = 0x04001366;
constexpr DISPID Occurrence_GetReferenceKey = 0x7F000016;

// Render styles.
constexpr DISPID RenderStyle_DiffuseColor = 0x03006C01;
constexpr DISPID RenderStyle_SpecularColor = 0x03006C03;
constexpr DISPID RenderStyle_EmissiveColor = 0x03006C05;
constexpr DISPID RenderStyle_AmbientColor = 0x03006C07;
constexpr DISPID RenderStyle_Opacity = 0x03006C09;
constexpr DISPID RenderStyle_Shininess = 0x03006C0A;

// Transient geometry: matrices, points, vectors, curves and surfaces.
constexpr DISPID TransientGeometry_MakePoint = 0x04004685;
constexpr DISPID TransientGeometry_MakeVector = 0x04004687;
constexpr DISPID TransientGeometry_MakeMatrix = 0x04004681;
constexpr DISPID TransientGeometry_MakeLine = 0x04004689;
constexpr DISPID TransientGeometry_MakePlane = 0x0400468B;
constexpr DISPID Matrix_SetCoordinateSystem = 0x04000845;
constexpr DISPID Point_TranslateBy = 0x04000937;
constexpr DISPID Point_VectorTo = 0x04000938;
constexpr DISPID Vector_Normalize = 0x04000A37;
constexpr DISPID Vector_ScaleBy = 0x04000A38;
constexpr DISPID Vector_Copy = 0x04000A39;
constexpr DISPID Vector_CrossProduct = 0x04000A3A;
constexpr DISPID Vector_DotProduct = 0x04000A3B;
constexpr DISPID Vector_IsParallelTo = 0x04000A3C;
constexpr DISPID Plane_DistanceTo = 0x04000D35;
constexpr DISPID Plane_IntersectWithLine = 0x04000D36;
// Zero, the default-member DISPID, as for Collection_Item; the two never meet, since each is
// resolved only on its own kind of object.
constexpr DISPID Matrix_GetMatrixData = 0x00000000;
constexpr DISPID Matrix_Invert = 0x04000835;
constexpr DISPID Matrix_PreMultiplyBy = 0x04000841;
// X, Y and Z take consecutive values for Point, Vector and UnitVector alike, ending 33, 34 and 35
// within each kind's block.
constexpr DISPID Point_X = 0x04000933;
constexpr DISPID Point_Y = 0x04000934;
constexpr DISPID Point_Z = 0x04000935;
constexpr DISPID Point_Transform = 0x04000936;
constexpr DISPID Vector_X = 0x04000A33;
constexpr DISPID Vector_Y = 0x04000A34;
constexpr DISPID Vector_Z = 0x04000A35;
constexpr DISPID Vector_Transform = 0x04000A36;
// UnitVector has its own X, Y and Z values, distinct from Vector's, so which set applies depends
// on the kind of object being read.
constexpr DISPID UnitVector_X = 0x04000B33;
constexpr DISPID UnitVector_Y = 0x04000B34;
constexpr DISPID UnitVector_Z = 0x04000B35;
constexpr DISPID Line_RootPoint = 0x04000C33;
constexpr DISPID Line_Direction = 0x04000C34;
constexpr DISPID Plane_RootPoint = 0x04000D33;
constexpr DISPID Plane_Normal = 0x04000D34;
constexpr DISPID Circle_Center = 0x04001A33;
constexpr DISPID Circle_Normal = 0x04001A34;
constexpr DISPID Ellipse_Center = 0x04001B33;
constexpr DISPID Ellipse_Normal = 0x04001B34;
constexpr DISPID Cylinder_BasePoint = 0x04003803;
constexpr DISPID Cylinder_AxisVector = 0x04003804;
constexpr DISPID Cone_BasePoint = 0x04003933;
constexpr DISPID Cone_AxisVector = 0x04003934;
constexpr DISPID Sphere_CenterPoint = 0x04003A33;
constexpr DISPID Torus_CenterPoint = 0x04003B33;
constexpr DISPID Torus_AxisVector = 0x04003B34;
constexpr DISPID LineSegment_StartPoint = 0x04005203;
constexpr DISPID LineSegment_EndPoint = 0x04005204;
constexpr DISPID CircularArc_Center = 0x04005303;
constexpr DISPID CircularArc_Normal = 0x04005304;
// Gaps and offsets are handed out as parameters, so the number itself needs this second read.
constexpr DISPID Parameter_Value = 0x03003B08;

// Topology and work features.
constexpr DISPID Face_SurfaceType = 0x04002937;
constexpr DISPID Face_Geometry = 0x0400293E;
constexpr DISPID Edge_Geometry = 0x04002C3B;
constexpr DISPID Edge_CurveType = 0x04002C40;
constexpr DISPID Vertex_Point = 0x04002D34;
constexpr DISPID WorkPlane_Plane = 0x05000609;
constexpr DISPID WorkAxis_Line = 0x05001408;
constexpr DISPID WorkPoint_Point = 0x05001D08;

// Assembly constraints.
constexpr DISPID Constraint_Excluded = 0x06000301;
constexpr DISPID Constraint_Name = 0x06000304;
constexpr DISPID Constraint_EntityOne = 0x06000306;
constexpr DISPID Constraint_EntityTwo = 0x06000307;
constexpr DISPID Constraint_AffectedOccurrenceOne = 0x0600030E;
constexpr DISPID Constraint_AffectedOccurrenceTwo = 0x0600030F;
constexpr DISPID ConcentricConstraint_Offset = 0x06000801;
constexpr DISPID DistanceConstraint_Offset = 0x06000A01;
constexpr DISPID SecondDistanceConstraint_Offset = 0x06000C01;

// Assembly joints.
constexpr DISPID Joint_AffectedOccurrenceOne = 0x0600A901;
constexpr DISPID Joint_AffectedOccurrenceTwo = 0x0600A902;
constexpr DISPID Joint_Definition = 0x0600A903;
constexpr DISPID Joint_Name = 0x0600A907;
constexpr DISPID Joint_Suppressed = 0x0600A90D;
constexpr DISPID JointDefinition_JointType = 0x0600A801;
// For every paired member the Two value lies below the One value: OriginTwo is 0x0600A802 and
// OriginOne 0x0600A803, the Two block runs 0x0600A813 to 0x0600A818 and the One block 0x0600A81C
// to 0x0600A821.
constexpr DISPID JointDefinition_OriginTwo = 0x0600A802;
constexpr DISPID JointDefinition_OriginOne = 0x0600A803;
constexpr DISPID JointDefinition_Flip = 0x0600A804;
constexpr DISPID JointDefinition_SecondFlip = 0x0600A805;
constexpr DISPID JointDefinition_Gap = 0x0600A806;
constexpr DISPID JointDefinition_AlignmentTwo = 0x0600A810;
constexpr DISPID JointDefinition_AlignmentOne = 0x0600A811;
// In the testing headers the kind read here decides whether the end's Faces or its offsets and
// references describe the origin.
constexpr DISPID JointDefinition_OriginTwoKind = 0x0600A813;
constexpr DISPID JointDefinition_OriginTwoFirstOffset = 0x0600A814;
constexpr DISPID JointDefinition_OriginTwoFirstReference = 0x0600A815;
constexpr DISPID JointDefinition_OriginTwoSecondOffset = 0x0600A816;
constexpr DISPID JointDefinition_OriginTwoSecondReference = 0x0600A817;
constexpr DISPID JointDefinition_OriginTwoFaces = 0x0600A818;
constexpr DISPID JointDefinition_OriginOneKind = 0x0600A81C;
constexpr DISPID JointDefinition_OriginOneFirstOffset = 0x0600A81D;
constexpr DISPID JointDefinition_OriginOneFirstReference = 0x0600A81E;
constexpr DISPID JointDefinition_OriginOneSecondOffset = 0x0600A81F;
constexpr DISPID JointDefinition_OriginOneSecondReference = 0x0600A820;
constexpr DISPID JointDefinition_OriginOneFaces = 0x0600A821;
constexpr DISPID Origin_Geometry = 0x07008301;
constexpr DISPID Origin_Point = 0x07008305;

// Commands and user interface.
constexpr DISPID CommandManager_CommandCategories = 0x0300331C;
constexpr DISPID CommandManager_ControlDefinitions = 0x0300331D;
constexpr DISPID ControlDefinitions_AddButtonDefinition = 0x03009B02;
constexpr DISPID ButtonDefinition_SwitchedOn = 0x03009A05;
constexpr DISPID ButtonDefinitionSink_Click = 0x03009C81;
constexpr DISPID CommandCategories_Add = 0x03009901;
constexpr DISPID CommandCategory_Add = 0x03009801;
// The manager comes from Application_UserInterfaceManager; its events object delivers
// OnEnvironmentsEvent and OnCommandBarsEvent to sinks advised on DIID_UserInterfaceEventsSink.
constexpr DISPID UserInterfaceManager_CommandBars = 0x0300DD01;
constexpr DISPID UserInterfaceManager_Environments = 0x0300DD04;
constexpr DISPID UserInterfaceManager_UserInterfaceEvents = 0x0300DD0B;
constexpr DISPID UserInterfaceEvents_OnEnvironmentsEvent = 0x03011201;
constexpr DISPID UserInterfaceEvents_OnCommandBarsEvent = 0x03011202;
// A bar's Controls collection takes AddButton and AddPopup, and each control it holds answers
// InternalName and Delete.
constexpr DISPID CommandBars_Add = 0x03008101;
constexpr DISPID CommandBar_Controls = 0x03008202;
constexpr DISPID CommandBar_InternalName = 0x03008207;
constexpr DISPID CommandBarControls_AddButton = 0x03008303;
constexpr DISPID CommandBarControls_AddPopup = 0x03008309;
constexpr DISPID CommandBarControl_Delete = 0x03008404;
constexpr DISPID CommandBarControl_InternalName = 0x0300840E;
// A menu bar reached this way has controls just as a command bar made by CommandBars_Add does.
constexpr DISPID Environment_DefaultMenuBar = 0x03007E11;

// Translator add-ins and their media.
constexpr DISPID ApplicationAddIns_ItemByClassId = 0x03001002;
constexpr DISPID TranslatorAddIn_CanSave = 0x03003009;
constexpr DISPID TranslatorAddIn_SaveAs = 0x0300300B;
constexpr DISPID TransientObjects_MakeTranslationContext = 0x03004901;
constexpr DISPID TransientObjects_CreateDataMedium = 0x03004902;
constexpr DISPID TransientObjects_CreateNameValueMap = 0x03004903;
constexpr DISPID TranslationContext_Kind = 0x03004A01;
constexpr DISPID DataMedium_FileName = 0x03004B01;
// Add takes a name and a value, and Value reads an entry back from the same map.
constexpr DISPID NameValueMap_Add = 0x03004C01;
constexpr DISPID NameValueMap_Value = 0x03004C02;

}  // namespace dispid

/// Host unit codes (Inventor's unit enumeration).
namespace units {
// The eight length codes are consecutive from Centimeter 11268 to Mile 11275 (Millimeter is 11269,
// one more). The five mass codes run from Kilogram 11283 to Ounce 11287, so a single range from
// 11268 to 11287 would also take in codes listed in neither group.
constexpr LONG Centimeter = 11268;
constexpr LONG Millimeter = 11269;
constexpr LONG Meter = 11270;
constexpr LONG Micron = 11271;
constexpr LONG Inch = 11272;
constexpr LONG Foot = 11273;
constexpr LONG Yard = 11274;
constexpr LONG Mile = 11275;
constexpr LONG Kilogram = 11283;
constexpr LONG Gram = 11284;
constexpr LONG Slug = 11285;
constexpr LONG LbMass = 11286;
constexpr LONG Ounce = 11287;
}  // namespace units

/// Host document types.
namespace documenttype {
// The two document kinds differ by one; a reported type equal to neither value is neither a part
// nor an assembly here.
constexpr LONG Part = 12290;
constexpr LONG Assembly = 12291;
}  // namespace documenttype

}  // namespace inventor
