#pragma once

#include <string>

#include "importxml/export.hpp"

/// The element names and fixed values of the import XML. Element writers name
/// elements only through these constants; attribute names are literals.
namespace ImportXmlVocabulary {

/// Root element.
IMPORTXML_API extern const std::string FyrnisImportXML;
/// Value of the root's version attribute.
IMPORTXML_API extern const std::string FormatVersion;
/// Value of the root's xmlns attribute.
IMPORTXML_API extern const std::string Namespace;
/// Value of the root's xmlns:xsi attribute: the XML Schema instance namespace.
IMPORTXML_API extern const std::string SchemaInstanceNamespace;
/// Name of the format's schema file; no writer names it in a document.
IMPORTXML_API extern const std::string SchemaFile;
/// Value of the using attribute of Created.
IMPORTXML_API extern const std::string LinkVersion;
/// Default name prefix of coordinate systems exported as frames.
IMPORTXML_API extern const std::string DefaultFramePrefix;
/// Environment variable that gives another frame prefix.
IMPORTXML_API extern const std::string FramePrefixVariable;

/// Units of one document (attributes mass, length).
IMPORTXML_API extern const std::string ModelUnits;
/// Units of all numbers in the file (attributes mass, length).
IMPORTXML_API extern const std::string DataUnits;
/// The exported assembly.
IMPORTXML_API extern const std::string RootAssembly;
/// List of sub-assembly definitions.
IMPORTXML_API extern const std::string Assemblies;
/// One sub-assembly definition.
IMPORTXML_API extern const std::string Assembly;
/// List of part definitions.
IMPORTXML_API extern const std::string Parts;
/// One part definition.
IMPORTXML_API extern const std::string Part;
/// File of an assembly definition (attributes name, type).
IMPORTXML_API extern const std::string AssemblyFile;
/// File of a part definition (attributes name, type).
IMPORTXML_API extern const std::string PartFile;
/// Defined by the format; no writer uses it.
IMPORTXML_API extern const std::string ModelFile;
/// Tree of placed instances of the root assembly.
IMPORTXML_API extern const std::string InstanceTree;
/// One placed instance.
IMPORTXML_API extern const std::string Instance;
/// Path from the root to an instance, one Uid per level.
IMPORTXML_API extern const std::string InstancePath;
/// One level of an InstancePath.
IMPORTXML_API extern const std::string Uid;
/// Placement: Rotation then Translation.
IMPORTXML_API extern const std::string Transform;
/// Nine numbers, 3x3 rotation row by row.
IMPORTXML_API extern const std::string Rotation;
/// Three numbers.
IMPORTXML_API extern const std::string Translation;
/// Mass properties of a part.
IMPORTXML_API extern const std::string MassProperties;
/// One number.
IMPORTXML_API extern const std::string Mass;
/// Three numbers.
IMPORTXML_API extern const std::string CenterOfMass;
/// Six numbers: Ixx Iyy Izz Iyz Izx Ixy.
IMPORTXML_API extern const std::string Inertia;
/// Colours of a part or instance.
IMPORTXML_API extern const std::string VisualProperties;
/// Colour, attributes r g b a.
IMPORTXML_API extern const std::string Ambient;
/// Colour, attributes r g b a.
IMPORTXML_API extern const std::string Diffuse;
/// Colour, attributes r g b a.
IMPORTXML_API extern const std::string Specular;
/// Colour, attributes r g b a.
IMPORTXML_API extern const std::string Emissive;
/// One number.
IMPORTXML_API extern const std::string Shininess;
/// List of assembly constraints.
IMPORTXML_API extern const std::string Constraints;
/// One of the two geometries of a constraint (attribute geomType).
IMPORTXML_API extern const std::string ConstraintGeometry;
/// Three numbers: a point of a constraint geometry.
IMPORTXML_API extern const std::string Position;
/// Three numbers: a direction of a constraint geometry.
IMPORTXML_API extern const std::string Axis;
/// Constraint element.
IMPORTXML_API extern const std::string Angle;
/// Constraint element.
IMPORTXML_API extern const std::string Coincident;
/// Constraint element.
IMPORTXML_API extern const std::string Concentric;
/// Constraint element.
IMPORTXML_API extern const std::string Distance;
/// Constraint element.
IMPORTXML_API extern const std::string Parallel;
/// Constraint element.
IMPORTXML_API extern const std::string Perpendicular;
/// Constraint element.
IMPORTXML_API extern const std::string Tangent;
/// Constraint element for a constraint kind that is not translated.
IMPORTXML_API extern const std::string UnknownConstraint;
/// Defined by the format; no writer uses it (the rigid attribute is a literal).
IMPORTXML_API extern const std::string Rigid;
/// List of host joints.
IMPORTXML_API extern const std::string Joints;
/// Joint element.
IMPORTXML_API extern const std::string Weld;
/// Joint element.
IMPORTXML_API extern const std::string Revolute;
/// Joint element.
IMPORTXML_API extern const std::string Prismatic;
/// Joint element.
IMPORTXML_API extern const std::string Cylindrical;
/// Joint element.
IMPORTXML_API extern const std::string Planar;
/// Joint element.
IMPORTXML_API extern const std::string Spherical;
/// Joint element for a joint kind that is not translated.
IMPORTXML_API extern const std::string UnknownJoint;
/// Base frame of a joint: InstancePath and Transform.
IMPORTXML_API extern const std::string BaseFrame;
/// Follower frame of a joint: InstancePath and Transform.
IMPORTXML_API extern const std::string FollowerFrame;
/// List of frames.
IMPORTXML_API extern const std::string Frames;
/// One frame.
IMPORTXML_API extern const std::string Frame;
/// geomType of an unrecognised geometry; also the name of a unit that has none.
IMPORTXML_API extern const std::string Unknown;

} // namespace ImportXmlVocabulary
