#pragma once

// Scratch folders and file reading for the import-XML tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unicode/ucnv.h>

namespace import_xml_test {

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A folder of its own, removed with everything in it when the test ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "importxml_XXXXXX").string();
        path = mkdtemp(&pattern[0]);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::string file(const std::string &name) const { return path + "/" + name; }

    std::string path;
};

/// Switches the process code page (ICU's default converter) for one scope.
class ScopedCodePage {
public:
    explicit ScopedCodePage(const char *name) : previous(ucnv_getDefaultName())
    {
        ucnv_setDefaultName(name);
    }
    ~ScopedCodePage() { ucnv_setDefaultName(previous.c_str()); }
    ScopedCodePage(const ScopedCodePage &) = delete;
    ScopedCodePage &operator=(const ScopedCodePage &) = delete;

private:
    std::string previous;
};

} // namespace import_xml_test
