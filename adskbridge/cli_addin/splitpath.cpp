/*
 * Splits a path with _splitpath_s into buffers one longer than the path, so no field can be cut
 * short; the drive buffer is never smaller than _MAX_DRIVE.
 */
#include "splitpath.h"

#include <wincrt.h>

#include <algorithm>
#include <vector>

PathParts SplitPath(const std::string& path) {
  const std::size_t size = path.size() + 1;
  std::vector<char> drive(std::max<std::size_t>(size, _MAX_DRIVE)), directory(size), fileName(size), extension(size);
  if (_splitpath_s(path.c_str(), drive.data(), drive.size(), directory.data(), directory.size(), fileName.data(),
                   fileName.size(), extension.data(), extension.size()) != 0) {
    return PathParts();
  }
  return PathParts{drive.data(), directory.data(), fileName.data(), extension.data()};
}
