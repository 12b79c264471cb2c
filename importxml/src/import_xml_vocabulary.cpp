/*
 * Defines the text of each import XML vocabulary constant; every element name is spelled exactly
 * like its constant, and the rest are fixed root values, the Created version text and the
 * frame-prefix settings.
 */
#include "importxml/import_xml_vocabulary.hpp"

namespace ImportXmlVocabulary {

// Document frame and fixed values.
const std::string FyrnisImportXML         = "FyrnisImportXML";
// FormatVersion, Namespace and SchemaInstanceNamespace are written verbatim into the root of every
// document, so changing one changes what every exported file declares.
const std::string FormatVersion           = "2.0";
const std::string Namespace               = "urn:orvane:Fyrnis:import";
// This must stay exactly this text, since XML processors match namespace names character by
// character to recognise xsi attributes.
const std::string SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
const std::string SchemaFile              = "FyrnisImportXML.xsd";
const std::string LinkVersion             = "Fyrnis Link Version 7.2";
const std::string DefaultFramePrefix      = "VARNLINK_";
// This is the variable's name to look up in the environment; the prefix is the variable's value.
const std::string FramePrefixVariable     = "ORV_VARNLINK_CSEXPORT_PRE";

// Units and definitions.
const std::string ModelUnits       = "ModelUnits";
// Like every constant here, this is a std::string built during dynamic initialization, so static
// initializers in other files must not read it: their order relative to this file is unspecified
// and the string may not yet be constructed.
const std::string DataUnits        = "DataUnits";
const std::string RootAssembly     = "RootAssembly";
const std::string Assemblies       = "Assemblies";
const std::string Assembly         = "Assembly";
const std::string Parts            = "Parts";
const std::string Part             = "Part";
const std::string AssemblyFile     = "AssemblyFile";
const std::string PartFile         = "PartFile";
const std::string ModelFile        = "ModelFile";

// Instances and placements.
const std::string InstanceTree     = "InstanceTree";
const std::string Instance         = "Instance";
const std::string InstancePath     = "InstancePath";
const std::string Uid              = "Uid";
const std::string Transform        = "Transform";
const std::string Rotation         = "Rotation";
const std::string Translation      = "Translation";

// Mass and visual properties.
const std::string MassProperties   = "MassProperties";
const std::string Mass             = "Mass";
const std::string CenterOfMass     = "CenterOfMass";
const std::string Inertia          = "Inertia";
const std::string VisualProperties = "VisualProperties";
const std::string Ambient          = "Ambient";
const std::string Diffuse          = "Diffuse";
const std::string Specular         = "Specular";
const std::string Emissive         = "Emissive";
const std::string Shininess        = "Shininess";

// Constraints.
const std::string Constraints        = "Constraints";
const std::string ConstraintGeometry = "ConstraintGeometry";
const std::string Position           = "Position";
const std::string Axis               = "Axis";
const std::string Angle              = "Angle";
const std::string Coincident         = "Coincident";
const std::string Concentric         = "Concentric";
const std::string Distance           = "Distance";
const std::string Parallel           = "Parallel";
const std::string Perpendicular      = "Perpendicular";
const std::string Tangent            = "Tangent";
const std::string UnknownConstraint  = "UnknownConstraint";
const std::string Rigid              = "Rigid";

// Joints and frames.
const std::string Joints           = "Joints";
const std::string Weld             = "Weld";
const std::string Revolute         = "Revolute";
const std::string Prismatic        = "Prismatic";
const std::string Cylindrical      = "Cylindrical";
const std::string Planar           = "Planar";
const std::string Spherical        = "Spherical";
const std::string UnknownJoint     = "UnknownJoint";
const std::string BaseFrame        = "BaseFrame";
const std::string FollowerFrame    = "FollowerFrame";
const std::string Frames           = "Frames";
const std::string Frame            = "Frame";
// One text serves both geomType and unit names, so changing it changes both.
const std::string Unknown          = "Unknown";

} // namespace ImportXmlVocabulary
