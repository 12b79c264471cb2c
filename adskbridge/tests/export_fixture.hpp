#pragma once
// What the exporter's tests share: a simulated Inventor with its builders, a
// scratch folder behind drive C:, the add-in's string table, a debug log to
// read back, and checks that nothing the exporter took from the host or the
// Windows layer outlives a test.

#include <comdef.h>
#include <gtest/gtest.h>
#include <inventor_testing/model.hpp>
#include <win32_testing/controls.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exportassemblyxml.h"
#include "inventor2varndefines.h"

namespace export_testing {

namespace dispid = inventor::dispid;
using inventor_testing::Cells;
using inventor_testing::Host;
using inventor_testing::HostObject;
using inventor_testing::Model;
using inventor_testing::Xyz;

/// The exporter with its held state open to the tests.
class ProbeExport : public ExportAssemblyXML {
 public:
  using ExportAssemblyXML::ExportAssemblyXML;
  using ExportAssemblyXML::errorText;
  using ExportAssemblyXML::transientDocuments;
  using ExportBase::angularTolerance;
  using ExportBase::application;
  using ExportBase::assemblyDocument;
  using ExportBase::hostMajorVersion;
  using ExportBase::keyManager;
  using ExportBase::lengthFactor;
  using ExportBase::lengthUnit;
  using ExportBase::linearTolerance;
  using ExportBase::massUnit;
  using ExportBase::outputDirectory;
  using ExportBase::relativeTolerance;
  using ExportBase::savedOption;
  using ExportBase::transientGeometry;
  using ExportBase::xmlPath;
};

/// One debug-log line: the source without extension and the message.
struct LogLine {
  std::string source;
  std::string message;
};

class ExportFixture : public ::testing::Test {
 public:
  void SetUp() override {
    win32_testing::resetFaults();
    win32_testing::clearJournals();
    SetResourceModule(GetAddInModule());
    char pattern[] = "/tmp/adskbridge-export-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/C/models");
    std::filesystem::create_directories(root_ + "/C/out");
    win32_testing::setDriveRoot(root_);
    CloseDebugLog();
    setenv("INVENTOR_DEBUG_FILE", (root_ + "/debug.log").c_str(), 1);
    arrays_ = win32_testing::liveSafeArrayCount();
  }

  void TearDown() override {
    EXPECT_EQ(0, host_.outstandingReferences());
    EXPECT_EQ(0, host_.overReleases());
    EXPECT_EQ(arrays_, win32_testing::liveSafeArrayCount());
    // The host's own texts go with it; what is left was leaked by the exporter.
    modelOwner_.reset();
    hostOwner_.reset();
    EXPECT_EQ(strings_, win32_testing::liveStringCount());
    CloseDebugLog();
    unsetenv("INVENTOR_DEBUG_FILE");
    win32_testing::resetFaults();
    win32_testing::setDriveRoot("");
    std::filesystem::remove_all(root_);
  }

  /// The lines written to the debug log so far.
  std::vector<LogLine> logLines() const {
    std::ifstream in(root_ + "/debug.log", std::ios::binary);
    std::vector<LogLine> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t colon = line.find(':');
      const std::size_t messageStart = line.find(": ", colon + 1);
      if (colon == std::string::npos || messageStart == std::string::npos) {
        lines.push_back({std::string(), line});
      } else {
        lines.push_back({line.substr(0, colon), line.substr(messageStart + 2)});
      }
    }
    return lines;
  }

  /// The messages of the log lines.
  std::vector<std::string> logMessages() const {
    std::vector<std::string> messages;
    for (const LogLine& line : logLines()) messages.push_back(line.message);
    return messages;
  }

  /// The Linux path of a file under the scratch drive.
  std::string onDisk(const std::string& windowsPath) const { return win32_testing::mapPath(windowsPath); }

  std::string root_;
  long strings_ = win32_testing::liveStringCount();
  long arrays_ = 0;
  std::unique_ptr<Host> hostOwner_ = std::make_unique<Host>();
  Host& host_ = *hostOwner_;
  std::unique_ptr<Model> modelOwner_ = std::make_unique<Model>(host_);
  Model& model_ = *modelOwner_;
};

/// The text of a message thrown as a CString, or of a failure text, or "" when nothing was thrown.
template <class Call>
std::u16string thrownText(Call&& call) {
  try {
    call();
  } catch (const CString& message) {
    return u"message:" + message.str();
  } catch (const std::string& failure) {
    return u"failure:" + win32_testing::toUtf16(failure);
  }
  return std::u16string();
}

/// What a call threw, as thrownText gives it, or "com:" + the HRESULT, in hexadecimal, of a COM error it raised.
template <class Call>
std::u16string thrownOrRaised(Call&& call) {
  try {
    return thrownText(call);
  } catch (const _com_error& error) {
    char code[16];
    std::snprintf(code, sizeof code, "%08x", unsigned(error.Error()));
    return u"com:" + win32_testing::toUtf16(code);
  }
}

}  // namespace export_testing
