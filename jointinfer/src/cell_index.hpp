#pragma once

#include "jointinfer/math_types.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tavi {
namespace jointinfer {

/// Buckets kept in the cubic cells of space that hold something; a point near a query
/// lies in one of the cells that `anyNear` visits.
template <class Bucket> class CellGrid {
public:
    CellGrid(double cellSize, double reach) : m_cellSize(cellSize), m_reach(reach) {}

    /// Whether the point lies where cells can be counted.
    bool isPlaceable(const Vector3_T& point) const
    {
        Cell cell;
        return cellOf(point, 0, cell) && cellOf(point, -m_reach, cell) && cellOf(point, m_reach, cell);
    }

    /// The bucket of the point's cell, made from `arguments` when the cell is new; the point
    /// must be placeable.
    template <class... Arguments> Bucket& bucketAt(const Vector3_T& point, const Arguments&... arguments)
    {
        Cell cell;
        cellOf(point, 0, cell);
        auto found = m_cells.find(cell);
        if (found == m_cells.end())
            found = m_cells.emplace(cell, Bucket(arguments...)).first;
        return found->second;
    }

    /// Calls `visit` with the bucket of each cell within the reach of the placeable `query`
    /// until it returns true.
    template <class Visit> bool anyNear(const Vector3_T& query, Visit visit) const
    {
        Cell low, high;
        if (!cellOf(query, -m_reach, low) || !cellOf(query, m_reach, high))
            return false;
        for (std::int64_t x = low.x; x <= high.x; ++x) {
            for (std::int64_t y = low.y; y <= high.y; ++y) {
                for (std::int64_t z = low.z; z <= high.z; ++z) {
                    const auto found = m_cells.find(Cell{x, y, z});
                    if (found != m_cells.end() && visit(found->second))
                        return true;
                }
            }
        }
        return false;
    }

private:
    struct Cell {
        std::int64_t x;
        std::int64_t y;
        std::int64_t z;
        bool operator==(const Cell& other) const { return x == other.x && y == other.y && z == other.z; }
    };
    struct CellHash {
        std::size_t operator()(const Cell& cell) const
        {
            return static_cast<std::size_t>(static_cast<std::uint64_t>(cell.x) * 73856093u ^
                                            static_cast<std::uint64_t>(cell.y) * 19349663u ^
                                            static_cast<std::uint64_t>(cell.z) * 83492791u);
        }
    };

    bool coordinate(double value, double offset, std::int64_t& out) const
    {
        const double scaled = std::floor((value + offset) / m_cellSize);
        if (!(std::fabs(scaled) < 1e15))
            return false;
        out = static_cast<std::int64_t>(scaled);
        return true;
    }

    bool cellOf(const Vector3_T& point, double offset, Cell& cell) const
    {
        return coordinate(point.x(), offset, cell.x) && coordinate(point.y(), offset, cell.y) &&
               coordinate(point.z(), offset, cell.z);
    }

    double m_cellSize;
    double m_reach;
    std::unordered_map<Cell, Bucket, CellHash> m_cells;
};

/// Files entries under points of space in cubic cells, so that a query visits only the entries
/// whose point may lie within `reach` of its own instead of every entry. A prefilter: the
/// caller tests each visited entry exactly. Entries without a point (null) are visited by every
/// query, and a query without a point visits every entry.
class CellIndex {
public:
    CellIndex(double cellSize, double reach) : m_cells(cellSize, reach) {}

    /// Files the entry under the point, or under no point when `point` is null or unplaceable.
    void insert(const Vector3_T* point, std::size_t entry)
    {
        m_all.push_back(entry);
        if (point != nullptr && m_cells.isPlaceable(*point))
            m_cells.bucketAt(*point).push_back(entry);
        else
            m_everywhere.push_back(entry);
    }

    /// Calls `test` with each entry that may lie near `query` until it returns true.
    template <class Test> bool any(const Vector3_T* query, Test test) const
    {
        if (query == nullptr || !m_cells.isPlaceable(*query))
            return anyOf(m_all, test);
        return anyOf(m_everywhere, test) ||
               m_cells.anyNear(*query, [&](const std::vector<std::size_t>& entries) { return anyOf(entries, test); });
    }

private:
    template <class Test> static bool anyOf(const std::vector<std::size_t>& entries, Test& test)
    {
        for (const std::size_t entry : entries) {
            if (test(entry))
                return true;
        }
        return false;
    }

