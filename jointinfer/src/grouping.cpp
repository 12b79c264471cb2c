/*
 * Collects constraints into groups and turns each group into one connection. A group holds every
 * constraint joining the same pair of geometry keys on the same instance paths, in either side
 * order. computeConnections walks the groups in key order. For each group, removeRedundant drops
 * constraints equivalent to an earlier one of the same code, then applies the first redundancy
 * rule that removes anything. The size of what remains picks the builder. FiledConstraints and the
 * per-instance direction indexes only narrow which pairs reach the exact isEquivalent or
 * isParallel test.
 */
#include "jointinfer/constraints2connections.hpp"

#include "cell_index.hpp"
#include "directions.hpp"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <iterator>
#include <tuple>

namespace tavi {
namespace jointinfer {
namespace {

// Rules that drop constraints implied by others, tried in order: keep code, drop code.
constexpr struct {
    // A code is two geometry short names followed by a constraint short name, as in "PlnPlnCn". A
    // drop-code constraint goes only when its axis is parallel to geometry one of a keep-code
    // constraint on the same instance.
    const char* keep;
    const char* drop;
} kRedundancyRules[] = {
    {"PlnPlnCn", "PlnPlnDt"}, {"PlnPlnCn", "PlnPlnPl"}, {"PlnPlnCn", "PlnPlnPp"}, {"PlnPlnCn", "PlnPlnAn"},
    {"PlnPlnCn", "LinLinPl"}, {"PlnPlnDt", "PlnPlnPl"}, {"PlnPlnDt", "PlnPlnPp"}, {"PlnPlnDt", "PlnPlnAn"},
    {"PlnPlnDt", "LinLinPl"}, {"CylCylCc", "LinLinCn"}, {"CylCylCc", "LinLinDt"}, {"CylCylCc", "LinLinPl"},
    {"CylCylCc", "PlnPlnPl"}, {"CylCylCc", "PlnPlnPp"}, {"LinLinCn", "LinLinPl"}, {"LinLinCn", "LinLinDt"},
    {"LinLinDt", "LinLinPl"}, {"LinLinCn", "PlnPlnPl"}, {"LinLinCn", "PlnPlnPp"},
};

// Two points are equivalent closer than 1e-8; the reach leaves room for rounding.
constexpr double kPointCell = 1e-5;
constexpr double kPointReach = 2e-8;

// The constraints filed under one pair code, indexed by where their geometry one lies, so that
// looking for an equivalent constraint visits only those that can be equivalent: points by
// place, planes by normal, other features by their line. A constraint with a side that lacks
// its direction is equivalent to none, so it is kept but never indexed nor looked up.
class FiledConstraints {
public:
    // Normals and lines match within angleTolerance, which is 0.0005 degrees in radians.
    FiledConstraints() : m_points(kPointCell, kPointReach), m_directions(angleTolerance), m_lines(angleTolerance) {}

    bool hasEquivalent(const Constraint& candidate) const
    {
        if (lacksDirection(candidate))
            return false;
        const auto equivalent = [&](std::size_t entry) { return m_constraints[entry].isEquivalent(candidate); };
        // Entries are filed by their geometry one, and an equivalent constraint may list its sides
        // the other way round, so both candidate sides are searched. Each hit is confirmed by
        // isEquivalent.
        return anyNear(candidate.getGeometryOne(), equivalent) || anyNear(candidate.getGeometryTwo(), equivalent);
    }

    void add(const Constraint& constraint)
    {
        const ConstraintGeometry& one = constraint.getGeometryOne();
        // The entry number is the constraint's position in m_constraints, taken before the push;
        // the indexes hand it back to hasEquivalent.
        const std::size_t entry = m_constraints.size();
        m_constraints.push_back(constraint);
        if (lacksDirection(constraint))
            return;
        switch (one.getType()) {
        case ConstraintGeometry::Point:
            m_points.insert(&one.getPosition(), entry);
            break;
        case ConstraintGeometry::Plane:
            m_directions.insert(one.getAxis(), entry);
            break;
        default:
            m_lines.insert(one.getPosition(), one.getAxis(), entry);
            break;
        }
    }

