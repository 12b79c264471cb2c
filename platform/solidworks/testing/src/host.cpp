/*
 * Builds the simulated host behind the add-in's COM view, plus the fixture builders a test uses to
 * describe documents. Host owns a single State; every simulated method enters through
 * State::enter, which journals the call and applies injected fault rules. The Document,
 * Configuration, Component and Mate builders write directly into the sim objects that the COM side
 * later reads. Transforms keep a 3x3 row-vector rotation block in data[0..8] and the translation
 * in data[9..11]. Reference leaks are found by summing the references held on the application,
 * documents and other made objects.
 */
#include <sldworks_testing/host.hpp>

#include <cmath>
#include <new>

#include "objects.hpp"

namespace sldworks_testing {

// ---- transforms

Transform Transform::identity() {
  Transform result;
  // Index 12 is set to 1 here, and every other transform starts from identity, so they all keep
  // it.
  result.data[0] = result.data[4] = result.data[8] = 1.0;
  result.data[12] = 1.0;
  return result;
}

Transform Transform::translation(double x, double y, double z) {
  Transform result = identity();
  result.data[9] = x;
  result.data[10] = y;
  result.data[11] = z;
  return result;
}

Transform Transform::rotationZ(double radians) {
  // Row-vector block: x' = x cos - y sin, y' = x sin + y cos.
  Transform result = identity();
  const double c = std::cos(radians), s = std::sin(radians);
  // Points are row vectors multiplied on the left (p' = p·R + t), which puts sin in the first row.
  result.data[0] = c, result.data[1] = s;
  result.data[3] = -s, result.data[4] = c;
  return result;
}

Transform Transform::rotationX(double radians) {
  Transform result = identity();
  const double c = std::cos(radians), s = std::sin(radians);
  // Same layout around x: y' = y cos − z sin, z' = y sin + z cos.
  result.data[4] = c, result.data[5] = s;
  result.data[7] = -s, result.data[8] = c;
  return result;
}

// Applies this transform first, then next: R = R1·R2 and t = t1·R2 + t2. For example,
// translation(1,0,0).then(rotationZ(π/2)) gives t = (0,1,0).
Transform Transform::then(const Transform& next) const {
  Transform result = identity();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += data[row * 3 + k] * next.data[k * 3 + column];
      result.data[row * 3 + column] = sum;
    }
  }
  for (int column = 0; column < 3; ++column) {
    double sum = next.data[9 + column];
    for (int k = 0; k < 3; ++k) sum += data[9 + k] * next.data[k * 3 + column];
    result.data[9 + column] = sum;
  }
  return result;
}

Transform Transform::inverse() const {
  // The transpose stands in for the inverse of the rotation block, which holds only while that
  // block is a pure rotation; the translation becomes −t·Rᵀ.
  Transform result = identity();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) result.data[row * 3 + column] = data[column * 3 + row];
  }
  for (int column = 0; column < 3; ++column) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += data[9 + k] * result.data[k * 3 + column];
    result.data[9 + column] = -sum;
  }
  return result;
}

// ---- host state

const Fault* Host::State::enter(const char* method, const std::string& label, const std::string& arguments) {
  // Entries read "label.method(args)", which is the form Host::calls searches.
  if (journaling) journal.push_back(label + "." + method + "(" + arguments + ")");
  // Rules are tried in order. An empty object matches any label. A rule counts only the calls that
  // reach it, and with nthCall 0 it fires on every one. The first rule that fires ends the search,
  // so later rules do not count that call.
  for (Rule& rule : rules) {
    if (rule.method != method) continue;
    if (!rule.fault.object.empty() && rule.fault.object != label) continue;
    ++rule.seen;
    if (rule.fault.nthCall != 0 && rule.fault.nthCall != rule.seen) continue;
    // A Throws fault simulates allocation failure by throwing, instead of returning a code.
    if (rule.fault.kind == Fault::Throws) throw std::bad_alloc();
    return &rule.fault;
  }
  return nullptr;
}

long Host::State::outstanding() const {
  // The total adds up the references held on the application, on each document and on each object
  // made through the host, so a test can compare it before and after.
  long sum = application->references();
  for (const auto& document : documents) sum += document->references();
  for (const auto& object : objects) sum += object->references();
  return sum;
}

// ---- builders

Component& Component::transform(const Transform& placement) {
  data_->placement = placement;
  return *this;
}
Component& Component::suppression(LONG state) {
  data_->suppression = state;
  return *this;
}
Component& Component::visibility(LONG visible) {
  data_->visibility = visible;
  return *this;
}
Component& Component::fixedFlag(SHORT flag) {
  data_->fixedFlag = flag;
  return *this;
}
Component& Component::solving(LONG option) {
  data_->solving = option;
  return *this;
}
Component& Component::appearance(const Appearance& values) {
  data_->appearance = values;
  return *this;
}

