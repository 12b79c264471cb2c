// Version information: the resource compiler's layout of a VERSIONINFO
// statement, and version.dll's reading of it from a module's file.
#include <windows.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "standin_state.hpp"

namespace {

constexpr WORD kBinaryValue = 0;
constexpr WORD kTextValue = 1;
constexpr std::size_t kHeaderSize = 3 * sizeof(WORD);

std::size_t aligned(std::size_t offset) { return (offset + 3) & ~std::size_t(3); }

/// Writes blocks one after the other, children inside their parent, as the resource compiler lays them out.
class BlockWriter {
 public:
  /// Starts a block (on a 32-bit boundary) with its key and value; returns where it starts, for end().
  std::size_t begin(const std::u16string& key, const void* value, std::size_t valueBytes, WORD valueLength,
                    WORD type) {
    pad();
    const std::size_t start = bytes_.size();
    const WORD header[3] = {0, valueLength, type};
    append(header, sizeof header);
    append(key.c_str(), (key.size() + 1) * sizeof(char16_t));
    pad();
    append(value, valueBytes);
    return start;
  }

  /// Ends the block that starts there: its length covers its value and every child written since.
  void end(std::size_t start) {
    const std::size_t length = bytes_.size() - start;
    if (length > 0xFFFF) tooLong_ = true;
    const WORD word = WORD(length);
    std::memcpy(&bytes_[start], &word, sizeof word);
  }

  /// A block of text value: its length counts characters with the terminating zero.
  void text(const std::u16string& key, const std::u16string& value) {
    end(begin(key, value.c_str(), (value.size() + 1) * sizeof(char16_t), WORD(value.size() + 1), kTextValue));
  }

  bool tooLong() const { return tooLong_; }
  std::vector<BYTE>& bytes() { return bytes_; }

 private:
  void pad() { bytes_.resize(aligned(bytes_.size()), 0); }
  void append(const void* data, std::size_t size) {
    if (!size) return;
    const BYTE* from = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
  }

