/*
 * Checks how bundle resources are read from ELF shared libraries. The US_RESOURCES section holds a
 * ZIP archive, and exactly one manifest.json sits in a single top-level folder named after the
 * bundle. The tests read the sample bundle and check its exported symbols. They also feed damaged
 * ELF files and malformed archives built in the temp directory, each of which must be refused with
 * a BundleError.
 */
#include <microservices_testing/resources.hpp>

#include <elf.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace {

using microservices_testing::BundleError;

// A file that cannot be opened leaves the stream failed, so the result is an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// gtest's TempDir ends with a separator, so the name is appended directly; reusing a name
// overwrites the earlier file.
std::string writeFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

/// A ZIP archive with the given entries, written by libzip.
std::string zipOf(const std::map<std::string, std::string>& entries) {
  const std::string path = ::testing::TempDir() + "resources_test.zip";
  // The fixed file name means each call replaces the archive that the previous call wrote.
  std::remove(path.c_str());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  // libzip reads buffer sources only when the archive is closed, so the entry strings must stay
  // alive until zip_close; they do, because the caller owns the map.
  for (const auto& [name, contents] : entries)
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, contents.data(), contents.size(), 0), 0);
  EXPECT_EQ(zip_close(archive), 0);
  return fileBytes(path);
}

/// The sample bundle with a value written over the bytes at `offset`.
template <class Value>
std::string patchedSample(std::size_t offset, Value value) {
  // The offset plus sizeof(Value) must lie within the sample file, since the copy is unchecked.
  std::string bytes = fileBytes(SAMPLE_BUNDLE_PATH);
  std::memcpy(bytes.data() + offset, &value, sizeof(Value));
  return bytes;
}

TEST(BundleResources, BundleCarriesItsManifestInAFolderNamedAfterIt) {
  // The bundle's resource archive is stored as the raw bytes of this ELF section.
  const auto section = microservices_testing::readElfSection(SAMPLE_BUNDLE_PATH, "US_RESOURCES");
  ASSERT_TRUE(section);
  const microservices_testing::ZipArchive archive(*section);
  EXPECT_EQ(archive.entryNames(), std::vector<std::string>{"sample_greeter/manifest.json"});

  const auto manifest = microservices_testing::readBundleManifest(SAMPLE_BUNDLE_PATH);
  EXPECT_EQ(manifest.folder, "sample_greeter");
  EXPECT_EQ(manifest.document.at("bundle.symbolic_name"), "sample_greeter");
  EXPECT_TRUE(manifest.document.at("bundle.activator").is_boolean());
  EXPECT_TRUE(manifest.document.at("scr").at("version").is_number_integer());
  EXPECT_EQ(archive.read("sample_greeter/manifest.json"), fileBytes(SAMPLE_MANIFEST_PATH));
  EXPECT_EQ(archive.read("sample_greeter/other.json"), std::nullopt);
}

TEST(BundleResources, BundleExportsOnlyItsEntryPoints) {
  auto exported = microservices_testing::exportedSymbols(SAMPLE_BUNDLE_PATH);
  // Sorted so that the comparison does not depend on the order in which the symbol table lists
  // names.
  std::sort(exported.begin(), exported.end());
  EXPECT_EQ(exported, (std::vector<std::string>{
                          "DeleteInstance_sample_GreeterImpl", "NewInstance_sample_GreeterImpl",
                          "_us_set_bundle_context_instance_sample_greeter", "sample_bundle_context",
                          "sample_live_greeters"}));
}

TEST(BundleResources, LibraryWithoutResourceSectionHasNoManifest) {
  // A missing section reads as nullopt here, but readBundleManifest turns the same absence into a
  // BundleError that names the section.
  EXPECT_EQ(microservices_testing::readElfSection(PLAIN_LIBRARY_PATH, "US_RESOURCES"), std::nullopt);
  try {
    microservices_testing::readBundleManifest(PLAIN_LIBRARY_PATH);
    FAIL() << "a library without resources gave a manifest";
  } catch (const BundleError& error) {
    EXPECT_NE(std::string(error.what()).find("carries no section US_RESOURCES"), std::string::npos);
  }
}