Configuration& Configuration::mass(double value) {
  sim_->mass = value;
  return *this;
}
Configuration& Configuration::centerOfMass(double x, double y, double z) {
  sim_->centerOfMass = {x, y, z};
  return *this;
}
Configuration& Configuration::inertia(const std::array<double, 9>& rows) {
  sim_->inertia = rows;
  return *this;
}
Configuration& Configuration::appearance(const Appearance& values) {
  sim_->appearance = values;
  return *this;
}
Configuration& Configuration::coordinateSystem(const std::string& name, const Transform& placement) {
  sim_->coordinateSystems[name] = placement;
  return *this;
}

Component& Configuration::add(Document& document, const std::string& configuration, const std::string& name) {
  // Placement data lives in the configuration, and the Component wrapper points into it; both are
  // held through unique_ptr so their addresses survive later additions.
  auto data = std::make_unique<PlacementData>();
  data->name = name;
  data->document = document.sim_;
  data->configuration = configuration;
  sim_->placements.push_back(std::move(data));
  components_.push_back(std::unique_ptr<Component>(new Component(sim_->placements.back().get())));
  return *components_.back();
}

Configuration& Document::configuration(const std::string& name) {
  // Asking for the same name again returns the existing builder. The first configuration made
  // becomes the shown one if none is set.
  auto found = configurations_.find(name);
  if (found != configurations_.end()) return *found->second;
  Host::State& host = sim_->hostState();
  SimConfiguration* sim = host.make<SimConfiguration>(sim_, name);
  sim_->configurations.push_back(sim);
  if (!sim_->shown_) sim_->shown_ = sim;
  auto& slot = configurations_[name];
  slot.reset(new Configuration(sim));
  return *slot;
}

Document& Document::lengthUnit(LONG code) {
  sim_->lengthUnit = code;
  return *this;
}
Document& Document::version(LONG number) {
  sim_->version = number;
  return *this;
}
Document& Document::visible(bool shown) {
  sim_->visible = shown;
  return *this;
}
Document& Document::show(const std::string& configuration) {
  sim_->shown_ = sim_->find(configuration);
  return *this;
}
const std::string& Document::pathName() const { return sim_->path(); }

SimFeature* Document::mateGroup() {
  // The mate group is made lazily, once, as a top-level feature appended after the features
  // already present.
  for (SimFeature* feature : sim_->features) {
    if (feature->typeName == "MateGroup") return feature;
  }
  SimFeature* group = sim_->hostState().make<SimFeature>(sim_, nullptr, "MateGroup", "Mates");
  group->position = sim_->features.size();
  sim_->features.push_back(group);
  return group;
}

Mate& Document::mate(const std::string& name, LONG type) {
  Host::State& host = sim_->hostState();
  SimFeature* group = mateGroup();
  // Every mate feature is created with type name "MateCoincident", whatever type is passed;
  // Mate::typeName changes it. Its position is its index within the group.
  SimFeature* feature = host.make<SimFeature>(sim_, group, "MateCoincident", name);
  feature->mate = host.make<SimMate>(name);
  feature->mate->type = type;
  feature->position = group->subFeatures.size();
  group->subFeatures.push_back(feature);
  mates_.push_back(std::unique_ptr<Mate>(new Mate(feature)));
  return *mates_.back();
}

Mate& Document::mate(const std::string& name, LONG type, const MateSide& first, const MateSide& second) {
  return mate(name, type).entity(first).entity(second);
}

Document& Document::mateGroupFeature(const std::string& typeName, const std::string& name) {
  SimFeature* group = mateGroup();
  SimFeature* feature = sim_->hostState().make<SimFeature>(sim_, group, typeName, name);
  feature->specific = SimFeature::Specific::None;
  feature->position = group->subFeatures.size();
  group->subFeatures.push_back(feature);
  return *this;
}

Document& Document::coordinateSystem(const std::string& name, const Transform& placement) {
  feature("CoordSys", name);
  // The feature just appended is the coordinate system. emplace keeps the first entry if the name
  // repeats.
  sim_->features.back()->placement = placement;
  sim_->coordinateSystems.emplace(name, sim_->features.back());
  return *this;
}

Document& Document::feature(const std::string& typeName, const std::string& name) {
  SimFeature* added = sim_->hostState().make<SimFeature>(sim_, nullptr, typeName, name);
  added->specific = SimFeature::Specific::None;
  added->position = sim_->features.size();
  sim_->features.push_back(added);
  return *this;
}

