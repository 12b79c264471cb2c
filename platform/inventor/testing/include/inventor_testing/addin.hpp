#pragma once
// What the simulated Inventor offers an add-in beyond the model it exports:
// the add-in site, the ready flag, the batch switch and quitting, opening
// documents with options and closing them all. Every member is a plain host
// member, so each call is journaled and can be made to fail.

#include <inventor_testing/host.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace inventor_testing {

/// One opening of a document with options: the path, the options in the order they were added, and the
/// open-visible flag.
struct DocumentOpening {
  std::u16string fullFileName;
  std::vector<std::pair<std::u16string, std::u16string>> options;
  bool visible = false;
};

/// Builds the add-in's side of Inventor on a Host; the Host owns every object.
class AddInHost {
 public:
  /// Gives the Application the ready flag (true), the batch switch, Close, transient objects with name-value
  /// maps, and its Documents collection OpenWithOptions and CloseAll; makes the add-in site.
  explicit AddInHost(Host& host);
  AddInHost(const AddInHost&) = delete;
  AddInHost& operator=(const AddInHost&) = delete;

  Host& host() { return host_; }
  HostObject& application() { return host_.application(); }
  /// The ApplicationAddInSite handed to Activate: answers its interface and Application.
  HostObject& site() { return *site_; }
  HostObject& options();
  HostObject& documents() { return *documents_; }
  HostObject& transientObjects() { return *transientObjects_; }

  /// What Inventor's ready flag reads.
  void setReady(bool ready);
  /// Every document opening with options, in order. An opened document becomes the active one: a part
  /// document for a path ending in ".ipt", else an assembly document. CloseAll leaves none active.
  const std::vector<DocumentOpening>& openings() const { return openings_; }
  /// Openings of this path fail with E_FAIL.
  void failOpening(const std::u16string& fullFileName) { failingOpenings_.insert(fullFileName); }
  /// The arguments of every CloseAll, in order.
  const std::vector<bool>& closeAllCalls() const { return closeAllCalls_; }
  /// Name-value maps made so far.
  std::size_t mapCount() const { return maps_.size(); }

 private:
  HostObject& nameValueMap();

  Host& host_;
  HostObject* site_ = nullptr;
  HostObject* documents_ = nullptr;
  HostObject* transientObjects_ = nullptr;
  std::vector<HostObject*> maps_;
  std::vector<std::vector<std::pair<std::u16string, std::u16string>>> mapContents_;
  std::vector<DocumentOpening> openings_;
  std::set<std::u16string> failingOpenings_;
  std::vector<bool> closeAllCalls_;
};

}  // namespace inventor_testing