TEST(BundleResources, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
  const std::size_t sectionTableAt = offsetof(Elf64_Ehdr, e_shoff);
  const auto header = [] {
    Elf64_Ehdr value;
    std::memcpy(&value, fileBytes(SAMPLE_BUNDLE_PATH).data(), sizeof value);
    return value;
  }();
  // Locates the sh_offset field of the section-name table's header. For example, with e_shoff 1000
  // and e_shstrndx 2, the 64-byte Elf64_Shdr entries put the header at 1128, and its sh_offset
  // field (at 24) sits at 1152.
  const std::size_t nameTableOffsetAt = header.e_shoff + sizeof(Elf64_Shdr) * header.e_shstrndx +
                                         offsetof(Elf64_Shdr, sh_offset);
  const struct {
    const char* name;
    std::function<std::string()> bytes;
  } cases[] = {
      {"text", [] { return std::string("not an ELF file at all, but long enough to hold a header......"); }},
      {"truncated header", [] { return fileBytes(SAMPLE_BUNDLE_PATH).substr(0, 40); }},
      {"32-bit class", [] { return patchedSample<unsigned char>(EI_CLASS, ELFCLASS32); }},
      {"section table past the end", [&] { return patchedSample<std::uint64_t>(sectionTableAt, ~0ull - 8); }},
      {"section table cut off", [&] { return fileBytes(SAMPLE_BUNDLE_PATH).substr(0, header.e_shoff + 100); }},
      {"no section name table",
       [] { return patchedSample<std::uint16_t>(offsetof(Elf64_Ehdr, e_shstrndx), 0xfff0); }},
      {"name table past the end", [&] { return patchedSample<std::uint64_t>(nameTableOffsetAt, ~0ull - 4); }},
  };
  // Each case builds its bytes only when called, and every case is written over the same
  // damaged.so.
  for (const auto& damaged : cases) {
    const std::string path = writeFile("damaged.so", damaged.bytes());
    EXPECT_THROW(microservices_testing::readElfSection(path, "US_RESOURCES"), BundleError) << damaged.name;
    EXPECT_THROW(microservices_testing::exportedSymbols(path), BundleError) << damaged.name;
  }
  // A nonexistent path is also reported as a BundleError, not as an empty read.
  EXPECT_THROW(microservices_testing::readElfSection(::testing::TempDir() + "absent.so", "US_RESOURCES"),
               BundleError);
}

TEST(BundleResources, ArchiveNeedsExactlyOneTopLevelManifestOfValidJson) {
  const struct {
    const char* name;
    std::string archive;
  } refused[] = {
      {"no archive", "PK\x03\x04 but nothing after it"},
      {"no manifest", zipOf({{"sample/readme.txt", "text"}})},
      {"manifest outside a folder", zipOf({{"manifest.json", "{}"}})},
      {"manifest too deep", zipOf({{"a/b/manifest.json", "{}"}})},
      {"two manifests", zipOf({{"a/manifest.json", "{}"}, {"b/manifest.json", "{}"}})},
      {"broken JSON", zipOf({{"a/manifest.json", "{\"bundle.symbolic_name\": "}})},
  };
  // "PK\x03\x04" is the ZIP local-header signature, so the first refused case starts like an
  // archive but cannot be read as one.
  for (const auto& archive : refused)
    EXPECT_THROW(microservices_testing::parseBundleManifest("test.so", archive.archive), BundleError)
        << archive.name;

  // The manifest must sit exactly one folder deep; other files in that folder are allowed and
  // ignored.
  const auto manifest = microservices_testing::parseBundleManifest(
      "test.so", zipOf({{"b/manifest.json", R"({"key": [1, "two"]})"}, {"b/icon.txt", "x"}}));
  EXPECT_EQ(manifest.folder, "b");
  // Compared as parsed JSON, so formatting in the file does not matter.
  EXPECT_EQ(manifest.document, nlohmann::json::parse(R"({"key": [1, "two"]})"));
}

}  // namespace