Mate& Mate::typeName(const std::string& name) {
  sim_->typeName = name;
  return *this;
}
Mate& Mate::suppressed(bool on) {
  sim_->suppressed = on;
  return *this;
}
Mate& Mate::entity(const MateSide& entity) {
  SimMate* mate = sim_->mate;
  // Entities are labelled by mate name and index, so the second entity of "M1" is "M1[1]".
  const std::string label = sim_->name() + "[" + std::to_string(mate->entities.size()) + "]";
  mate->entities.push_back(sim_->document()->hostState().make<SimMateEntity>(sim_->document(), entity, label));
  return *this;
}
Mate& Mate::withoutSpecificObject() {
  sim_->specific = SimFeature::Specific::None;
  return *this;
}
Mate& Mate::notAMate() {
  sim_->specific = SimFeature::Specific::NotAMate;
  return *this;
}

// ---- host

Host::Host() : state_(std::make_unique<State>()) {
  // The application object refers back to the state, so the state is created first.
  state_->application = std::make_unique<SimApplication>(*state_);
  state_->applicationEvents = win32_testing::EventSource::create({DIID_DSldWorksEvents});
}

Host::~Host() {
  // What the host still holds of the add-in goes first: releasing it may call back into the host's objects.
  if (state_->page) state_->page->dropHandler();
  if (state_->callback) state_->callback->Release();
  state_->callback = nullptr;
  // The event source is released last, after any sinks and callbacks that might still reach it
  // have been let go.
  state_->applicationEvents->Release();
}

Document& Host::addDocument(const std::string& pathName, LONG type) {
  // Each document gets an event source for its type's interface, and the iterator of its slot in
  // the open list is kept so Host::close can remove it directly. A repeated path replaces the
  // by-path entry but still adds a new document.
  auto sim = std::make_unique<SimDocument>(*state_, pathName, type);
  const IID& events = type == 1 ? DIID_DPartDocEvents : type == 2 ? DIID_DAssemblyDocEvents : DIID_DDrawingDocEvents;
  sim->events = win32_testing::EventSource::create({events});
  sim->openAt = state_->open.insert(state_->open.end(), sim.get());
  sim->isOpen = true;
  state_->documentsByPath[pathName] = sim.get();
  documents_.push_back(std::unique_ptr<Document>(new Document(sim.get())));
  state_->documents.push_back(std::move(sim));
  return *documents_.back();
}

Document& Host::part(const std::string& pathName) { return addDocument(pathName, 1); }

Document& Host::assembly(const std::string& pathName) { return addDocument(pathName, 2); }

Document& Host::drawing(const std::string& pathName) { return addDocument(pathName, 3); }

ISldWorks* Host::application() { return static_cast<SimApplication*>(state_->application.get()); }

void Host::setRevision(const std::string& revision) { state_->revision = revision; }

void Host::setFrameWindow(HWND window) { state_->frameWindow = window; }

void Host::activate(Document& document) {
  state_->active = document.sim_;
  // Activating also makes the document visible.
  document.sim_->visible = true;
}

std::string Host::activeDocumentPath() const { return state_->active ? state_->active->path() : std::string(); }

std::string Host::shownConfiguration(const Document& document) const {
  return document.sim_->shown() ? document.sim_->shown()->name() : std::string();
}

bool Host::isVisible(const Document& document) const { return document.sim_->visible; }

VARIANT_BOOL Host::toggle(LONG preference) const {
  const auto found = state_->toggles.find(preference);
  // Preferences never set read as VARIANT_FALSE, and integers read as 0.
  return found == state_->toggles.end() ? VARIANT_FALSE : found->second;
}
void Host::setToggle(LONG preference, VARIANT_BOOL value) { state_->toggles[preference] = value; }

LONG Host::integerPreference(LONG preference) const {
  const auto found = state_->integers.find(preference);
  return found == state_->integers.end() ? 0 : found->second;
}
void Host::setIntegerPreference(LONG preference, LONG value) { state_->integers[preference] = value; }

long Host::outstandingReferences() const { return state_->outstanding(); }
long Host::overReleases() const { return state_->overReleases; }

const std::vector<std::string>& Host::journal() const { return state_->journal; }

std::vector<std::string> Host::calls(const std::string& method) const {
  std::vector<std::string> result;
  const std::string marker = "." + method + "(";
  for (const std::string& entry : state_->journal) {
    // Each result starts at the method name, so "app.AddMenu(1,'File',2)" gives
    // "AddMenu(1,'File',2)".
    const auto at = entry.rfind(marker);
    if (at != std::string::npos) result.push_back(entry.substr(at + 1));
  }
  return result;
}

void Host::clearJournal() { state_->journal.clear(); }
void Host::setJournaling(bool on) { state_->journaling = on; }

// Each new rule starts with a count of zero, so nthCall is counted from the moment of injection.
void Host::inject(const std::string& method, const Fault& fault) { state_->rules.push_back({method, fault, 0}); }
void Host::clearFaults() { state_->rules.clear(); }

const std::vector<SaveRecord>& Host::saves() const { return state_->saves; }

}  // namespace sldworks_testing
