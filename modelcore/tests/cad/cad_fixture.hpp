#pragma once

// A small car built in code: a body and one axle sub-assembly placed twice
// (both instances named "axle"); each axle holds two wheels of one
// definition (both named "wheel"). The second wheel in the axle is turned a
// quarter about z and lifted, the second axle is turned a quarter about x,
// moved and scaled by 2, so paths through them show two levels of rotation.

#include "modelcore/cad_model.hpp"

#include <boost/make_shared.hpp>

namespace cadtest {

using modelcore::CadModel;
using modelcore::CadModelRef;

inline const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
inline const double kQuarterAboutZ[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
inline const double kQuarterAboutX[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
inline const double kZero3[3] = {0, 0, 0};

inline boost::shared_ptr<CadModel> makePart(const std::string &name, double mass,
                                            const tavit_vis_mat_prop *material = nullptr)
{
    const double inertia[6] = {1, 2, 3, 0.1, 0.2, 0.3};
    const double cg[3] = {0.5, 0, 0};
    return boost::make_shared<CadModel>(name, mass, inertia, cg, 0.25, 1.5, name + ".stl", material);
}

inline boost::shared_ptr<CadModelRef> place(const std::string &name,
                                            const boost::shared_ptr<CadModel> &model,
                                            const double rotation[9] = kIdentity,
                                            const double translation[3] = kZero3,
                                            double scale = 1.0)
{
    return boost::make_shared<CadModelRef>(name, "", model, rotation, translation, scale, false,
                                           false, nullptr);
}

struct Car {
    boost::shared_ptr<CadModel> car;
    boost::shared_ptr<CadModel> axle;
    boost::shared_ptr<CadModel> wheel;
    boost::shared_ptr<CadModelRef> body;
    boost::shared_ptr<CadModelRef> firstAxle;
    boost::shared_ptr<CadModelRef> secondAxle;
    boost::shared_ptr<CadModelRef> firstWheel;
    boost::shared_ptr<CadModelRef> secondWheel;
};

inline Car makeCar()
{
    Car c;
    c.wheel = makePart("wheel", 2.0);
    c.axle = makePart("axle_asm", 0.0);
    const double lifted[3] = {0, 0, 2};
    c.firstWheel = place("wheel", c.wheel);
    c.secondWheel = place("wheel", c.wheel, kQuarterAboutZ, lifted);
    c.axle->addCadModelRef(c.firstWheel);
    c.axle->addCadModelRef(c.secondWheel);

    c.car = makePart("car", 0.0);
    const double moved[3] = {10, 0, 0};
    c.body = place("body", makePart("body", 50.0));
    c.firstAxle = place("axle", c.axle);
    c.secondAxle = place("axle", c.axle, kQuarterAboutX, moved, 2.0);
    c.car->addCadModelRef(c.body);
    c.car->addCadModelRef(c.firstAxle);
    c.car->addCadModelRef(c.secondAxle);
    return c;
}

} // namespace cadtest