    // Mutable so that removeRedundant can move the kept constraints out after the last lookup.
    std::vector<Constraint>& constraints() { return m_constraints; }

private:
    // The searched geometry's type picks the index, so a point only meets entries whose geometry
    // one is a point; test receives each entry number found near it.
    template <class Test> bool anyNear(const ConstraintGeometry& geometry, Test test) const
    {
        switch (geometry.getType()) {
        case ConstraintGeometry::Point:
            return m_points.any(&geometry.getPosition(), test);
        case ConstraintGeometry::Plane:
            return m_directions.any(geometry.getAxis(), test);
        default:
            return m_lines.any(geometry.getPosition(), geometry.getAxis(), test);
        }
    }

    std::vector<Constraint> m_constraints;
    CellIndex m_points;
    DirectionIndex m_directions;
    LineIndex m_lines;
};

} // namespace

bool Constraints2Connections::GroupKey::operator<(const GroupKey& other) const
{
    return std::tie(text, lowKey, highKey, lowPath, highPath) <
           std::tie(other.text, other.lowKey, other.highKey, other.lowPath, other.highPath);
}

Constraints2Connections::GroupKey Constraints2Connections::groupKeyOf(const Constraint& constraint)
{
    const ConstraintGeometry& one = constraint.getGeometryOne();
    const ConstraintGeometry& two = constraint.getGeometryTwo();
    // Ordering by key, then by path, makes the group key the same whichever side is listed first.
    // With equal key and path, <= takes geometry one as low.
    const bool oneIsLow = std::make_tuple(one.getKey(), std::cref(one.getInstUidPath())) <=
                          std::make_tuple(two.getKey(), std::cref(two.getInstUidPath()));
    const ConstraintGeometry& low = oneIsLow ? one : two;
    const ConstraintGeometry& high = oneIsLow ? two : one;
    // If keys print as "1" and "23" in one constraint and as "12" and "3" in another, both texts
    // read "123". Only lowKey and highKey keep those groups apart.
    return GroupKey{boost::lexical_cast<std::string>(low.getKey()) + boost::lexical_cast<std::string>(high.getKey()),
                    low.getKey(), high.getKey(), low.getInstUidPath(), high.getInstUidPath()};
}

Constraints2Connections::Constraints2Connections() = default;
Constraints2Connections::Constraints2Connections(const Constraints2Connections& other) = default;
Constraints2Connections::Constraints2Connections(Constraints2Connections&& other) noexcept = default;
Constraints2Connections& Constraints2Connections::operator=(const Constraints2Connections& other) = default;
Constraints2Connections& Constraints2Connections::operator=(Constraints2Connections&& other) noexcept = default;
Constraints2Connections::~Constraints2Connections() = default;

const std::vector<Connection>& Constraints2Connections::getConnections() const
{
    return m_connections;
}

void Constraints2Connections::add(const Constraint& constraint)
{
    m_groups[groupKeyOf(constraint)].push_back(constraint);
}

void Constraints2Connections::computeConnections()
{
    // One connection per group, in key order, appended to m_connections without clearing it, so a
    // second call appends every group again.
    for (const auto& group : m_groups)
        m_connections.push_back(computeConnection(group.second));
}

Connection Constraints2Connections::computeConnection(const std::vector<Constraint>& group) const
{
    std::vector<Constraint> reduced = removeRedundant(group);
    Connection connection = [&] {
        // Reduction always keeps at least one constraint, so the default case handles four or
        // more.
        switch (reduced.size()) {
        case 1:
            // This changes only the copy in reduced; the group stored as original constraints
            // stays as given.
            reduced.front().revertGeometryTypeIfNeeded();
            return processSingle(reduced);
        case 2:
            return processTwo(reduced);
        case 3:
            return processThree(reduced);
        default:
            return processGeneral(reduced);
        }
    }();
    connection.setOriginalConstraints(group);
    return connection;
}

std::vector<Constraint> Constraints2Connections::removeRedundant(const std::vector<Constraint>& group) const
{
    std::map<std::string, FiledConstraints> filed;
    bool dropped = false;
    for (const Constraint& constraint : group) {
        FiledConstraints& sameCode = filed[constraint.getConstraintType()];
        if (sameCode.hasEquivalent(constraint))
            dropped = true;
        else
            sameCode.add(constraint);
    }

    ConstraintsByCode byCode;
    for (auto& entry : filed)
        byCode.emplace(entry.first, std::move(entry.second.constraints()));

    bool removed = false;
    // Stops at the first rule that removes anything, so at most one rule applies per call.
    for (const auto& rule : kRedundancyRules) {
        if (removeIfParallel(byCode, rule.keep, rule.drop)) {
            removed = true;
            break;
        }
    }
    // With nothing removed, the input order is returned. Otherwise the result is regrouped by code
    // in map order. Example: Pl, Cn, Cn' with Cn' equivalent to Cn gives Cn, Pl, or just Cn if Pl
    // is parallel to Cn.
    if (!dropped && !removed)
        return group;

    std::vector<Constraint> reduced;
    for (auto& entry : byCode)
        std::move(entry.second.begin(), entry.second.end(), std::back_inserter(reduced));
    return reduced;
}

bool Constraints2Connections::removeIfParallel(ConstraintsByCode& byCode, const std::string& keepCode,
                                               const std::string& dropCode) const
{
    const auto keep = byCode.find(keepCode);
    if (keep == byCode.end() || byCode.find(dropCode) == byCode.end())
        return false;
    std::vector<const ConstraintGeometry*> references;
    references.reserve(keep->second.size());
    for (const Constraint& kept : keep->second) {
        // A keep-code constraint without a direction gives no reference, since its zero axis would
        // be parallel to everything.
        if (!lacksDirection(kept))
            references.push_back(&kept.getGeometryOne());
    }
    return removeIfParallel(byCode, dropCode, references);
}

bool Constraints2Connections::removeIfParallel(ConstraintsByCode& byCode, const std::string& code,
                                               const std::vector<const ConstraintGeometry*>& references) const
{
    const auto drop = byCode.find(code);
    if (drop == byCode.end() || references.empty())
        return false;

    // The references' axes, per instance, in an index that finds parallel axes quickly.
    std::vector<const ConstraintGeometry*> instances;
    std::vector<DirectionIndex> axesOnInstance;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const ConstraintGeometry& reference = *references[i];
        const auto same = std::find_if(instances.begin(), instances.end(), [&](const ConstraintGeometry* instance) {
            return instance->isOnSameInstance(reference);
        });
        // Taken before the push, so for a new instance the slot equals the index that the push
        // creates.
        const std::size_t slot = static_cast<std::size_t>(same - instances.begin());
        if (same == instances.end()) {
            instances.push_back(&reference);
            axesOnInstance.emplace_back(angleTolerance);
        }
        axesOnInstance[slot].insert(reference.getAxis(), i);
    }

    const auto parallelToAReference = [&](const Constraint& candidate) {
        if (lacksDirection(candidate))
            return false;
        for (std::size_t slot = 0; slot < instances.size(); ++slot) {
            // The candidate side compared is the one geometryOn matches to this slot's instance,
            // so axes are only compared within one instance.
            const Vector3_T& axis = candidate.geometryOn(*instances[slot]).getAxis();
            const auto parallel = [&](std::size_t i) { return Constraint::isParallel(references[i]->getAxis(), axis); };
            // The index only narrows the search to within angleTolerance; isParallel decides each
            // reference.
            if (axesOnInstance[slot].any(axis, parallel))
                return true;
        }
        return false;
    };
    std::vector<Constraint>& constraints = drop->second;
    const auto firstRemoved = std::remove_if(constraints.begin(), constraints.end(), parallelToAReference);
    const bool removed = firstRemoved != constraints.end();
    constraints.erase(firstRemoved, constraints.end());
    // An emptied code is erased, so later rules and the final regrouping treat it as absent.
    if (constraints.empty())
        byCode.erase(drop);
    return removed;
}

} // namespace jointinfer
} // namespace tavi
