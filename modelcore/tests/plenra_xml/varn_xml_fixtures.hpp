/*
 * Builds small models in code for the XML tests. Bodies, grounds and joints are made with fixed
 * values. Each `place` overload adds a part to a subsystem and sets the part's parent back to that
 * subsystem, the same two links a read sets up. `makeModel` gives a model whose top subsystem
 * points back at it. `weld` and `revolute` join two parts at the origin.
 */
#pragma once

// Small models built in code for the Plenra XML reader, writer and
// simplification tests.

#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "modelcore/body.hpp"
#include "modelcore/frame.hpp"
#include "modelcore/ground.hpp"
#include "modelcore/joint.hpp"
#include "modelcore/primitive.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"
#include "plenra_xml/xml_test_files.hpp"

namespace varn_xml_test {

using boost::shared_ptr;
using namespace modelcore;
using namespace xml_test;

/// A body with plain mass properties and no material.
inline shared_ptr<Body> makeBody(const std::string &name, double mass = 1)
{
    // A diagonal inertia of 1, 2 and 3 in kg*m^2, which the small model's expected file shows as
    // "1,0,0,0,2,0,0,0,3".
    const double inertia[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    shared_ptr<Body> body = boost::make_shared<Body>(name, mass, TAVIT_MASS_KG, inertia, TAVIT_INERTIA_KG_M2, 0.5,
                                              TAVIT_VOL_M3, 0.25, TAVIT_SAREA_M2, name + ".step", nullptr);
    // The node id is "id:" plus the name, as "id:Arm" in the small model's expected file.
    body->setNodeID("id:" + name);
    return body;
}

/// Places the body in the subsystem and links it back as a read would.
inline void place(const shared_ptr<Subsystem> &subsystem, const shared_ptr<Body> &body)
{
    subsystem->addBodyRef(boost::make_shared<BodyRef>(body->getName(), body));
    // Without `setParent` the body would sit in the subsystem without naming it as its parent,
    // unlike a body that is read.
    body->setParent(subsystem);
}

inline void place(const shared_ptr<Subsystem> &subsystem, const shared_ptr<Joint> &joint)
{
    subsystem->addJoint(joint);
    joint->setParent(subsystem);
}

inline void place(const shared_ptr<Subsystem> &subsystem, const shared_ptr<Subsystem> &nested)
{
    subsystem->addSubsystemRef(boost::make_shared<SubsystemRef>(nested->getName(), nested));
    nested->setParent(subsystem);
}

inline void place(const shared_ptr<Subsystem> &subsystem, const shared_ptr<Ground> &ground)
{
    subsystem->addGround(ground);
    ground->setParent(subsystem);
}

/// A model with an empty top subsystem; its frame numbers start at 0.
inline shared_ptr<VarnModel> makeModel(const std::string &name = "Model")
{
    shared_ptr<Subsystem> top = boost::make_shared<Subsystem>("Top");
    shared_ptr<VarnModel> model = boost::make_shared<VarnModel>("tests", "code", "today", "tester", name, top);
    // The top subsystem's parent is the model, as the read checks expect of a model that is read.
    top->setParent(model);
    return model;
}

inline shared_ptr<Joint> weld(const shared_ptr<VarnModel> &model, const shared_ptr<VarnBase> &base,
                              const shared_ptr<VarnBase> &follower)
{
    // Both ends sit at the origin. The small model's file shows the last argument as the joint's
    // node id "Floor-Arm", while the joint's name there is "Floor--Arm".
    const double at[3] = {0, 0, 0};
    return shared_ptr<Joint>(
        Joint::varnCreateWeldJoint(model, base, follower, at, at, TAVIT_LENGTH_M, base->getName() + "-" + follower->getName()));
}

inline shared_ptr<Joint> revolute(const shared_ptr<VarnModel> &model, const shared_ptr<VarnBase> &base,
                                  const shared_ptr<VarnBase> &follower)
{
    const double at[3] = {0, 0, 0};
    const double axis[3] = {0, 0, 1};
    shared_ptr<Joint> joint =
        boost::make_shared<Joint>(model, base, follower, at, at, TAVIT_LENGTH_M, base->getName() + "~" + follower->getName());
    // Adds one revolute primitive about z in the WORLD frame. The "~" in the node id keeps these
    // joints apart from a weld's "-".
    joint->addPrimitive(TAVIT_PRIM_REVOLUTE, axis, "WORLD");
    return joint;
}

inline shared_ptr<Ground> makeGround(const std::string &name, int id)
{
    shared_ptr<Ground> ground = boost::make_shared<Ground>(name, boost::make_shared<Frame>("G", id, TAVIT_LENGTH_M));
    // The frame names the ground as its parent, as the frame of a ground that is read does.
    ground->getFrame()->setParent(ground);
    return ground;
}

} // namespace varn_xml_test
