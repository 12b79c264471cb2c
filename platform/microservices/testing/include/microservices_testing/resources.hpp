#pragma once
// What the service framework reads from a bundle file before it loads it:
// the ELF section "US_RESOURCES" holding a ZIP archive, the bundle manifest
// inside that archive, and the file's exported symbols. Tests only.

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace microservices_testing {

/// A bundle file that cannot be read or loaded; the text says which step failed and why.
class BundleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The section where a bundle carries its resource archive.
inline constexpr const char* resourceSection = "US_RESOURCES";

/// The bytes of the named section of a 64-bit ELF file, or nothing when the file has no such section.
std::optional<std::string> readElfSection(const std::string& path, const std::string& section);

/// The names of the symbols the ELF file defines and exports to the dynamic linker.
std::vector<std::string> exportedSymbols(const std::string& path);

/// A ZIP archive held in memory, read through libzip.
class ZipArchive {
 public:
  /// Opens the archive; throws BundleError when the bytes are no readable ZIP archive.
  explicit ZipArchive(std::string bytes);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  /// Every entry name, in the archive's order.
  std::vector<std::string> entryNames() const;
  /// The entry's contents, or nothing when there is no such entry.
  std::optional<std::string> read(const std::string& name) const;

 private:
  struct Handle;
  std::string bytes_;
  std::unique_ptr<Handle> handle_;
};

/// A bundle's manifest: the folder it sits in and its JSON document.
struct BundleManifest {
  std::string folder;
  nlohmann::json document;
};

/// Reads the one "<folder>/manifest.json" of the bundle file's resource archive.
BundleManifest readBundleManifest(const std::string& path);
/// The same from the resource section already read from the file at `path` (nothing: no section).
BundleManifest parseBundleManifest(const std::string& path, std::optional<std::string> section);

}  // namespace microservices_testing
