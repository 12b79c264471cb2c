// Writing N instance elements, each with text, boolean and integer
// attributes, an escaped name, a rotation, a translation, a triple and a single
// number, through the import-XML writer. Cost must stay linear in N with every
// line end flushed to the file, as an export writes it. Escaping alone is
// measured too, for plain names and names that need entities.

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "importxml/import_xml_vocabulary.hpp"
#include "importxml/import_xml_writer.hpp"

namespace {

namespace v = ImportXmlVocabulary;

std::string scratchPath()
{
    return "/tmp/importxml_write_" + std::to_string(getpid()) + ".xml";
}

void writeInstances(ImportXmlWriter &writer, int count)
{
    std::vector<double> rotation = {1, 0, 0, 0, 0.5, -0.8660254037844386, 0, 0.8660254037844386, 0.5};
    std::vector<double> translation(3);
    writer.WriteStartTag(v::InstanceTree);
    for (int index = 0; index < count; ++index) {
        const std::string name = "Bolt<M6>:" + std::to_string(index);
        writer.OpenStartTag(v::Instance);
        writer.WriteAttribute("name", name);
        writer.WriteAttribute("uid", name);
        writer.WriteAttribute("grounded", index % 7 == 0);
        writer.WriteAttribute("version", static_cast<std::int32_t>(index));
        writer.WriteAttribute("r", 0.1 * index);
        writer.CloseStartTag();
        writer.WriteStartTag(v::Transform);
        writer.WriteVectorElement(v::Rotation, rotation);
        translation[0] = 0.001 * index;
        translation[1] = 1e-17;
        translation[2] = -2.5;
        writer.WriteVectorElement(v::Translation, translation);
        writer.WriteEndTag(v::Transform);
        writer.WriteTripleElement(v::CenterOfMass, 0.25, index, 1e-3);
        writer.WriteDoubleElement(v::Mass, 1.0 + index);
        writer.WriteEndTag(v::Instance);
    }
    writer.WriteEndTag(v::InstanceTree);
}

void BM_WriteInstances(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string path = scratchPath();
    for (auto _ : state) {
        ImportXmlWriter writer(path);
        writeInstances(writer, count);
        if (!writer.Good())
            state.SkipWithError("the file was not written");
    }
    std::remove(path.c_str());
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WriteInstances)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_EscapeName(benchmark::State &state)
{
    const bool special = state.range(0) != 0;
    const std::string name = special ? "Bracket <left> & \"spare\":12" : "Bracket left spare:12";
    for (auto _ : state)
        benchmark::DoNotOptimize(ImportXmlWriter::Escape(name));
}
BENCHMARK(BM_EscapeName)->Arg(0)->Arg(1);

} // namespace
