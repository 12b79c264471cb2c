#include "helpers/path_split.hpp"

#include <wincrt.h>

#include <vector>

PathParts SplitPath(const std::string& path) {
  // No field is longer than the path, so buffers of its length never overflow.
  const std::size_t size = path.size() + 1;
  std::vector<char> drive(size), directory(size), fileName(size), extension(size);
  _splitpath(path.c_str(), drive.data(), directory.data(), fileName.data(), extension.data());
  return PathParts{drive.data(), directory.data(), fileName.data(), extension.data()};
}
