#pragma once
// What the batch and server tests share: a scratch drive root for Windows
// paths, environment variables set for one test, and an exporter that does
// what a test tells it and records what it was given.

#include <gtest/gtest.h>
#include <win32_testing/controls.hpp>

#include <comdef.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exportbase.h"

namespace batch_testing {

/// Sets (or, with null, unsets) an environment variable and puts the earlier state back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

/// A fresh folder that drive letters map under, emptied at the end.
class ScratchDrives {
 public:
  ScratchDrives() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(::testing::TempDir()) /
            (std::string("batch_") + test->test_suite_name() + "_" + test->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    win32_testing::setDriveRoot(root_.string());
  }
  ~ScratchDrives() {
    win32_testing::resetFaults();
    std::filesystem::remove_all(root_);
  }
  ScratchDrives(const ScratchDrives&) = delete;
  ScratchDrives& operator=(const ScratchDrives&) = delete;

  /// Writes a file at a Windows path, making its folders.
  void write(const std::string& windowsPath, const std::string& bytes) const {
    const std::filesystem::path path = win32_testing::mapPath(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  /// Makes a folder at a Windows path.
  void folder(const std::string& windowsPath) const {
    std::filesystem::create_directories(win32_testing::mapPath(windowsPath));
  }
  /// The bytes of a file at a Windows path; "<missing>" when there is none.
  std::string read(const std::string& windowsPath) const {
    std::ifstream in(win32_testing::mapPath(windowsPath), std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool exists(const std::string& windowsPath) const {
    return std::filesystem::exists(win32_testing::mapPath(windowsPath));
  }

 private:
  std::filesystem::path root_;
};

/// What a fake export was given, and when it ended.
struct FakeExportRecord {
  int geometryFormat = -1;
  std::string xmlPath;
  std::string outputDirectory;
  double tolerances[3] = {0, 0, 0};
  bool exported = false;
  /// CloseAll calls seen by the host when the exporter was destroyed (-1 while it lives).
  long closeAllsAtDestruction = -1;
};

/// How the fake export ends.
enum class FakeOutcome { Success, Message, FailureText, ComError, Other };

/// An exporter that ends as told and records what it was given.
class FakeExporter : public ExportBase {
 public:
  FakeExporter(IDispatch* application, int format, FakeOutcome outcome, FakeExportRecord& record,
               std::function<long()> closeAlls)
      : ExportBase(application), outcome_(outcome), record_(record), closeAlls_(std::move(closeAlls)) {
    record_.geometryFormat = format;
  }
  ~FakeExporter() override { record_.closeAllsAtDestruction = closeAlls_(); }

  void Export() override {
    record_.xmlPath = xmlPath;
    record_.outputDirectory = outputDirectory;
    record_.tolerances[0] = linearTolerance;
    record_.tolerances[1] = angularTolerance;
    record_.tolerances[2] = relativeTolerance;
    record_.exported = true;
    switch (outcome_) {
      case FakeOutcome::Success:
        return;
      case FakeOutcome::Message:
        throw CString(u"Errors occurred: caf\u00e9.");
      case FakeOutcome::FailureText:
        throw std::string("  get_ComponentDefinition failed.");
      case FakeOutcome::ComError:
        _com_raise_error(E_FAIL);
      case FakeOutcome::Other:
        throw 42;
    }
  }

 private:
  FakeOutcome outcome_;
  FakeExportRecord& record_;
  std::function<long()> closeAlls_;
};

}  // namespace batch_testing
