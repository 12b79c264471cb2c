// Reads section and dynamic-symbol tables of 64-bit little-endian ELF files,
// checking every offset against the file so a damaged file is refused
// instead of read past its end.
#include <microservices_testing/resources.hpp>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace microservices_testing {

namespace {

// Reads the whole file into memory; every later offset is checked against the size of this copy.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BundleError("cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds a file's bytes and its section headers; every read goes through at, contents or text, and
// each of them throws BundleError instead of reading outside the bytes.
class ElfImage {
 public:
  explicit ElfImage(const std::string& path) : path_(path), bytes_(readWholeFile(path)) {
    const auto header = at<Elf64_Ehdr>(0);
    // Only 64-bit little-endian files pass, since the records are copied in with memcpy and read
    // as Elf64 structures.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB)
      fail("is no 64-bit little-endian ELF file");
    // The entry size is checked only when there are sections; with sections, each entry must be
    // exactly one Elf64_Shdr, the stride used below.
    if (header.e_shnum != 0 && header.e_shentsize != sizeof(Elf64_Shdr))
      fail("has sections of an unknown size");
    if (header.e_shoff > bytes_.size()) fail("has its section table past its end");
    // at() bounds-checks each header, so a table that starts inside the file but runs past its end
    // is refused as truncated.
    for (unsigned index = 0; index < header.e_shnum; ++index)
      sections_.push_back(at<Elf64_Shdr>(header.e_shoff + index * sizeof(Elf64_Shdr)));
    if (!sections_.empty()) {
      // e_shstrndx indexes the section whose contents hold all section names, so it must be a real
      // section.
      if (header.e_shstrndx >= sections_.size()) fail("has no section name table");
      sectionNames_ = contents(sections_[header.e_shstrndx]);
    }
  }

  // Copying is refused because sectionNames_ views into bytes_; a copy would keep a view into the
  // source object's buffer.
  ElfImage(const ElfImage&) = delete;
  ElfImage& operator=(const ElfImage&) = delete;

  const std::vector<Elf64_Shdr>& sections() const { return sections_; }

  std::string_view sectionName(const Elf64_Shdr& section) const {
    return text(sectionNames_, section.sh_name);
  }

  std::string_view contents(const Elf64_Shdr& section) const {
    // A NOBITS section occupies no file bytes, so it reads as empty.
    if (section.sh_type == SHT_NOBITS) return {};
    // Compared as remaining space rather than as offset plus size, so a huge sh_size cannot wrap
    // around and pass.
    if (section.sh_offset > bytes_.size() || bytes_.size() - section.sh_offset < section.sh_size)
      fail("has a section past its end");
    return std::string_view(bytes_).substr(section.sh_offset, section.sh_size);
  }

  /// The NUL-terminated text at `offset` of a string table.
  std::string_view text(std::string_view table, std::uint64_t offset) const {
    // Example: in the table "\0abc\0", offset 1 gives "abc"; offset 5 or more is refused, as is
    // text without a closing NUL.
    if (offset >= table.size()) fail("names something outside its string table");
    const auto end = table.find('\0', offset);
    if (end == std::string_view::npos) fail("has an unterminated string table");
    return table.substr(offset, end - offset);
  }

  // Copies rather than casts, so a record at an unaligned offset is still read correctly.
  template <class Record>
  Record at(std::uint64_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(Record)) fail("is truncated");
    Record record;
    std::memcpy(&record, bytes_.data() + offset, sizeof(Record));
    return record;
  }

  [[noreturn]] void fail(const std::string& why) const { throw BundleError(path_ + " " + why); }

 private:
  std::string path_;
  std::string bytes_;
  std::vector<Elf64_Shdr> sections_;
  std::string_view sectionNames_;
};

}  // namespace

std::optional<std::string> readElfSection(const std::string& path, const std::string& section) {
  const ElfImage image(path);
  for (const auto& header : image.sections())
    if (image.sectionName(header) == section) return std::string(image.contents(header));
  return std::nullopt;
}

std::vector<std::string> exportedSymbols(const std::string& path) {
  const ElfImage image(path);
  std::vector<std::string> names;
  for (const auto& header : image.sections()) {
    if (header.sh_type != SHT_DYNSYM) continue;
    // The sh_link of a dynamic symbol table names the section holding its string table.
    if (header.sh_link >= image.sections().size()) image.fail("has a symbol table without names");
    const auto symbols = image.contents(header);
    const auto symbolNames = image.contents(image.sections()[header.sh_link]);
    for (std::size_t offset = 0; offset + sizeof(Elf64_Sym) <= symbols.size(); offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, symbols.data() + offset, sizeof(Elf64_Sym));
      const auto binding = ELF64_ST_BIND(symbol.st_info);
      const auto visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      // Undefined symbols are imports, and local, hidden or internal ones are not offered to the
      // dynamic linker, so only defined global or weak symbols with default or protected
      // visibility count.
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) ||
          (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
        continue;
      names.emplace_back(image.text(symbolNames, symbol.st_name));
    }
  }
  return names;
}

}  // namespace microservices_testing
