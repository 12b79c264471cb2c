/*
 * Holds the name tables for geometry, constraint and connection kinds, and builds from them the
 * process-wide lookup maps. These are lower-cased constraint names, geometry spellings, and
 * single-constraint codes mapped to connection types. Row i of each name table belongs to enum
 * value i. Every read by index goes through a range check, so an unlisted value falls back to
 * Unknown.
 */
#include "names.hpp"

#include "foundutil/foundutil.hpp"
#include "jointinfer/constraints2connections.hpp"

namespace tavi {
namespace jointinfer {
namespace {

// Read by enum value, so the rows follow the enum order. The short names join into codes such as
// "PntPntCn".
constexpr KindNames kGeometryNames[] = {
    {"Point", "Pnt"},    {"Line", "Lin"},   {"Plane", "Pln"},     {"Cylinder", "Cyl"},
    {"Circle", "Cir"},   {"Sphere", "Sph"}, {"Unknown", "Unk"},
};

constexpr KindNames kConstraintNames[] = {
    {"Coincident", "Cn"}, {"Distance", "Dt"}, {"Concentric", "Cc"}, {"Perpendicular", "Pp"}, {"Parallel", "Pl"},
    {"Angle", "An"},      {"Tangent", "Tn"},  {"Rigid", "Rg"},      {"Unknown", "Un"},
};

constexpr const char* kConnectionNames[] = {
    "SixDof",   "Bearing",     "Bushing",     "Cartesian", "ConstantVelocity", "Cylindrical", "Gimbal", "LeadScrew",
    "PinSlot",  "Planar",      "Prismatic",   "Rectangular", "Revolute",       "Spherical",   "Telescoping",
    "Universal", "Weld",       "Parallel",    "Distance",  "Perpendicular",    "Unknown",     "Failed",
};

// Several spellings share a type: elliptical cylinders and cones read as Cylinder, ellipses as
// Circle. Keys are already lower case, as lookupKey produces.
constexpr struct {
    const char* key;
    ConstraintGeometry::Type type;
} kGeometryLookups[] = {
    {"point", ConstraintGeometry::Point},   {"line", ConstraintGeometry::Line},
    {"plane", ConstraintGeometry::Plane},   {"cylinder", ConstraintGeometry::Cylinder},
    {"ellipticalcylinder", ConstraintGeometry::Cylinder}, {"cone", ConstraintGeometry::Cylinder},
    {"circle", ConstraintGeometry::Circle}, {"ellipse", ConstraintGeometry::Circle},
    {"sphere", ConstraintGeometry::Sphere},
};

// The single-constraint decisions, in insertion order; an insertion never replaces a code
// already present, so the later Perpendicular rows of "LinCylPl" and "CylLinPl" stay unused.
constexpr struct {
    const char* code;
    Connection::Type type;
} kSingleConstraintRows[] = {
    {"PntPntCn", Connection::Spherical},     {"SphSphCn", Connection::Spherical},
    {"PntPntRg", Connection::Weld},          {"CirCirCn", Connection::Revolute},
    {"PntLinCn", Connection::Telescoping},   {"LinPntCn", Connection::Telescoping},
    {"CylPntCn", Connection::Telescoping},   {"PntCylCn", Connection::Telescoping},
    {"LinLinCn", Connection::Cylindrical},   {"LinCylCn", Connection::Cylindrical},
    {"CylLinCn", Connection::Cylindrical},   {"CylCylCn", Connection::Cylindrical},
    {"CylCirCn", Connection::Cylindrical},   {"CirCylCn", Connection::Cylindrical},
    {"CylCylCc", Connection::Cylindrical},   {"CirCirCc", Connection::Cylindrical},
    {"CylCirCc", Connection::Cylindrical},   {"CirCylCc", Connection::Cylindrical},
    {"CylLinCc", Connection::Cylindrical},   {"LinCylCc", Connection::Cylindrical},
    {"SphSphCc", Connection::Spherical},     {"PlnPlnCn", Connection::Planar},
    {"PlnPlnDt", Connection::Planar},        {"PlnPlnPl", Connection::Parallel},
    {"LinLinPl", Connection::Parallel},      {"CylCylPl", Connection::Parallel},
    {"LinCylPl", Connection::Parallel},      {"CylLinPl", Connection::Parallel},
    {"PlnPlnPp", Connection::Perpendicular}, {"LinLinPp", Connection::Perpendicular},
    {"CylCylPp", Connection::Perpendicular}, {"LinCylPl", Connection::Perpendicular},
    {"CylLinPl", Connection::Perpendicular}, {"PntPntDt", Connection::Distance},
};

// The number of rows, worked out at compile time, for example 7 for kGeometryNames.
template <class Table> constexpr int countOf(const Table& table)
{
    return static_cast<int>(sizeof(table) / sizeof(table[0]));
}

} // namespace

ConstraintGeometry::Type listedOrUnknown(ConstraintGeometry::Type type)
{
    // Negative values and values past the last row, such as 7 against the seven geometry rows,
    // read as Unknown.
    return type >= 0 && type < countOf(kGeometryNames) ? type : ConstraintGeometry::Unknown;
}

Constraint::Type listedOrUnknown(Constraint::Type type)
{
    return type >= 0 && type < countOf(kConstraintNames) ? type : Constraint::Unknown;
}

const KindNames& namesOf(ConstraintGeometry::Type type)
{
    // Indexing with the checked value means an unlisted type never reads past the table.
    return kGeometryNames[listedOrUnknown(type)];
}

const KindNames& namesOf(Constraint::Type type)
{
    return kConstraintNames[listedOrUnknown(type)];
}

const char* nameOf(Connection::Type type)
{
    // Falls back to the literal instead of indexing, so every value yields some name.
    return type >= 0 && type < countOf(kConnectionNames) ? kConnectionNames[type] : "Unknown";
}

std::string lookupKey(const std::string& name)
{
    // Byte by byte and independent of the process locale: only ASCII letters change.
    std::string key = name;
    // For example "Coincident" becomes "coincident"; every byte outside A to Z, non-ASCII ones
    // included, passes through unchanged.
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

namespace {

std::map<std::string, Constraint::Type> createConstraintNameMap()
{
    std::map<std::string, Constraint::Type> map;
    // Stops before Unknown, so "unknown" is never a key; on a duplicate key, emplace keeps the
    // first type.
    for (int type = Constraint::Coincident; type < Constraint::Unknown; ++type)
        map.emplace(lookupKey(kConstraintNames[type].name), static_cast<Constraint::Type>(type));
    return map;
}

std::map<std::string, ConstraintGeometry::Type> createGeometryNameMap()
{
    std::map<std::string, ConstraintGeometry::Type> map;
    for (const auto& lookup : kGeometryLookups)
        map.emplace(lookup.key, lookup.type);
    return map;
}

} // namespace

std::map<std::string, Connection::Type> Constraints2Connections::createSingleConstraintMap()
{
    std::map<std::string, Connection::Type> map;
    // Mixed geometry pairs are listed in both orders, as "PntLinCn" and "LinPntCn".
    for (const auto& row : kSingleConstraintRows)
        map.insert({row.code, row.type});
    return map;
}

// The process-wide values, built at load in this order and only read afterwards.
const std::map<std::string, Constraint::Type> Constraint::s_zMapEnum = createConstraintNameMap();
const std::map<std::string, ConstraintGeometry::Type> ConstraintGeometry::s_zMapEnum = createGeometryNameMap();
// About 8.7e-6 radians; the equivalence and parallel lookups in grouping use it as their angular
// tolerance.
const double angleTolerance = tavf_get_pi() * 0.0005 / 180.0;
const std::map<std::string, Connection::Type> Constraints2Connections::s_zMapSingle =
    Constraints2Connections::createSingleConstraintMap();

} // namespace jointinfer
} // namespace tavi
