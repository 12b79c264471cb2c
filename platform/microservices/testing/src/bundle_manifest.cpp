// The ZIP archive of a bundle's resources and the manifest inside it.
#include <microservices_testing/resources.hpp>

#include <zip.h>

namespace microservices_testing {

// Owns the libzip archive handle; zip_discard closes it without writing anything back, which suits
// an archive opened read-only.
struct ZipArchive::Handle {
  zip_t* archive = nullptr;
  ~Handle() {
    if (archive) zip_discard(archive);
  }
};

// Declaring bytes_ before handle_ matters: members are destroyed in reverse order, so the archive
// is discarded before the buffer it reads from goes away.
ZipArchive::ZipArchive(std::string bytes) : bytes_(std::move(bytes)), handle_(new Handle) {
  zip_error_t error;
  zip_error_init(&error);
  // The source reads bytes_ in place; the archive owns the source once opened.
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source) {
    handle_->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    // Until zip_open_from_source succeeds, the source still belongs to this code, so it is freed
    // here; after success the archive frees it.
    if (!handle_->archive) zip_source_free(source);
  }
  if (!handle_->archive) {
    // The message is copied out before zip_error_fini releases the error that owns it.
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw BundleError("resource archive unreadable: " + why);
  }
  zip_error_fini(&error);
}

ZipArchive::~ZipArchive() = default;

std::vector<std::string> ZipArchive::entryNames() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(handle_->archive, 0);
  for (zip_int64_t index = 0; index < count; ++index)
    if (const char* name = zip_get_name(handle_->archive, static_cast<zip_uint64_t>(index), 0))
      names.emplace_back(name);
  return names;
}

std::optional<std::string> ZipArchive::read(const std::string& name) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A failed stat counts as no such entry; only a missing size, a failed open or a short read is
  // reported as an error.
  if (zip_stat(handle_->archive, name.c_str(), 0, &stat) != 0) return std::nullopt;
  if (!(stat.valid & ZIP_STAT_SIZE)) throw BundleError("resource " + name + " has no size");
  zip_file_t* file = zip_fopen_index(handle_->archive, stat.index, 0);
  if (!file) throw BundleError("resource " + name + " cannot be opened");
  std::string contents(stat.size, '\0');
  const zip_int64_t got = zip_fread(file, contents.data(), stat.size);
  zip_fclose(file);
  // A negative count is a read error and a smaller one a truncated entry; either way the buffer
  // sized from the stat is not returned.
  if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size)
    throw BundleError("resource " + name + " is damaged");
  return contents;
}

namespace {

/// "<folder>/manifest.json" at the top of the archive gives the folder; anything else nothing.
std::optional<std::string> manifestFolder(const std::string& entry) {
  // Example: "sample/manifest.json" gives "sample"; "manifest.json" is shorter than the suffix and
  // "/manifest.json" no longer than it, so both give nothing; "a/b/manifest.json" gives nothing
  // because its folder holds a '/'.
  static const std::string suffix = "/manifest.json";
  if (entry.size() <= suffix.size() || entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  std::string folder = entry.substr(0, entry.size() - suffix.size());
  if (folder.find('/') != std::string::npos) return std::nullopt;
  return folder;
}

}  // namespace

BundleManifest readBundleManifest(const std::string& path) {
  return parseBundleManifest(path, readElfSection(path, resourceSection));
}

BundleManifest parseBundleManifest(const std::string& path, std::optional<std::string> section) {
  if (!section) throw BundleError(path + " carries no section " + resourceSection);
  const ZipArchive archive(std::move(*section));
  std::vector<std::string> folders;
  for (const auto& entry : archive.entryNames())
    if (auto folder = manifestFolder(entry)) folders.push_back(std::move(*folder));
  // Zero manifests and two or more are refused alike, since the folder must name exactly one
  // bundle.
  if (folders.size() != 1)
    throw BundleError(path + " carries " + std::to_string(folders.size()) + " bundle manifests instead of one");
  BundleManifest manifest;
  manifest.folder = folders.front();
  const std::string entry = manifest.folder + "/manifest.json";
  try {
    // The entry name was listed by entryNames, so read finds it; only the JSON parse can still
    // fail here, and its error becomes a BundleError.
    manifest.document = nlohmann::json::parse(*archive.read(entry));
  } catch (const nlohmann::json::exception& error) {
    throw BundleError(entry + " of " + path + " is no JSON document: " + error.what());
  }
  return manifest;
}

}  // namespace microservices_testing
