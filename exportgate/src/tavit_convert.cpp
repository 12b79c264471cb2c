// Units, the converter, writing the Plenra XML file and its log.

#include "handle.hpp"
#include "remote_calvora.hpp"

#include <modelcore/cad_unit.hpp>
#include <modelcore/conversion_tolerances.hpp>

#include <boost/make_shared.hpp>

#include <cstring>
#include <string>

using namespace exportgate;
using modelcore::Cad2Varn;
using modelcore::CadModel;

namespace {

constexpr int unsupportedInertiaUnits = 6;

/// A zero-filled copy of the text that the caller frees with tavit_release_buffer.
char *newBuffer(const std::string &text)
{
    char *buffer = new char[text.size() + 1]();
    std::memcpy(buffer, text.data(), text.size());
    return buffer;
}

/// The model of the converter: none for a null handle, so that writing reports a missing model.
boost::shared_ptr<CadModel> optionalModel(TavitHandle cadModel)
{
    return cadModel ? requireObject<CadModel>(cadModel) : boost::shared_ptr<CadModel>();
}

} // namespace

int tavit_set_units(TavitMassUnit massUnit, TavitLengthUnit lengthUnit)
{
    return guarded([&] {
        // Conversions read the unit: it is not changed under a running one.
        const modelcore::ConversionLock oneAtATime;
        modelcore::CadUnit &unit = modelcore::s_getDefaultCadUnit();
        unit.set(massUnit, lengthUnit);
        return unit.getInertiaUnit() == TAVIT_INERTIA_NONE ? unsupportedInertiaUnits : 0;
    });
}

int tavit_create_cad2varn(TavitHandle *out, TavitHandle cadModel, const char *createdUsing, const char *createdFrom,
                          const char *createdOn, const char *createdBy, const char *modelName)
{
    return guardedCreate(out, [&] {
        const std::string usingText = requireText(createdUsing);
        const std::string fromText = requireText(createdFrom);
        const std::string onText = requireText(createdOn);
        const std::string byText = requireText(createdBy);
        const std::string nameText = requireText(modelName);
        return handOut(out, boost::make_shared<Cad2Varn>(optionalModel(cadModel), usingText, fromText, onText,
                                                         byText, nameText));
    });
}

int tavit_set_tolerances(TavitHandle cad2varn, double linear, double angular, double relative)
{
    return guarded([&] {
        requireObject<Cad2Varn>(cad2varn)->setTolerances(linear, angular, relative);
        return 0;
    });
}

int tavit_write_xml(char **outLog, TavitHandle cad2varn, const char *xmlFile)
{
    if (!outLog)
        return 1;
    *outLog = nullptr;
    return guarded([&] {
        const boost::shared_ptr<Cad2Varn> converter = requireObject<Cad2Varn>(cad2varn);
        const std::string file = requireText(xmlFile);
        // The link to Calvora and the conversion's tolerances and units are one
        // each for the process: a second write waits for this one to end. The
        // conversion takes the same lock again.
        const modelcore::ConversionLock oneAtATime;
        // Writing is offered only while Calvora, which will load the file, can be reached.
        if (!modelcore::RemoteCalvora::instance()->connect())
            return TAVIT_CALVORA_UNREACHABLE;
        std::string log;
        const int result = converter->writeToXML(log, file);
        if (result == 1)
            return 1;
        *outLog = newBuffer(log);
        return result;
    });
}

int tavit_release_buffer(char **buffer)
{
    if (!buffer)
        return 1;
    delete[] *buffer;
    *buffer = nullptr;
    return 0;
}
