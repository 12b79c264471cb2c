#include "jointinfer/constraints2connections.hpp"

#include "foundutil/foundutil.hpp"

#include <cstdio>
#include <iostream>

namespace tavi {
namespace jointinfer {
namespace {

// The uids joined by "/"; empty for a frame without uid.
std::string uidPathOf(const Frame& frame)
{
    const std::vector<std::string>& uids = frame.getInstUids();
    std::string path;
    for (std::size_t i = 0; i < uids.size(); ++i)
        path += (i == 0 ? "" : "/") + uids[i];
    return path;
}

void printNames(const std::vector<Constraint>& constraints)
{
    for (const Constraint& constraint : constraints)
        std::cout << "  Name: " << constraint.getName() << std::endl;
}

} // namespace

void Constraints2Connections::print(const std::vector<std::string>& names) const
{
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        const Connection& connection = m_connections[i];
        // A caller that passes too few labels gets empty ones.
        const std::string label = i < names.size() ? names[i] : std::string();
        std::cout << "Connection " << i + 1 << std::endl;
        std::cout << "  Name: " << label << std::endl;
        std::cout << "  Type: " << connection.getTypeName() << std::endl;
        std::cout << "  Constraints Used" << std::endl;
        std::cout << "  ----------------" << std::endl;
        printNames(connection.getConstraints());
        if (connection.getOriginalConstraints().size() != connection.getConstraints().size()) {
            std::cout << "  Constraints Original" << std::endl;
            std::cout << "  --------------------" << std::endl;
            printNames(connection.getOriginalConstraints());
        }
        std::cout << "  Base Frame" << std::endl;
        std::cout << "  ----------" << std::endl;
        std::cout << "  " << uidPathOf(connection.getBaseFrame()) << std::endl;
        printFrameRows(connection.getBaseFrame());
        std::cout << "  Follower Frame" << std::endl;
        std::cout << "  --------------" << std::endl;
        std::cout << "  " << uidPathOf(connection.getFollowerFrame()) << std::endl;
        printFrameRows(connection.getFollowerFrame());
        std::cout << "------------------------------------" << std::endl;
    }
    std::cout << std::endl;
}

// The rotation matrix row by row, then the translation.
void Constraints2Connections::printFrameRows(const Frame& frame) const
{
    static const char* const row = "%+13.6e %+13.6e %+13.6e\n";
    const Transform3_T& transform = frame.getTransform();
    const Matrix3x3_T rotation(transform.rotation());
    for (int i = 0; i < 3; ++i)
        tavf_printf(row, rotation(i, 0), rotation(i, 1), rotation(i, 2));
    const Vector3_T& translation = transform.translation();
    tavf_printf(row, translation.x(), translation.y(), translation.z());
    // The rows go through C stdio; flushing them keeps them ahead of the next stream line even
    // when the caller has unsynchronised the C++ streams.
    std::fflush(stdout);
}

} // namespace jointinfer
} // namespace tavi
