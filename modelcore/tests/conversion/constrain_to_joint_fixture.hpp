/*
 * Builds CAD definitions and instances with unit scale and no rotation, and a Conversion holding
 * the state that joint inference reads. elementMap maps a CAD definition to its converted body or
 * subsystem, instanceMap maps a placement path to the same, and connectedSet is filled by
 * inference. Tests place instances, then call convertToBody or convertToSubsystem for them before
 * any constraint is resolved, so that inference can find the ends in these maps.
 */
#pragma once

// A small CAD assembly converted by hand: bodies and subsystems are made and
// recorded the way the tree building records them, so the joint inference
// can be driven without the converter.

#include "conversion/conversion_state.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/body.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/cad_unit.hpp"
#include "modelcore/constrain.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"

#include <boost/make_shared.hpp>

#include <initializer_list>
#include <string>

namespace fixture {

using namespace modelcore;

// Wraps three doubles so that points and axes can be passed by value and written as braced
// literals. v is handed to constructors that take a pointer.
struct Vec {
    double v[3];
};

const Vec kOrigin{{0, 0, 0}};
const Vec kX{{1, 0, 0}};
const Vec kY{{0, 1, 0}};
const Vec kZ{{0, 0, 1}};

// Mass, volume and area are 1, the inertia is the unit diagonal, and the file name is the
// definition name plus .step. Only the name and the CG vary.
inline boost::shared_ptr<CadModel> makeDefinition(const std::string &name, Vec cg = kOrigin) {
    const double inertia[6] = {1, 1, 1, 0, 0, 0};
    return boost::make_shared<CadModel>(name, 1.0, inertia, cg.v, 1.0, 1.0, name + ".step",
                                        nullptr);
}

/// Places definition in parent, translated by offset, and returns the instance.
inline boost::shared_ptr<CadModelRef> place(const boost::shared_ptr<CadModel> &parent,
                                            const std::string &name, const std::string &idInParent,
                                            const boost::shared_ptr<CadModel> &definition,
                                            Vec offset = kOrigin, bool flexible = false) {
    // With the identity rotation and scale 1.0, local and parent coordinates differ only by the
    // offset, which the tests' expected points rely on.
    const double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto ref = boost::make_shared<CadModelRef>(name, idInParent, definition, rotation, offset.v,
                                               1.0, flexible, false, nullptr);
    parent->addCadModelRef(ref);
    return ref;
}

inline AssemComp pathOf(std::initializer_list<boost::shared_ptr<CadModelRef>> refs) {
    AssemComp path;
    for (const auto &ref : refs)
        path.addCadModelRef(ref);
    return path;
}

// kind and both geometries are plain ints cast to the enums, so tests can pass values outside the
// named ones, such as 9 or -3.
inline boost::shared_ptr<Constrain> makeConstrain(const std::string &name, int kind,
                                                  const AssemComp *comp1, const AssemComp *comp2,
                                                  int geometry1, int geometry2, Vec loc1,
                                                  Vec axis1, Vec loc2, Vec axis2) {
    return boost::make_shared<Constrain>(name, static_cast<TavitConstrainType>(kind), comp1, comp2,
                                         static_cast<TavitGeomType>(geometry1),
                                         static_cast<TavitGeomType>(geometry2), loc1.v, axis1.v,
                                         loc2.v, axis2.v);
}

/// The top assembly "Top", converted to the subsystem "Arm".
struct Conversion {
    // The top definition has its CG at (0, 0, -1). It is mapped to the top subsystem, whose node
    // id Arm is set by hand.
    Conversion()
        : top(makeDefinition("Top", Vec{{0, 0, -1}})), topSubsystem(boost::make_shared<Subsystem>("Arm")),
          model(boost::make_shared<VarnModel>("test", "Top", "today", "me", "Arm", topSubsystem)) {
        topSubsystem->setNodeID("Arm");
        elementMap[top] = topSubsystem;
    }

    /// Makes the body of an instance the way the tree building does; above
    /// lists the flexible instances that place it, from the top down.
    boost::shared_ptr<Body> convertToBody(const boost::shared_ptr<CadModelRef> &ref,
                                          const boost::shared_ptr<Subsystem> &subsystem,
                                          std::initializer_list<boost::shared_ptr<CadModelRef>> above = {}) {
        const CadUnit &unit = s_getDefaultCadUnit();
        const double inertia[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        auto body = boost::make_shared<Body>(ref->getDisplayName(), 1.0, unit.getMassUnit(),
                                             inertia, unit.getInertiaUnit(), 1.0,
                                             unit.getVolUnit(), 1.0, unit.getSAreaUnit(), "",
                                             nullptr);
        // The body's node id is the instance id, from which joint node ids are built.
        body->setNodeID(ref->getIdInParent());
        subsystem->addBodyRef(boost::make_shared<BodyRef>(ref->getDisplayName(), body));
        // elementMap is keyed by definition, so a definition placed more than once maps to the
        // body converted last. instanceMap below keeps one entry per placement.
        elementMap[ref->getCadModel()] = body;
        InstancePlacement placement;
        for (const auto &instance : above)
            placement.push_back(instance.get());
        placement.push_back(ref.get());
        instanceMap[placement] = body;
        return body;
    }

    /// Makes the subsystem of a flexible sub-assembly instance.
    boost::shared_ptr<Subsystem> convertToSubsystem(const boost::shared_ptr<CadModelRef> &ref) {
        auto subsystem = boost::make_shared<Subsystem>(ref->getDisplayName());
        subsystem->setNodeID(ref->getIdInParent());
        elementMap[ref->getCadModel()] = subsystem;
        // The key is this instance alone, so the sub-assembly is taken to sit directly in the top
        // assembly. The subsystem is not added to the top subsystem here.
        instanceMap[InstancePlacement{ref.get()}] = subsystem;
        return subsystem;
    }

    boost::shared_ptr<CadModel> top;
    boost::shared_ptr<Subsystem> topSubsystem;
    boost::shared_ptr<VarnModel> model;
    ElementMap elementMap;
    InstanceMap instanceMap;
    // Filled by computeJoint with the bodies that a joint ties together.
    ConnectedSet connectedSet;
};

} // namespace fixture
