#pragma once
// A simulated Inventor with the add-in server made as its class factory
// makes it, the debug log in a scratch file, and checks at the end that the
// add-in let go of every host reference, event subscription and string.

#include <gtest/gtest.h>
#include <inventor_testing/addin.hpp>
#include <win32_testing/controls.hpp>
#include <win32_testing/server.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "inventor2varnaddinserver.h"
#include "inventor2varndefines.h"

namespace addin_testing {

/// One debug-log line split into its source and its message (the line number dropped).
struct LogLine {
  std::string source;
  std::string message;
  bool operator==(const LogLine& other) const { return source == other.source && message == other.message; }
};
inline std::ostream& operator<<(std::ostream& out, const LogLine& line) {
  return out << line.source << ": '" << line.message << "'";
}

inline const char* const kServerSource = "adskbridge/cli_addin/inventor2varnaddinserver";
inline const char* const kHandlerSource = "adskbridge/cli_addin/commandhandler";

/// Checks that an add-in server let go of every reference the host gave it and of every event subscription: each
/// event source is held by the host alone.
inline void expectLetGo(inventor_testing::Host& host, inventor_testing::AddInHost& addIn) {
  EXPECT_EQ(0, host.outstandingReferences());
  EXPECT_EQ(0, host.overReleases());
  EXPECT_EQ(1, addIn.applicationEvents().references());
  EXPECT_EQ(1, addIn.userInterfaceEvents().references());
  for (const inventor_testing::ButtonDefinitionRecord& definition : addIn.buttonDefinitions()) {
    EXPECT_EQ(1, definition.events->references());
  }
}

class AddInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseDebugLog();
    char pattern[] = "/tmp/adskbridge-addin-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    folder_ = pattern;
    logPath_ = folder_ + "/debug.log";
    setenv("INVENTOR_DEBUG_FILE", logPath_.c_str(), 1);
    win32_testing::clearJournals();
    ASSERT_EQ(S_OK, CComObject<CInventor2VarnAddInServer>::CreateInstance(&server_));
    server_->AddRef();
  }
  void TearDown() override {
    if (server_) {
      server_->Deactivate();
      server_->Release();
    }
    CloseDebugLog();
    unsetenv("INVENTOR_DEBUG_FILE");
    std::remove(logPath_.c_str());
    rmdir(folder_.c_str());
    win32_testing::resetFaults();
    expectLetGo(host_, addIn_);
    addInOwner_.reset();
    hostOwner_.reset();  // the host's own texts go with it
    EXPECT_EQ(strings_, win32_testing::liveStringCount());
  }

  /// Activates as Inventor does: through IDispatch by the member's DISPID, the site and FirstTime.
  HRESULT activate(bool firstTime, IDispatch* site = nullptr) {
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(S_OK, server_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    VARIANTARG arguments[2];
    arguments[1].vt = VT_DISPATCH;
    arguments[1].pdispVal = site ? site : &addIn_.site();
    arguments[0].vt = VT_BOOL;
    arguments[0].boolVal = firstTime ? VARIANT_TRUE : VARIANT_FALSE;
    DISPPARAMS params{arguments, nullptr, 2, 0};
    const HRESULT hr = dispatch->Invoke(inventor::dispid::AddInServer_Activate, IID_NULL, LOCALE_USER_DEFAULT,
                                        DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    dispatch->Release();
    return hr;
  }

  /// The debug-log lines written since the last close, closing the log.
  std::vector<LogLine> logLines() {
    CloseDebugLog();
    std::vector<LogLine> lines = logOnDisk();
    std::remove(logPath_.c_str());
    return lines;
  }

  /// The debug-log lines on disk now, leaving the log as it is; a message that holds line ends stays one line.
  std::vector<LogLine> logOnDisk() const {
    std::ifstream in(logPath_, std::ios::binary);
    std::vector<LogLine> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t first = line.find(':');
      const std::size_t second = line.find(": ", first + 1);
      if (line.compare(0, 11, "adskbridge/") != 0 && !lines.empty()) {
        lines.back().message += "\n" + line;
      } else if (first == std::string::npos || second == std::string::npos) {
        lines.push_back({"?", line});
      } else {
        lines.push_back({line.substr(0, first), line.substr(second + 2)});
      }
    }
    return lines;
  }

  long strings_ = win32_testing::liveStringCount();
  std::string folder_;
  std::string logPath_;
  std::unique_ptr<inventor_testing::Host> hostOwner_ = std::make_unique<inventor_testing::Host>();
  inventor_testing::Host& host_ = *hostOwner_;
  std::unique_ptr<inventor_testing::AddInHost> addInOwner_ = std::make_unique<inventor_testing::AddInHost>(host_);
  inventor_testing::AddInHost& addIn_ = *addInOwner_;
  CComObject<CInventor2VarnAddInServer>* server_ = nullptr;
};

}  // namespace addin_testing