    CellGrid<std::vector<std::size_t>> m_cells;
    std::vector<std::size_t> m_everywhere;
    std::vector<std::size_t> m_all;
};

/// The unit vector of a direction, scaled first so that tiny and huge vectors keep their
/// direction; false for a zero or non-finite vector, which has none.
inline bool unitDirection(const Vector3_T& direction, Vector3_T& unit)
{
    const double largest =
        std::fmax(std::fabs(direction.x()), std::fmax(std::fabs(direction.y()), std::fabs(direction.z())));
    if (!(largest > 0) || !std::isfinite(largest) || std::isnan(direction.x() + direction.y() + direction.z()))
        return false;
    const Vector3_T scaled = direction / largest;
    unit = scaled / scaled.norm();
    return true;
}

// Cells of unit directions a few times wider than the angle: a query spans at most two cells
// along each axis, and directions far outside the angle rarely share its cells.
inline double directionCell(double angle)
{
    return 4 * angle + 1e-12;
}

/// Entries filed under directions: parallel and opposite directions within the angle meet.
class DirectionIndex {
public:
    explicit DirectionIndex(double angle) : m_cells(directionCell(angle), angle + 1e-12) {}

    /// Files the entry under both senses of the direction; without one, under every direction.
    void insert(const Vector3_T& direction, std::size_t entry)
    {
        Vector3_T unit;
        if (!unitDirection(direction, unit)) {
            m_cells.insert(nullptr, entry);
            return;
        }
        const Vector3_T opposite = Vector3_T() - unit;
        m_cells.insert(&unit, entry);
        m_cells.insert(&opposite, entry);
    }

    /// Calls `test` with each entry whose direction may be parallel to `direction`.
    template <class Test> bool any(const Vector3_T& direction, Test test) const
    {
        Vector3_T unit;
        return m_cells.any(unitDirection(direction, unit) ? &unit : nullptr, test);
    }

private:
    CellIndex m_cells;
};

/// Entries filed under points in an octree that grows as points arrive, found again by a
/// narrow double cone: a query visits only the boxes that may hold a point seen from the
/// cone's apex within `angle` of its axis, either way. A prefilter, like CellIndex.
class ConeIndex {
public:
    explicit ConeIndex(double angle) : m_sine(std::sin(angle) * (1 + 1e-6) + 1e-15) {}

    /// Files the entry under the point; a point too far out to place is visited by every query.
    void insert(const Vector3_T& point, std::size_t entry)
    {
        if (!isPlaceable(point)) {
            m_unplaced.push_back(entry);
            return;
        }
        if (m_nodes.empty())
            m_nodes.push_back(Node(point, 1));
        while (!contains(m_nodes[m_root], point))
            growTowards(point);
        std::size_t at = m_root;
        while (!m_nodes[at].isLeaf()) {
            const int octant = octantOf(m_nodes[at], point);
            if (m_nodes[at].children[octant] == kNone)
                m_nodes[at].children[octant] = addChild(at, octant);
            at = m_nodes[at].children[octant];
        }
        m_nodes[at].entries.push_back(Filed{point, entry});
        if (m_nodes[at].entries.size() > kLeafSize && canSplit(m_nodes[at]))
            split(at);
    }

