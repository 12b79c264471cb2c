// Builds two bars hinged about z with modelcore's CAD model, converts them,
// writes the Plenra XML file named on the command line, reads it back and
// checks that the hinge became one revolute joint. No Calvora is needed.

#include <modelcore/cad2varn.hpp>
#include <modelcore/cad_model.hpp>
#include <modelcore/enum_strings.hpp>
#include <modelcore/varn.hpp>

#include <boost/make_shared.hpp>

#include <cstddef>
#include <iostream>
#include <string>

using boost::shared_ptr;
using namespace modelcore;

namespace {

const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double origin[3] = {0, 0, 0};
const double zAxis[3] = {0, 0, 1};

// Constraint and geometry kinds as tavit.h describes them.
const TavitConstrainType coincident = TavitConstrainType(0);
const TavitGeomType line = TavitGeomType(1);
const TavitGeomType plane = TavitGeomType(2);

shared_ptr<CadModelRef> place(CadModel &assembly, const char *name, shared_ptr<CadModel> part, bool fixed)
{
    shared_ptr<CadModelRef> instance =
        boost::make_shared<CadModelRef>(name, name, part, identity, origin, 1.0, false, fixed, nullptr);
    assembly.addCadModelRef(instance);
    return instance;
}

/// The two entities of the given geometry coincide: both at the origin of their part, about z.
void coincide(CadModel &assembly, const char *name, TavitGeomType geometry, shared_ptr<CadModelRef> first,
              shared_ptr<CadModelRef> second)
{
    AssemComp firstPath, secondPath;
    firstPath.addCadModelRef(first);
    secondPath.addCadModelRef(second);
    assembly.addConstrain(boost::make_shared<Constrain>(name, coincident, &firstPath, &secondPath, geometry,
                                                        geometry, origin, zAxis, origin, zAxis));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: hinge_writer <file.xml>\n";
        return 2;
    }
    const std::string file = argv[1];

    const double noInertia[6] = {0, 0, 0, 0, 0, 0};
    const double barInertia[6] = {1e-3, 1e-2, 1e-2, 0, 0, 0};
    const double barCentre[3] = {0.05, 0, 0};
    shared_ptr<CadModel> top = boost::make_shared<CadModel>("Hinge", 0.0, noInertia, origin, 0, 0, "", nullptr);
    shared_ptr<CadModel> bar =
        boost::make_shared<CadModel>("bar", 0.4, barInertia, barCentre, 5e-5, 0.01, "bar.step", nullptr);
    shared_ptr<CadModelRef> base = place(*top, "base", bar, true);
    shared_ptr<CadModelRef> arm = place(*top, "arm", bar, false);
    // A hinge: the axis lines coincide and the faces lie flush.
    coincide(*top, "axis", line, base, arm);
    coincide(*top, "face", plane, base, arm);

    Cad2Varn converter(top, "hinge_writer", "Hinge.asm", "today", "consumer", "Hinge");
    std::string log;
    const TavitError written = converter.writeToXML(log, file);
    if (written != TAVIT_OK) {
        std::cerr << "writing " << file << " failed: " << util::fromErrorToStr(written) << "\n" << log;
        return 1;
    }

    TavitError error = TAVIT_OK;
    shared_ptr<VarnModel> model = VarnModel::readFromXML(&error, file, MechanismSimplifier::NoSimplification);
    if (!model) {
        std::cerr << "reading " << file << " failed: " << util::fromErrorToStr(error) << "\n";
        return 1;
    }
    // The fixed base is welded in place; the joint between base and arm is the hinge.
    shared_ptr<Subsystem> assembly = model->getTopSubsystem();
    shared_ptr<const Joint> hinge;
    for (std::size_t i = 0; i < assembly->getJointCount(); ++i)
        if (assembly->getJointAt(i)->getName() == "base--arm")
            hinge = assembly->getJointAt(i);
    if (!hinge || hinge->getPrimitiveCount() != 1 || hinge->getPrimitiveAt(0)->getName() != "revolute") {
        std::cerr << "the hinge did not become one revolute joint\n";
        return 1;
    }
    std::cout << "Wrote " << file << ": " << hinge->getTypeName() << " " << hinge->getName()
              << " with one revolute primitive\n";
    return 0;
}
