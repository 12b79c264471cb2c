#pragma once

#include <string>

/// The four fields of a path by the C run time's rules, each whole: the buffers are as long as the path, so a long
/// host path is neither cut nor written past.
struct PathParts {
  std::string drive;
  std::string directory;
  std::string fileName;
  std::string extension;
};

/// Splits a path; an unsplittable one gives four empty fields.
PathParts SplitPath(const std::string& path);
