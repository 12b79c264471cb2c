// Builds a slider-crank through the tavit_ C interface (frame, crank, rod and
// slider with their constraints), converts it and writes its Plenra XML file,
// prints the conversion log, then reads the file back through modelcore with
// simplification and prints the multibody tree: bodies, and each joint with
// its primitives and the bodies and points it attaches to.
// Usage: fyrnis_example [output-folder]

#include "exportgate/tavit.h"
#include "modelcore/enum_strings.hpp"
#include "modelcore/varn.hpp"

// Calvora does not run here: its stand-in answers in its place.
#include <calvora_testing/auto_server.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using boost::shared_ptr;
using namespace modelcore;

namespace {

const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double origin[3] = {0, 0, 0};
const double zAxis[3] = {0, 0, 1};
const double xAxis[3] = {1, 0, 0};

// Constraint and geometry kinds as the CAD side hands them over.
const TavitConstrainType mate = TavitConstrainType(0);
const TavitGeomType line = TavitGeomType(1);
const TavitGeomType plane = TavitGeomType(2);

/// Stops the example with the failing call's name and code.
void require(int result, const char *call)
{
    if (result != 0) {
        std::cerr << call << " returned " << result << "\n";
        std::exit(1);
    }
}

/// One part definition: a slender steel bar of the given length along x.
TavitHandle newPart(const char *name, double mass, double length)
{
    const double inertia[6] = {mass * 1e-4, mass * length * length / 12, mass * length * length / 12, 0, 0, 0};
    const double cg[3] = {length / 2, 0, 0};
    const tavit_vis_mat_prop steel = {{0.6, 0.6, 0.65}, 0.3, 0.7, 0.5, 0.4, 0.0, 0.0};
    TavitHandle part = nullptr;
    require(tavit_create_cadmodel(&part, name, mass, inertia, cg, mass / 7850, 0.01 * length,
                                  (std::string(name) + ".step").c_str(), &steel),
            "tavit_create_cadmodel");
    return part;
}

/// Places one instance of the part in the assembly at x along the x axis.
void place(TavitHandle assembly, TavitHandle part, const char *name, double x, bool fixed)
{
    const double translation[3] = {x, 0, 0};
    TavitHandle instance = nullptr;
    require(tavit_create_cadmodelref(&instance, name, name, part, identity, translation, 1, 0, fixed, nullptr),
            "tavit_create_cadmodelref");
    require(tavit_add_refincadmodel(assembly, instance), "tavit_add_refincadmodel");
    require(tavit_release_object(instance), "tavit_release_object");
}

/// One constraint between two instances named by their paths; locations and axes in each part's own frame.
void constrain(TavitHandle assembly, const char *name, TavitGeomType geometry, const char *first,
               const double firstLocation[3], const double firstAxis[3], const char *second,
               const double secondLocation[3], const double secondAxis[3])
{
    TavitHandle firstPath = nullptr, secondPath = nullptr, constraint = nullptr;
    require(tavit_create_assemcomp_fromstr(&firstPath, first, assembly), "tavit_create_assemcomp_fromstr");
    require(tavit_create_assemcomp_fromstr(&secondPath, second, assembly), "tavit_create_assemcomp_fromstr");
    require(tavit_create_constrain(&constraint, name, mate, firstPath, secondPath, geometry, geometry,
                                   firstLocation, firstAxis, secondLocation, secondAxis),
            "tavit_create_constrain");
    require(tavit_add_constrain(assembly, constraint), "tavit_add_constrain");
    for (TavitHandle handle : {firstPath, secondPath, constraint})
        tavit_release_object(handle);
}

/// A hinge about z: the axis lines coincide and the faces lie flush.
void hinge(TavitHandle assembly, const char *name, const char *first, const double firstPoint[3],
           const char *second, const double secondPoint[3])
{
    constrain(assembly, (std::string(name) + " axis").c_str(), line, first, firstPoint, zAxis, second, secondPoint,
              zAxis);
    constrain(assembly, (std::string(name) + " face").c_str(), plane, first, firstPoint, zAxis, second, secondPoint,
              zAxis);
}

/// The slider-crank: a crank of 0.1 m turning on the frame, a rod of 0.3 m, a slider on the frame's guide.
TavitHandle buildSliderCrank()
{
    const double noInertia[6] = {};
    TavitHandle assembly = nullptr;
    require(tavit_create_cadmodel(&assembly, "SliderCrank", 0, noInertia, origin, 0, 0, "", nullptr),
            "tavit_create_cadmodel");
    TavitHandle frame = newPart("frame", 20.0, 0.6);
    TavitHandle crank = newPart("crank", 0.8, 0.1);
    TavitHandle rod = newPart("rod", 1.2, 0.3);
    TavitHandle slider = newPart("slider", 2.0, 0.05);
    place(assembly, frame, "frame", 0.0, true);
    place(assembly, crank, "crank", 0.0, false);
    place(assembly, rod, "rod", 0.1, false);
    place(assembly, slider, "slider", 0.4, false);
    for (TavitHandle part : {frame, crank, rod, slider})
        tavit_release_object(part);  // the instances keep their definitions

    const double crankPin[3] = {0.1, 0, 0};
    const double wristPin[3] = {0.3, 0, 0};
    const double guide[3] = {0.4, 0, 0};
    hinge(assembly, "main bearing", "frame", origin, "crank", origin);
    hinge(assembly, "crank pin", "crank", crankPin, "rod", origin);
    hinge(assembly, "wrist pin", "rod", wristPin, "slider", origin);
    constrain(assembly, "guide axis", line, "frame", guide, xAxis, "slider", origin, xAxis);
    constrain(assembly, "guide face", plane, "frame", guide, zAxis, "slider", origin, zAxis);
    return assembly;
}

/// Converts and writes the model; prints the log of constraints that became welds.
void convertAndWrite(TavitHandle assembly, const std::string &file)
{
    require(tavit_set_units(TAVIT_MASS_KG, TAVIT_LENGTH_M), "tavit_set_units");
    TavitHandle converter = nullptr;
    require(tavit_create_cad2varn(&converter, assembly, "fyrnis_example", "SliderCrank.asm", "today", "example",
                                  "SliderCrank"),
            "tavit_create_cad2varn");
    require(tavit_set_tolerances(converter, 1e-6, 1e-6, 1e-12), "tavit_set_tolerances");
    char *log = nullptr;
    const int result = tavit_write_xml(&log, converter, file.c_str());
    std::cout << "tavit_write_xml -> " << result << " ("
              << (result == 0 ? std::string("success") : util::fromErrorToStr(TavitError(result))) << ")\n";
    if (log && *log)
        std::cout << "Conversion log:\n" << log;
    else if (log)
        std::cout << "Conversion log: empty, every constraint became part of a joint.\n";
    tavit_release_buffer(&log);
    tavit_release_object(converter);
    if (result != 0 && result != 4)
        std::exit(1);
}

/// The name of the body (or ground) a joint end is attached to.
std::string ownerOf(const FrameRef &end)
{
    shared_ptr<const Frame> frame = end.getFrame();
    if (!frame)
        return "?";
    shared_ptr<VarnBase> owner = frame->getParent();
    return (owner ? owner->getName() : std::string("?")) + "::" + frame->getName();
}

std::string pointOf(const FrameRef &end)
{
    shared_ptr<const Frame> frame = end.getFrame();
    if (!frame)
        return "";
    const double *p = frame->getPosition();
    std::ostringstream text;
    text << "(" << p[0] << ", " << p[1] << ", " << p[2] << ") " << util::fromLengthUnitToStr(frame->getPositionUnits());
    return text.str();
}

void printJoint(const Joint &joint, const std::string &indent)
{
    std::cout << indent << joint.getTypeName() << " " << joint.getName() << "\n";
    const std::string inner = indent + "    ";
    if (shared_ptr<const FrameRef> base = joint.getBaseFrame())
        std::cout << inner << "base     " << ownerOf(*base) << " at " << pointOf(*base) << "\n";
    if (shared_ptr<const FrameRef> follower = joint.getFollowerFrame())
        std::cout << inner << "follower " << ownerOf(*follower) << " at " << pointOf(*follower) << "\n";
    for (size_t k = 0; k < joint.getPrimitiveCount(); ++k) {
        shared_ptr<const Primitive> primitive = joint.getPrimitiveAt(k);
        std::cout << inner << primitive->getName();
        // A weld locks every direction, so its axis says nothing.
        if (primitive->getName() != "weld") {
            const double *axis = primitive->getAxis();
            std::cout << " about/along (" << axis[0] << ", " << axis[1] << ", " << axis[2] << ") in "
                      << primitive->getRefFrame();
        }
        std::cout << "\n";
    }
    if (!joint.getStatus().empty())
        std::cout << inner << "status: " << joint.getStatus() << "\n";
}

void printSubsystem(const Subsystem &subsystem, const std::string &indent)
{
    std::cout << indent << (subsystem.getRigidFlag() ? "Rigid subsystem " : "Subsystem ") << subsystem.getName()
              << "\n";
    const std::string inner = indent + "  ";
    for (size_t i = 0; i < subsystem.getGroundCount(); ++i)
        std::cout << inner << "Ground " << subsystem.getGroundAt(i)->getName() << "\n";
    for (size_t i = 0; i < subsystem.getBodyRefCount(); ++i) {
        shared_ptr<const Body> body = subsystem.getBodyRefAt(i)->getBody();
        std::cout << inner << "Body " << body->getName() << ", " << body->getMass() << " "
                  << util::fromMassUnitToStr(body->getMassUnits()) << ", " << body->getLinkCount() << " frames\n";
    }
    for (size_t i = 0; i < subsystem.getJointCount(); ++i)
        printJoint(*subsystem.getJointAt(i), inner);
    for (size_t i = 0; i < subsystem.getSubsystemRefCount(); ++i)
        printSubsystem(*subsystem.getSubsystemRefAt(i)->getSubsystem(), inner);
}

} // namespace

int main(int argc, char **argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "SliderCrank.xml").string();

    // Writing requires a reachable Calvora, so its stand-in is registered first.
    calvora_testing::AutoServerStandIn calvora;

    TavitHandle assembly = buildSliderCrank();
    convertAndWrite(assembly, file);
    tavit_release_object(assembly);
    tavit_disconnectfrom_calvora();
    std::cout << "Calvora's server saw:";
    for (const std::string &event : calvora.journal())
        std::cout << " " << event;
    std::cout << "\nWritten " << file << "\n\n";

    TavitError error = TAVIT_OK;
    shared_ptr<VarnModel> model =
        VarnModel::readFromXML(&error, file, MechanismSimplifier::FlattenAndGroupRigidBodies);
    if (!model) {
        std::cerr << "Reading " << file << " failed: " << util::fromErrorToStr(error) << "\n";
        return 1;
    }
    std::cout << "Read back with flattening and rigid grouping:\n";
    printSubsystem(*model->getTopSubsystem(), "  ");
    return 0;
}
