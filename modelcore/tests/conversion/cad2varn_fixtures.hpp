#pragma once

// Small CAD assemblies built in code for the converter's tests, and readers
// that put the parts of a converted model that matter side by side.

#include "modelcore/assem_comp.hpp"
#include "modelcore/cad_cs.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/constrain.hpp"
#include "modelcore/enum_strings.hpp"
#include "modelcore/varn.hpp"

#include <boost/make_shared.hpp>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace cad2varn_fixtures {

using modelcore::AssemComp;
using modelcore::CadModel;
using modelcore::CadModelRef;
using Vec3 = std::array<double, 3>;

const double kIdentityRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

/// Constraint kinds and geometry kinds the fixtures use.
const int kCoincident = 0; // kind whose point-point cell is a spherical joint
const int kRouteNine = 2;  // kind whose point-point cell is "not supported"
const int kParallel = 3;   // kind whose plane-plane cell frees translations only
const int kMassless = 5;   // kind whose point-point cell is a massless connector
const int kPoint = 0;
const int kLine = 1;
const int kPlane = 2;

/// A definition with the given mass and centre of gravity and unit inertia.
inline boost::shared_ptr<CadModel> definition(const std::string &name, double mass = 1.0,
                                              Vec3 cg = {0, 0, 0})
{
    const double inertia[6] = {1, 1, 1, 0, 0, 0};
    return boost::make_shared<CadModel>(name, mass, inertia, cg.data(), 1.0, 1.0, name + ".step",
                                        nullptr);
}

struct Placing {
    Vec3 translation = {0, 0, 0};
    double scale = 1.0;
    bool fixed = false;
    bool flexible = false;
    const double *rotation = kIdentityRotation;
};

/// Places def in parent as a new instance and returns it.
inline boost::shared_ptr<CadModelRef> place(CadModel &parent, const std::string &name,
                                            const std::string &idInParent,
                                            boost::shared_ptr<CadModel> def,
                                            const Placing &placing = Placing())
{
    boost::shared_ptr<CadModelRef> ref = boost::make_shared<CadModelRef>(
        name, idInParent, def, placing.rotation, placing.translation.data(), placing.scale,
        placing.flexible, placing.fixed, nullptr);
    parent.addCadModelRef(ref);
    return ref;
}

inline AssemComp path(std::initializer_list<boost::shared_ptr<CadModelRef>> refs)
{
    AssemComp result;
    for (const auto &ref : refs) {
        result.addCadModelRef(ref);
    }
    return result;
}

/// Adds one constraint to assembly; a null component is the assembly itself.
inline void constrain(CadModel &assembly, const std::string &name, int kind,
                      const AssemComp *comp1, int geom1, Vec3 loc1, Vec3 axis1,
                      const AssemComp *comp2, int geom2, Vec3 loc2, Vec3 axis2)
{
    assembly.addConstrain(boost::make_shared<modelcore::Constrain>(
        name, static_cast<TavitConstrainType>(kind), comp1, comp2,
        static_cast<TavitGeomType>(geom1), static_cast<TavitGeomType>(geom2), loc1.data(),
        axis1.data(), loc2.data(), axis2.data()));
}

/// A hinge about axis: coincident axis lines (name + "Axis") and coincident
/// faces normal to it (name + "Face"), each point in its part's own frame.
inline void hinge(CadModel &assembly, const std::string &name, const AssemComp *comp1, Vec3 at1,
                  const AssemComp *comp2, Vec3 at2, Vec3 axis = {0, 0, 1})
{
    constrain(assembly, name + "Axis", kCoincident, comp1, kLine, at1, axis, comp2, kLine, at2,
              axis);
    constrain(assembly, name + "Face", kCoincident, comp1, kPlane, at1, axis, comp2, kPlane, at2,
              axis);
}

/// A slide along axis: coincident lines and parallel faces whose normal is
/// across the slide.
inline void slide(CadModel &assembly, const std::string &name, const AssemComp *comp1, Vec3 at1,
                  const AssemComp *comp2, Vec3 at2, Vec3 axis, Vec3 across)
{
    constrain(assembly, name + "Axis", kCoincident, comp1, kLine, at1, axis, comp2, kLine, at2,
              axis);
    constrain(assembly, name + "Parallel", kParallel, comp1, kPlane, at1, across, comp2, kPlane,
              at2, across);
}

