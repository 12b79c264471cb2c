#pragma once

#include <string>

/// The four fields of a path as the C runtime's path splitter gives them.
struct PathParts {
  std::string drive;
  std::string directory;
  std::string fileName;
  std::string extension;
};

/// Splits a path of any length (no field is cut short).
PathParts SplitPath(const std::string& path);
