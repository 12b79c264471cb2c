/*
 * Cad2Varn converts a CadModel assembly into a VarnModel and can write the result as XML.
 * convertToVarnModel first counts the instances to size its maps. It then runs four steps in
 * order: subsystems, joints from constraints, the root ground and six-DOF joints. It stops at the
 * first error and keeps the model only on success. writeToXML converts on demand, writes the file,
 * and then reports unhandled constraints from the error log.
 */
#include "modelcore/cad2varn.hpp"

#include "conversion/cad2varn_steps.hpp"

#include "modelcore/assem_comp.hpp"
#include "modelcore/cad_model.hpp"
#include "modelcore/cad_model_ref.hpp"
#include "modelcore/conversion_tolerances.hpp"
#include "modelcore/subsystem.hpp"
#include "modelcore/varn_model.hpp"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace modelcore {

namespace {

/// The instances that a conversion of an assembly turns into elements: those
/// it places and those of the flexible sub-assemblies below, with the range
/// of their creation sequence numbers. Counted first so that the
/// conversion's tables are sized once instead of growing.
struct InstanceCensus {
    std::size_t count = 0;
    std::uint64_t firstSequence = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t lastSequence = 0;
};

void countConvertedInstances(const CadModel &assembly, InstanceCensus &census)
{
    for (std::size_t i = 0; i < assembly.getChildModelCount(); ++i) {
        const boost::shared_ptr<const CadModelRef> ref = assembly.getChildModelAt(i);
        // References without a model are not counted: refs A with a model, B without one and a
        // flexible C with two plain modelled children give a count of 4.
        if (!ref->getCadModel())
            continue;
        ++census.count;
        census.firstSequence = std::min(census.firstSequence, ref->getCreationSequence());
        census.lastSequence = std::max(census.lastSequence, ref->getCreationSequence());
        // Instances below a reference that becomes a subsystem are counted too, while those below
        // any other reference are not.
        if (becomesSubsystem(*ref))
            countConvertedInstances(*ref->getCadModel(), census);
    }
}

} // namespace

Cad2Varn::Cad2Varn(boost::shared_ptr<CadModel> cadModel, const std::string &createdUsing,
                   const std::string &createdFrom, const std::string &createdOn,
                   const std::string &createdBy, const std::string &modelName)
    : cadModel(cadModel), createdUsing(createdUsing), createdFrom(createdFrom),
      createdOn(createdOn), createdBy(createdBy), modelName(modelName), linearTolerance(1e-5),
      angularTolerance(1e-5), relativeTolerance(1e-12)
{
}

Cad2Varn::Cad2Varn(const Cad2Varn &other) = default;

Cad2Varn &Cad2Varn::operator=(const Cad2Varn &other) = default;

Cad2Varn::~Cad2Varn() = default;

void Cad2Varn::setTolerances(double linear, double angular, double relative)
{
    linearTolerance = linear;
    angularTolerance = angular;
    relativeTolerance = relative;
}

TavitError Cad2Varn::convertToVarnModel()
{
    // The lock and the tolerance scope are held until the function returns, across every step
    // below.
    const ConversionLock oneConversionAtATime;
    ToleranceScope tolerances(linearTolerance, angularTolerance, relativeTolerance);
    errorLog.clear();
    // A conversion that does not finish keeps no model, so a later write
    // converts again instead of writing a partial model as a success.
    varnModel.reset();
    if (!cadModel) {
        return TAVIT_CAD_MODEL_NOT_SET;
    }

    boost::shared_ptr<Subsystem> top = boost::make_shared<Subsystem>(modelName);
    boost::shared_ptr<VarnModel> model = boost::make_shared<VarnModel>(
        createdUsing, createdFrom, createdOn, createdBy, modelName, top);
    InstanceCensus census;
    countConvertedInstances(*cadModel, census);
    const std::size_t instanceCount = census.count;
    ElementMap elementMap;
    // The one extra slot holds the top assembly's entry, which is added just below.
    elementMap.reserve(instanceCount + 1);
    elementMap[cadModel] = top;
    top->setNodeID(modelName);
    model->setNodeID(modelName);
    InstanceMap instanceMap;
    // On an empty census the range is passed as the std::uint64_t maximum for the first and 0 for
    // the last.
    instanceMap.reserve(instanceCount, census.firstSequence, census.lastSequence);
    ConnectedSet connectedSet;
    connectedSet.reserve(instanceCount + 2);
    AssemComp instancePath;

    TavitError result = buildSubsystem(model, top, cadModel, elementMap, instanceMap,
                                       connectedSet, instancePath);
    // Each step runs only if every earlier one returned TAVIT_OK, so the first failure is returned
    // as it is.
    if (result == TAVIT_OK) {
        result = addJointsFromConstraints(errorLog, model, cadModel, elementMap, instanceMap,
                                          connectedSet);
    }
    if (result == TAVIT_OK) {
        result = addRootGround(model, top, cadModel, connectedSet);
    }
    if (result == TAVIT_OK) {
        result = addSixDOFJoints(model, top, connectedSet);
    }
    if (result == TAVIT_OK) {
        varnModel = model;
    }
    return result;
}

boost::shared_ptr<VarnModel> Cad2Varn::getVarnModel()
{
    return varnModel;
}

TavitError Cad2Varn::writeToXML(std::string &log, const std::string &fileName)
{
    if (!varnModel) {
        const TavitError converted = convertToVarnModel();
        if (converted != TAVIT_OK) {
            return converted;
        }
    }
    const TavitError written = varnModel->writeToXML(fileName);
    if (written != TAVIT_OK) {
        return written;
    }
    // The error log gathers messages from constraint groups that could not become joints. A
    // nonempty log still leaves the file written, but the log is copied out and
    // TAVIT_UNHANDLED_CONSTRAINT is returned. On TAVIT_OK the log argument is left untouched.
    if (errorLog.empty()) {
        return TAVIT_OK;
    }
    log = errorLog;
    return TAVIT_UNHANDLED_CONSTRAINT;
}

} // namespace modelcore