/// What a joint of a converted model says about itself, in one line of text
/// per field group so that a failing comparison shows the whole joint.
struct JointView {
    std::string type;       // getTypeName, "Weld" for type 7
    std::string name;
    std::string nodeID;
    std::string ends;       // "<base body node id>#<frame id> -> <follower ...>#<frame id>"
    std::string primitives; // "revolute(0,0,1) ..."
    std::string status;

    bool operator==(const JointView &other) const
    {
        return type == other.type && name == other.name && nodeID == other.nodeID &&
               ends == other.ends && primitives == other.primitives && status == other.status;
    }
};

inline std::ostream &operator<<(std::ostream &out, const JointView &view)
{
    return out << "{" << view.type << " | " << view.name << " | " << view.nodeID << " | "
               << view.ends << " | " << view.primitives << " | " << view.status << "}";
}

inline std::string number(double value)
{
    std::ostringstream text;
    text.precision(6);
    text << (value == 0.0 ? 0.0 : value);
    return text.str();
}

inline std::string vec(const double *v)
{
    return "(" + number(v[0]) + "," + number(v[1]) + "," + number(v[2]) + ")";
}

inline std::string endText(const modelcore::FrameRef &end)
{
    boost::shared_ptr<const modelcore::Frame> frame = end.getFrame();
    boost::shared_ptr<modelcore::VarnBase> owner = frame->getParent();
    return (owner ? owner->getNodeID() : std::string("?")) + "#" + std::to_string(frame->getID());
}

inline JointView view(const modelcore::Joint &joint)
{
    JointView result;
    result.type = joint.getType() == TAVIT_JOINT_WELD ? "Weld" : joint.getTypeName();
    result.name = joint.getName();
    result.nodeID = joint.getNodeID();
    result.ends = endText(*joint.getBaseFrame()) + " -> " + endText(*joint.getFollowerFrame());
    for (std::size_t i = 0; i < joint.getPrimitiveCount(); ++i) {
        boost::shared_ptr<const modelcore::Primitive> primitive = joint.getPrimitiveAt(i);
        if (i > 0) {
            result.primitives += " ";
        }
        result.primitives += primitive->getName() + vec(primitive->getAxis());
        if (primitive->getRefFrame() != "WORLD") {
            result.primitives += "@" + primitive->getRefFrame();
        }
    }
    result.status = joint.getStatus();
    return result;
}

inline std::vector<JointView> joints(const modelcore::Subsystem &subsystem)
{
    std::vector<JointView> result;
    for (std::size_t i = 0; i < subsystem.getJointCount(); ++i) {
        result.push_back(view(*subsystem.getJointAt(i)));
    }
    return result;
}

/// The body of the subsystem whose node identifier is nodeID, or empty.
inline boost::shared_ptr<const modelcore::Body> bodyById(const modelcore::Subsystem &subsystem,
                                                         const std::string &nodeID)
{
    for (std::size_t i = 0; i < subsystem.getBodyRefCount(); ++i) {
        boost::shared_ptr<const modelcore::Body> body = subsystem.getBodyRefAt(i)->getBody();
        if (body->getNodeID() == nodeID) {
            return body;
        }
    }
    return boost::shared_ptr<const modelcore::Body>();
}

/// The node identifiers of the subsystem's bodies, in list order.
inline std::vector<std::string> bodyIds(const modelcore::Subsystem &subsystem)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < subsystem.getBodyRefCount(); ++i) {
        result.push_back(subsystem.getBodyRefAt(i)->getBody()->getNodeID());
    }
    return result;
}

/// "name=nodeID#id" of every link of the body, in link order.
inline std::vector<std::string> links(const modelcore::Body &body)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < body.getLinkCount(); ++i) {
        boost::shared_ptr<const modelcore::Frame> frame = body.getLinkAt(i);
        result.push_back(frame->getName() + "=" + frame->getNodeID() + "#" +
                         std::to_string(frame->getID()));
    }
    return result;
}

/// A path in the temporary folder, unique in this process, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string &stem)
    {
        static int counter = 0;
        m_path = (std::filesystem::temp_directory_path() /
                  (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) +
                   ".xml"))
                     .string();
        std::filesystem::remove(m_path);
    }
    ~TempFile()
    {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    const std::string &path() const { return m_path; }
    bool exists() const { return std::filesystem::exists(m_path); }
    /// The whole content, or "" when the file does not exist.
    std::string read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    std::string m_path;
};

} // namespace cad2varn_fixtures
