// Feeds arbitrary bytes to the Plenra XML multibody reader as a file, with
// one of the simplification options, and writes whatever model comes back.
// Any crash, leak or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "modelcore/mechanism_simplifier.hpp"
#include "modelcore/varn_model.hpp"
#include "scratch_folder.hpp"

namespace {

const std::string &scratchFolder() { return fuzzing::scratchFolder("fuzz_varn_xml_"); }

bool writeInput(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input = scratchFolder() + "/input.xml";
    if (!writeInput(input, data, size))
        std::abort();
    // The option follows from the input, so every option meets every kind of file.
    const auto option = static_cast<modelcore::MechanismSimplifier::Option>(size % 4);
    TavitError error = TAVIT_GENERIC_FAILURE;
    boost::shared_ptr<modelcore::VarnModel> model = modelcore::VarnModel::readFromXML(&error, input, option);
    if ((model && error != TAVIT_OK) || (!model && error != TAVIT_XML_READ_ERROR))
        std::abort();
    if (model)
        model->writeToXML(scratchFolder() + "/output.xml");
    return 0;
}
