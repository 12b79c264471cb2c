// Builds a small multibody model in memory (a ground, two bodies, a weld to
// the ground and a revolute joint between the bodies) and prints its tree.
// Usage: fyrnis_example [output-folder]

#include <iostream>
#include <string>

#include "modelcore/enum_strings.hpp"
#include "modelcore/varn.hpp"

using boost::shared_ptr;
using namespace modelcore;

namespace {

shared_ptr<BodyRef> addBody(Subsystem &subsystem, const std::string &name, double mass) {
    const double inertia[9] = {0.1, 0, 0, 0, 0.1, 0, 0, 0, 0.05};
    const tavit_vis_mat_prop steel = {{0.6, 0.6, 0.65}, 0.3, 0.7, 0.5, 0.4, 0.0, 0.0};
    shared_ptr<Body> body(new Body(name, mass, TAVIT_MASS_KG, inertia, TAVIT_INERTIA_KG_M2,
                                   0.001, TAVIT_VOL_M3, 0.06, TAVIT_SAREA_M2, name + ".step",
                                   &steel));
    body->setNodeID(subsystem.getNodeID() + "/" + name);
    shared_ptr<Frame> cg(new Frame("CG", -1, TAVIT_LENGTH_M));
    body->addLink(cg);
    body->setCGFrame(cg);
    shared_ptr<BodyRef> ref(new BodyRef(name + "Ref", body));
    subsystem.addBodyRef(ref);
    return ref;
}

void printFrame(const Frame &frame, const std::string &indent) {
    const double *p = frame.getPosition();
    std::cout << indent << "Frame " << frame.getName() << " id " << frame.getID() << " at ("
              << p[0] << ", " << p[1] << ", " << p[2] << ") "
              << util::fromLengthUnitToStr(frame.getPositionUnits()) << "  [" << frame.getNodeID()
              << "]\n";
}

void printSubsystem(const Subsystem &subsystem, const std::string &indent) {
    std::cout << indent << "Subsystem " << subsystem.getName() << "  [" << subsystem.getNodeID()
              << "]\n";
    const std::string inner = indent + "  ";
    for (size_t i = 0; i < subsystem.getBodyRefCount(); ++i) {
        shared_ptr<const Body> body = subsystem.getBodyRefAt(i)->getBody();
        std::cout << inner << "Body " << body->getName() << " mass " << body->getMass() << " "
                  << util::fromMassUnitToStr(body->getMassUnits()) << "  [" << body->getNodeID()
                  << "]\n";
        for (size_t k = 0; k < body->getLinkCount(); ++k)
            printFrame(*body->getLinkAt(k), inner + "  ");
    }
    for (size_t i = 0; i < subsystem.getGroundCount(); ++i) {
        shared_ptr<const Ground> ground = subsystem.getGroundAt(i);
        std::cout << inner << "Ground " << ground->getName() << "  [" << ground->getNodeID() << "]\n";
        printFrame(*ground->getFrame(), inner + "  ");
    }
    for (size_t i = 0; i < subsystem.getJointCount(); ++i) {
        shared_ptr<const Joint> joint = subsystem.getJointAt(i);
        std::cout << inner << joint->getTypeName() << " " << joint->getName() << " ("
                  << joint->getBaseFrame()->getName() << " -> "
                  << joint->getFollowerFrame()->getName() << ")  [" << joint->getNodeID() << "]\n";
        for (size_t k = 0; k < joint->getPrimitiveCount(); ++k) {
            shared_ptr<const Primitive> primitive = joint->getPrimitiveAt(k);
            const double *axis = primitive->getAxis();
            std::cout << inner << "  " << primitive->getName() << " axis (" << axis[0] << ", "
                      << axis[1] << ", " << axis[2] << ") in " << primitive->getRefFrame() << "\n";
        }
    }
    for (size_t i = 0; i < subsystem.getSubsystemRefCount(); ++i)
        printSubsystem(*subsystem.getSubsystemRefAt(i)->getSubsystem(), inner);
}

} // namespace

int main(int argc, char **argv) {
    const std::string outputFolder = argc > 1 ? argv[1] : ".";

    shared_ptr<Subsystem> top(new Subsystem("Pendulum"));
    top->setNodeID("Pendulum");
    shared_ptr<VarnModel> model(
        new VarnModel("fyrnis_example", "memory", "today", "example", "Pendulum", top));

    shared_ptr<BodyRef> base = addBody(*top, "Base", 5.0);
    shared_ptr<BodyRef> arm = addBody(*top, "Arm", 1.0);

    shared_ptr<Ground> ground(new Ground("RootGround", shared_ptr<Frame>(new Frame("", -1, TAVIT_LENGTH_M))));
    ground->setNodeID("Pendulum/RootGround");
    top->addGround(ground);

    const double origin[3] = {0, 0, 0};
    const double hinge[3] = {0, 0, 0.5};
    shared_ptr<Joint> weld(Joint::varnCreateWeldJoint(model, ground, base->getBody(), origin,
                                                      origin, TAVIT_LENGTH_M, "Pendulum/Weld"));
    top->addJoint(weld);

    shared_ptr<Joint> hingeJoint(new Joint(model, base->getBody(), arm->getBody(), hinge, hinge,
                                           TAVIT_LENGTH_M, "Pendulum/Hinge"));
    const double zAxis[3] = {0, 0, 1};
    hingeJoint->addPrimitive(TAVIT_PRIM_REVOLUTE, zAxis, "WORLD");
    top->addJoint(hingeJoint);

    std::cout << "Model " << model->getName() << " (output folder " << outputFolder << ")\n";
    printSubsystem(*model->getTopSubsystem(), "  ");
    return 0;
}
