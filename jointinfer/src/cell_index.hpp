#pragma once

#include "jointinfer/math_types.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tavi {
namespace jointinfer {

/// Files entries under points of space in cubic cells, so that a query visits only the entries
/// whose point may lie within `reach` of its own instead of every entry. A prefilter: the
/// caller tests each visited entry exactly. Entries without a point (null) are visited by every
/// query, and a query without a point visits every entry.
class CellIndex {
public:
    CellIndex(double cellSize, double reach) : m_cellSize(cellSize), m_reach(reach) {}

    /// Files the entry under the point, or under no point when `point` is null or unplaceable.
    void insert(const Vector3_T* point, std::size_t entry)
    {
        m_all.push_back(entry);
        Cell cell;
        if (point != nullptr && cellOf(*point, 0, cell))
            m_cells[cell].push_back(entry);
        else
            m_everywhere.push_back(entry);
    }

    /// Calls `test` with each entry that may lie near `query` until it returns true.
    template <class Test> bool any(const Vector3_T* query, Test test) const
    {
        Cell low, high;
        if (query == nullptr || !cellOf(*query, -m_reach, low) || !cellOf(*query, m_reach, high))
            return anyOf(m_all, test);
        if (anyOf(m_everywhere, test))
            return true;
        for (std::int64_t x = low.x; x <= high.x; ++x) {
            for (std::int64_t y = low.y; y <= high.y; ++y) {
                for (std::int64_t z = low.z; z <= high.z; ++z) {
                    const auto found = m_cells.find(Cell{x, y, z});
                    if (found != m_cells.end() && anyOf(found->second, test))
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

    template <class Test> static bool anyOf(const std::vector<std::size_t>& entries, Test& test)
    {
        for (const std::size_t entry : entries) {
            if (test(entry))
                return true;
        }
        return false;
    }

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
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> m_cells;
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

/// Entries filed under directions: parallel and opposite directions within the angle meet.
class DirectionIndex {
public:
    explicit DirectionIndex(double angle) : m_cells(1e-3, angle + 1e-12) {}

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

} // namespace jointinfer
} // namespace tavi
