/*
 * Checks sixty-one text constants of ImportXmlVocabulary against their spellings, written out
 * literally, so a changed constant shows up as a failing row. Each row pairs a reference to a
 * constant with its expected text. The compile-time row count and the set of constant addresses
 * together keep the table at 61 rows naming 61 different constants.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "importxml/import_xml_vocabulary.hpp"

namespace {

// Holds a reference rather than a copy of the constant, so the test can compare constant addresses
// as well as texts.
struct VocabularyText {
    const std::string &constant;
    const char *text;
};

namespace v = ImportXmlVocabulary;

// The format's texts, written out from its description.
const VocabularyText kTexts[] = {
    {v::FyrnisImportXML, "FyrnisImportXML"},
    {v::FormatVersion, "2.0"},
    {v::Namespace, "urn:orvane:Fyrnis:import"},
    {v::SchemaInstanceNamespace, "http://www.w3.org/2001/XMLSchema-instance"},
    {v::SchemaFile, "FyrnisImportXML.xsd"},
    {v::LinkVersion, "Fyrnis Link Version 7.2"},
    {v::DefaultFramePrefix, "VARNLINK_"},
    {v::FramePrefixVariable, "ORV_VARNLINK_CSEXPORT_PRE"},
    {v::ModelUnits, "ModelUnits"},
    {v::DataUnits, "DataUnits"},
    {v::RootAssembly, "RootAssembly"},
    {v::Assemblies, "Assemblies"},
    {v::Assembly, "Assembly"},
    {v::Parts, "Parts"},
    {v::Part, "Part"},
    {v::AssemblyFile, "AssemblyFile"},
    {v::PartFile, "PartFile"},
    {v::ModelFile, "ModelFile"},
    {v::InstanceTree, "InstanceTree"},
    {v::Instance, "Instance"},
    {v::InstancePath, "InstancePath"},
    {v::Uid, "Uid"},
    {v::Transform, "Transform"},
    {v::Rotation, "Rotation"},
    {v::Translation, "Translation"},
    {v::MassProperties, "MassProperties"},
    {v::Mass, "Mass"},
    {v::CenterOfMass, "CenterOfMass"},
    {v::Inertia, "Inertia"},
    {v::VisualProperties, "VisualProperties"},
    {v::Ambient, "Ambient"},
    {v::Diffuse, "Diffuse"},
    {v::Specular, "Specular"},
    {v::Emissive, "Emissive"},
    {v::Shininess, "Shininess"},
    {v::Constraints, "Constraints"},
    {v::ConstraintGeometry, "ConstraintGeometry"},
    {v::Position, "Position"},
    {v::Axis, "Axis"},
    {v::Angle, "Angle"},
    {v::Coincident, "Coincident"},
    {v::Concentric, "Concentric"},
    {v::Distance, "Distance"},
    {v::Parallel, "Parallel"},
    {v::Perpendicular, "Perpendicular"},
    {v::Tangent, "Tangent"},
    {v::UnknownConstraint, "UnknownConstraint"},
    {v::Rigid, "Rigid"},
    {v::Joints, "Joints"},
    {v::Weld, "Weld"},
    {v::Revolute, "Revolute"},
    {v::Prismatic, "Prismatic"},
    {v::Cylindrical, "Cylindrical"},
    {v::Planar, "Planar"},
    {v::Spherical, "Spherical"},
    {v::UnknownJoint, "UnknownJoint"},
    {v::BaseFrame, "BaseFrame"},
    {v::FollowerFrame, "FollowerFrame"},
    {v::Frames, "Frames"},
    {v::Frame, "Frame"},
    {v::Unknown, "Unknown"},
};

// Fails the build when a row is added or removed without this count changing with it.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == 61, "the format has 61 texts");

TEST(ImportXmlVocabulary, EveryTextIsSpelledAsTheFormatHasIt)
{
    // Collects addresses, not texts. A row pointing at the same constant as another row, in place
    // of the one it should name, still passes the text check but leaves fewer than 61 distinct
    // addresses.
    std::set<const std::string *> constants;
    for (const VocabularyText &entry : kTexts) {
        // Compares a std::string with a C string through operator==, so contents are compared, not
        // pointers.
        EXPECT_EQ(entry.constant, entry.text);
        constants.insert(&entry.constant);
    }
    // Each row names a constant of its own.
    EXPECT_EQ(constants.size(), 61u);
}

} // namespace
