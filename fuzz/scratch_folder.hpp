// A folder of the fuzz target's own process for the files it reads and
// writes, removed when the process ends.

#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace fuzzing {

/// The folder, made on first use under /tmp with the given name prefix.
inline const std::string &scratchFolder(const char *prefix)
{
    static const std::string folder = [prefix] {
        std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
        const char *made = mkdtemp(&pattern[0]);
        if (made == nullptr)
            std::abort();
        std::string path = made;
        static std::string removeOnExit = "rm -rf '" + path + "'";
        std::atexit([] { std::system(removeOnExit.c_str()); });
        return path;
    }();
    return folder;
}

} // namespace fuzzing