  std::vector<BYTE> bytes_;
  bool tooLong_ = false;
};

/// The compiled blocks; a module's resource points into them for the life of the process.
std::deque<std::vector<BYTE>>& compiledBlocks() {
  static auto* const blocks = new std::deque<std::vector<BYTE>>();
  return *blocks;
}

/// One block read back, with where its value and its children lie.
struct Block {
  const BYTE* start = nullptr;
  const BYTE* end = nullptr;
  WORD valueLength = 0;
  WORD type = 0;
  std::u16string key;
  const BYTE* value = nullptr;
  const BYTE* children = nullptr;
};

WORD wordAt(const BYTE* at) {
  WORD word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

/// Reads the block at `at`, which must lie within [at, limit); false for one that does not fit.
bool readBlock(const BYTE* at, const BYTE* limit, Block& block) {
  if (limit < at || std::size_t(limit - at) < kHeaderSize) return false;
  const WORD length = wordAt(at);
  if (length < kHeaderSize || length > std::size_t(limit - at)) return false;
  block.start = at;
  block.end = at + length;
  block.valueLength = wordAt(at + sizeof(WORD));
  block.type = wordAt(at + 2 * sizeof(WORD));
  block.key.clear();
  const BYTE* character = at + kHeaderSize;
  for (;; character += sizeof(WORD)) {
    if (std::size_t(block.end - character) < sizeof(WORD)) return false;
    const WORD unit = wordAt(character);
    if (!unit) break;
    block.key += char16_t(unit);
  }
  const std::size_t valueOffset = aligned(std::size_t(character + sizeof(WORD) - at));
  const std::size_t valueBytes = block.type == kTextValue ? std::size_t(block.valueLength) * 2 : block.valueLength;
  if (valueOffset + valueBytes > length) return false;
  block.value = at + valueOffset;
  block.children = at + std::min<std::size_t>(aligned(valueOffset + valueBytes), length);
  return true;
}

/// The child of the block with the key.
bool findChild(const Block& parent, const std::u16string& key, Block& child) {
  for (const BYTE* at = parent.children; at < parent.end;) {
    if (!readBlock(at, parent.end, child)) return false;
    if (win32_standin::sameIgnoringCase(child.key, key)) return true;
    at = parent.start + aligned(std::size_t(child.end - parent.start));
  }
  return false;
}

std::string utf8Of(LPCWSTR text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(std::size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(std::size_t(size - 1));
  return out;
}

/// True when the file is a shared object the process has loaded, or the program itself.
bool loadedByTheProcess(const std::string& canonicalPath) {
  char program[PATH_MAX];
  if (realpath("/proc/self/exe", program) && canonicalPath == program) return true;
  void* handle = dlopen(canonicalPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

/// The version resource of the file's module and its size; null with the error set when there is none.
const BYTE* findVersionResource(LPCWSTR fileName, DWORD& size) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  char resolved[PATH_MAX];
  const std::string mapped = win32_standin::mapPath(utf8Of(fileName));
  if (mapped.empty() || !realpath(mapped.c_str(), resolved)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const std::vector<HMODULE> modules = win32_standin::modulesOfFile(resolved);
  for (HMODULE module : modules) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    if (!found) continue;
    size = SizeofResource(module, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  }
  SetLastError(modules.empty() && !loadedByTheProcess(resolved) ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                                  : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

}  // namespace

BOOL AddVersionResource(HMODULE hModule, const VERSIONINFO_RESOURCE* resource) {
  if (!hModule || !resource || (resource->stringCount && !resource->strings)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const VS_FIXEDFILEINFO fixed = {DWORD(VS_FFI_SIGNATURE), DWORD(VS_FFI_STRUCVERSION),
                                  resource->fileVersionMS,  resource->fileVersionLS,
                                  resource->productVersionMS, resource->productVersionLS,
                                  resource->fileFlagsMask,  resource->fileFlags,
                                  resource->fileOS,         resource->fileType,
                                  resource->fileSubtype,    0,
                                  0};
  char tableKey[9];
  std::snprintf(tableKey, sizeof tableKey, "%04x%04x", unsigned(resource->language), unsigned(resource->codePage));
  const WORD translation[2] = {resource->language, resource->codePage};

  BlockWriter writer;
  const std::size_t root = writer.begin(u"VS_VERSION_INFO", &fixed, sizeof fixed, WORD(sizeof fixed), kBinaryValue);
  const std::size_t stringFileInfo = writer.begin(u"StringFileInfo", nullptr, 0, 0, kTextValue);
  const std::size_t stringTable = writer.begin(std::u16string(tableKey, tableKey + 8), nullptr, 0, 0, kTextValue);
  for (UINT i = 0; i < resource->stringCount; ++i) {
    const VERSIONINFO_STRING& entry = resource->strings[i];
    if (!entry.name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    writer.text(entry.name, entry.value ? entry.value : u"");
  }
  writer.end(stringTable);
  writer.end(stringFileInfo);
  const std::size_t varFileInfo = writer.begin(u"VarFileInfo", nullptr, 0, 0, kTextValue);
  writer.end(writer.begin(u"Translation", translation, sizeof translation, WORD(sizeof translation), kBinaryValue));
  writer.end(varFileInfo);
  writer.end(root);
  if (writer.tooLong()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& blocks = compiledBlocks();
  blocks.push_back(std::move(writer.bytes()));
  return AddModuleResource(hModule, RT_VERSION, VS_VERSION_INFO, blocks.back().data(), DWORD(blocks.back().size()));
}

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  DWORD size = 0;
  if (!findVersionResource(lptstrFilename, size)) return 0;
  SetLastError(ERROR_SUCCESS);
  return size;
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = 0;
  const BYTE* resource = findVersionResource(lptstrFilename, size);
  if (!resource) return FALSE;
  const DWORD copied = dwLen < size ? dwLen : size;
  std::memcpy(lpData, resource, copied);
  // A cut copy says so in its root length, so that reading it never runs past what was copied.
  if (copied < size && copied >= sizeof(WORD) && wordAt(static_cast<const BYTE*>(lpData)) > copied) {
    const WORD length = WORD(copied);
    std::memcpy(lpData, &length, sizeof length);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL VerQueryValueW(const void* pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (lplpBuffer) *lplpBuffer = nullptr;
  if (puLen) *puLen = 0;
  if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) return FALSE;
  const BYTE* start = static_cast<const BYTE*>(pBlock);
  Block block;
  // The root's own length bounds everything read below it.
  if (!readBlock(start, start + wordAt(start), block) || block.key != u"VS_VERSION_INFO") return FALSE;
  std::u16string path(lpSubBlock);
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t next = path.find(u'\\', at);
    if (next == std::u16string::npos) next = path.size();
    if (next > at) {
      Block child;
      if (!findChild(block, path.substr(at, next - at), child)) return FALSE;
      block = child;
    }
    at = next + 1;
  }
  *lplpBuffer = const_cast<BYTE*>(block.value);
  *puLen = block.valueLength;
  return TRUE;
}
