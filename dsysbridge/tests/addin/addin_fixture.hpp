#pragma once
// The add-in object made and connected as the host makes and connects it:
// through the server's class factory, then its add-in interface.

#include <dsysbridge/module.hpp>
#include <dsysbridge/sldwks2varn_page.hpp>
#include <dsysbridge/sw_document.hpp>

#include <algorithm>

#include "commands/command_fixture.hpp"

class AddinTest : public CommandTest {
 protected:
  void TearDown() override {
    addin.Release();
    CommandTest::TearDown();
  }

  /// A new add-in object from the class factory, held by `addin`.
  CSldwks2varnApp& Create() {
    addin.Release();
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(S_OK, AddInGetClassObject(CLSID_Sldwks2varnApp, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_ISwAddin, reinterpret_cast<void**>(&addin)));
    return App();
  }
  /// A new add-in object connected to the host with cookie 7.
  CSldwks2varnApp& Connect() {
    Create();
    VARIANT_BOOL connected = VARIANT_FALSE;
    EXPECT_EQ(S_OK, addin->ConnectToHost(host.application(), 7, &connected));
    EXPECT_EQ(VARIANT_TRUE, connected);
    return App();
  }
  /// Disconnects; the outcome the host was told.
  VARIANT_BOOL Disconnect() {
    VARIANT_BOOL disconnected = VARIANT_FALSE;
    EXPECT_EQ(E_NOTIMPL, addin->DisconnectFromHost(&disconnected));
    return disconnected;
  }
  CSldwks2varnApp& App() { return *static_cast<CSldwks2varnApp*>(addin.p); }

  /// The paths of the documents with a sink, sorted.
  std::vector<std::string> MappedPaths() {
    std::vector<std::string> paths;
    for (const auto& entry : App().Documents()) {
      CComBSTR path;
      entry.first->GetPathName(&path);
      paths.push_back(win32_testing::toUtf8(path));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  CComPtr<ISwAddin> addin;
};