    /// Calls `test` with each entry whose point may lie in the double cone at `apex` along
    /// the unit vector `axis` until it returns true; without an apex, with every entry.
    template <class Test> bool any(const Vector3_T* apex, const Vector3_T& axis, Test& test) const
    {
        for (const std::size_t entry : m_unplaced) {
            if (test(entry))
                return true;
        }
        if (m_nodes.empty())
            return false;
        const bool everywhere = apex == nullptr || !isPlaceable(*apex);
        std::vector<std::size_t> pending(1, m_root);
        while (!pending.empty()) {
            const Node& node = m_nodes[pending.back()];
            pending.pop_back();
            if (!everywhere && outsideCone(node, *apex, axis))
                continue;
            for (const Filed& filed : node.entries) {
                if (test(filed.entry))
                    return true;
            }
            for (const std::size_t child : node.children) {
                if (child != kNone)
                    pending.push_back(child);
            }
        }
        return false;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    static constexpr std::size_t kLeafSize = 8;

    struct Filed {
        Vector3_T point;
        std::size_t entry;
    };
    struct Node {
        Node(const Vector3_T& centreOfBox, double halfSize) : centre(centreOfBox), half(halfSize)
        {
            for (std::size_t& child : children)
                child = kNone;
        }
        bool isLeaf() const { return !divided; }
        Vector3_T centre;
        double half;
        bool divided = false;
        std::size_t children[8];
        std::vector<Filed> entries;
    };

    static bool isPlaceable(const Vector3_T& point)
    {
        return std::fabs(point.x()) < 1e150 && std::fabs(point.y()) < 1e150 && std::fabs(point.z()) < 1e150;
    }

    static bool contains(const Node& node, const Vector3_T& point)
    {
        return std::fabs(point.x() - node.centre.x()) <= node.half &&
               std::fabs(point.y() - node.centre.y()) <= node.half &&
               std::fabs(point.z() - node.centre.z()) <= node.half;
    }

    static int octantOf(const Node& node, const Vector3_T& point)
    {
        return (point.x() >= node.centre.x() ? 1 : 0) | (point.y() >= node.centre.y() ? 2 : 0) |
               (point.z() >= node.centre.z() ? 4 : 0);
    }

    static Vector3_T octantCentre(const Vector3_T& centre, double offset, int octant)
    {
        return Vector3_T(centre.x() + ((octant & 1) ? offset : -offset), centre.y() + ((octant & 2) ? offset : -offset),
                         centre.z() + ((octant & 4) ? offset : -offset));
    }

    // Points closer together than rounding can tell apart stay in one leaf.
    static bool canSplit(const Node& node)
    {
        return node.half > 1e-9 * (1 + largestMagnitude(node.centre));
    }

    std::size_t addChild(std::size_t parent, int octant)
    {
        const double half = m_nodes[parent].half / 2;
        m_nodes.push_back(Node(octantCentre(m_nodes[parent].centre, half, octant), half));
        return m_nodes.size() - 1;
    }

    void split(std::size_t at)
    {
        std::vector<Filed> entries;
        entries.swap(m_nodes[at].entries);
        m_nodes[at].divided = true;
        for (const Filed& filed : entries) {
            const int octant = octantOf(m_nodes[at], filed.point);
            if (m_nodes[at].children[octant] == kNone)
                m_nodes[at].children[octant] = addChild(at, octant);
            m_nodes[m_nodes[at].children[octant]].entries.push_back(filed);
        }
    }

    // A root of twice the size, with the old root as the octant that lies away from the point.
    void growTowards(const Vector3_T& point)
    {
        const Node& old = m_nodes[m_root];
        const int towards = octantOf(old, point);
        Node root(octantCentre(old.centre, old.half, towards), 2 * old.half);
        root.divided = true;
        root.children[7 - towards] = m_root;
        m_nodes.push_back(root);
        m_root = m_nodes.size() - 1;
    }

    // No point q of the box lies within the cone: the distance of q from the axis line is at
    // least that of the centre less the box's radius, while inside the cone it is at most the
    // sine of the angle times the distance of q from the apex. The slack covers the rounding of
    // box centres and offsets, which grows with the coordinates.
    bool outsideCone(const Node& node, const Vector3_T& apex, const Vector3_T& axis) const
    {
        const Vector3_T offset = node.centre - apex;
        const double radius = node.half * 1.7320508075688774;
        const double slack = 1e-12 * (largestMagnitude(node.centre) + largestMagnitude(apex) + radius);
        const double fromAxis = offset.cross(axis).norm();
        return fromAxis - radius - slack > (offset.norm() + radius) * m_sine;
    }

    static double largestMagnitude(const Vector3_T& v)
    {
        return std::fmax(std::fabs(v.x()), std::fmax(std::fabs(v.y()), std::fabs(v.z())));
    }

    double m_sine;
    std::vector<Node> m_nodes;
    std::size_t m_root = 0;
    std::vector<std::size_t> m_unplaced;
};

/// Entries filed under lines (a point and a direction): a query by a line visits only the
/// entries whose direction may be parallel to its own and whose point may lie on it, a point
/// counting as on the line when it is seen from the query's point along the line's direction
/// within the angle.
class LineIndex {
public:
    explicit LineIndex(double angle)
        : m_angle(angle), m_directions(directionCell(angle), angle + 1e-12), m_undirected(angle)
    {
    }

    /// Files the entry under the line; without a direction, under every direction.
    void insert(const Vector3_T& point, const Vector3_T& direction, std::size_t entry)
    {
        m_all.push_back(entry);
        Vector3_T unit;
        if (!unitDirection(direction, unit)) {
            m_undirected.insert(point, entry);
            return;
        }
        const Vector3_T opposite = Vector3_T() - unit;
        for (const Vector3_T& sense : {unit, opposite})
            m_directions.bucketAt(sense, m_angle).insert(point, entry);
    }

    /// Calls `test` with each entry that may lie on the line until it returns true.
    template <class Test> bool any(const Vector3_T& point, const Vector3_T& direction, Test test) const
    {
        Vector3_T unit;
        if (!unitDirection(direction, unit)) {
            for (const std::size_t entry : m_all) {
                if (test(entry))
                    return true;
            }
            return false;
        }
        const auto inCone = [&](const ConeIndex& cone) { return cone.any(&point, unit, test); };
        return inCone(m_undirected) || m_directions.anyNear(unit, inCone);
    }

private:
    double m_angle;
    CellGrid<ConeIndex> m_directions;
    ConeIndex m_undirected;
    std::vector<std::size_t> m_all;
};

} // namespace jointinfer
} // namespace tavi
