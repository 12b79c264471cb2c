// What the simulated host offers an add-in: the open-document walk, events
// of the application and of documents, callbacks by name behind menu items
// and Save-As types, user units, and property-manager pages a test uses.
#include "objects.hpp"

#include <algorithm>

namespace sldworks_testing {

namespace {

/// A host text argument as UTF-8, and whether there was one.
std::string utf8(BSTR value) { return win32_testing::toUtf8(value); }

std::string quoted(const std::string& value) { return "'" + value + "'"; }

}  // namespace

// ---- documents

SimDocument::~SimDocument() {
  // Each document's event source is created by Host::addDocument, and this releases that
  // reference; the null check covers a document that never got one.
  if (events) events->Release();
}

HRESULT SimDocument::QueryInterface(REFIID riid, void** object) {
  // Requests for the connection-point container go to the document's event source, so an add-in
  // that advises here is sinking the same source that Host::fireDocumentEvent fires through.
  if (riid == IID_IConnectionPointContainer && object) return events->QueryInterface(riid, object);
  return Sim::QueryInterface(riid, object);
}

HRESULT SimDocument::IGetNext(IModelDoc2** next) {
  // Each simulated method first passes through host_.enter, which journals the call and may hand
  // back an injected fault; a failing fault's code is returned before any output is written.
  const Fault* fault = host_.enter("IGetNext", path_);
  if (failed(fault)) return fault->code;
  SimDocument* following = nullptr;
  // The walk follows host_.open through the iterator stored when the document was added, so a
  // closed document, the last open one, or a NullResult fault all give a null next document.
  if (isOpen && !is(fault, Fault::NullResult)) {
    auto after = std::next(openAt);
    if (after != host_.open.end()) following = *after;
  }
  *next = handOut<IModelDoc2>(following);
  return S_OK;
}

HRESULT SimDocument::IGetUserUnit(LONG unitType, IDispatch** unit) {
  const Fault* fault = host_.enter("IGetUserUnit", path_, std::to_string(unitType));
  if (failed(fault)) return fault->code;
  if (is(fault, Fault::NullResult)) {
    *unit = nullptr;
    return S_OK;
  }
  *unit = handOut<IDispatch>(host_.make<SimUserUnit>(path_, unitFactor, !is(fault, Fault::WrongInterface)));
  return S_OK;
}

HRESULT SimUserUnit::GetConversionFactor(double* factor) {
  // The factor is journaled under the label the unit was made with, "app" or a document path, so a
  // test can tell which owner's unit was asked.
  const Fault* fault = host_.enter("GetConversionFactor", label_);
  if (failed(fault)) return fault->code;
  *factor = factor_;
  return S_OK;
}

// ---- application

HRESULT SimApplication::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Application events are served by the host's shared application event source, which
  // Host::fireApplicationEvent fires through.
  if (riid == IID_IConnectionPointContainer) return host_.applicationEvents->QueryInterface(riid, object);
  if (riid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    addRef();
    return S_OK;
  }
  return Sim::QueryInterface(riid, object);
}

HRESULT SimApplication::IGetFirstDocument2(IModelDoc2** document) {
  const Fault* fault = host_.enter("IGetFirstDocument2", "app");
  if (failed(fault)) return fault->code;
  *document = is(fault, Fault::NullResult) || host_.open.empty() ? nullptr : handOut<IModelDoc2>(host_.open.front());
  return S_OK;
}

HRESULT SimApplication::SetAddinCallbackInfo(LONG moduleHandle, IDispatch* handler, LONG cookie,
                                             VARIANT_BOOL* done) {
  const Fault* fault = host_.enter("SetAddinCallbackInfo", "app", std::to_string(cookie));
  if (failed(fault)) return fault->code;
  // The new handler is AddRef'd before the old one is released, so registering the same object
  // again never drops its count to zero in between. Host::callByName later dispatches menu and
  // Save-As callbacks through it.
  if (handler) handler->AddRef();
  if (host_.callback) host_.callback->Release();
  host_.callback = handler;
  host_.callbackCookie = cookie;
  host_.callbackModule = moduleHandle;
  *done = VARIANT_TRUE;
  return S_OK;
}

HRESULT SimApplication::AddMenu(LONG documentType, BSTR menu, LONG position, LONG* result) {
  const Fault* fault = host_.enter("AddMenu", "app",
                                   std::to_string(documentType) + "," + quoted(utf8(menu)) + "," +
                                       std::to_string(position));
  if (failed(fault)) return fault->code;
  // Menus are only recorded, duplicates included, and the result is always 1.
  host_.menus.push_back({documentType, utf8(menu), position});
  *result = 1;
  return S_OK;
}

HRESULT SimApplication::AddMenuItem2(LONG documentType, LONG cookie, BSTR item, LONG position, BSTR callback,
                                     BSTR enableMethod, BSTR hint, LONG* result) {
  // A null text argument is journaled as NULL, while an empty one shows as '', so the journal
  // keeps the two apart.
  const auto optional = [](BSTR value) { return value ? quoted(utf8(value)) : std::string("NULL"); };
  const Fault* fault = host_.enter("AddMenuItem2", "app",
                                   std::to_string(documentType) + "," + std::to_string(cookie) + "," +
                                       quoted(utf8(item)) + "," + std::to_string(position) + "," +
                                       optional(callback) + "," + optional(enableMethod) + "," + optional(hint));
  if (failed(fault)) return fault->code;
  MenuItemRecord record;
  record.documentType = documentType;
  record.cookie = cookie;
  record.text = utf8(item);
  record.position = position;
  record.callback = utf8(callback);
  // The has flags keep a null argument distinct from empty text, since only the converted text is
  // stored; Host::pickMenuItem refuses an item whose callback was null.
  record.hasCallback = callback != nullptr;
  record.hasEnableMethod = enableMethod != nullptr;
  record.hint = utf8(hint);
  record.hasHint = hint != nullptr;
  host_.menuItems.push_back(record);
  *result = LONG(host_.menuItems.size());
  return S_OK;
}

HRESULT SimApplication::RemoveMenu(LONG documentType, BSTR menu, BSTR module, VARIANT_BOOL* done) {
  const std::string name = utf8(menu);
  const Fault* fault =
      host_.enter("RemoveMenu", "app",
                  std::to_string(documentType) + "," + quoted(name) + "," + (module ? quoted(utf8(module)) : "NULL"));
  if (failed(fault)) return fault->code;
  // The menu goes with its items: an item's text ends in "@<menu>".
  const std::string suffix = "@" + name;
  // The size before removal decides the reply: done is true only if at least one menu entry was
  // erased, although matching items are removed either way.
  const auto before = host_.menus.size();
  host_.menus.erase(std::remove_if(host_.menus.begin(), host_.menus.end(),
                                   [&](const MenuRecord& m) { return m.documentType == documentType && m.text == name; }),
                    host_.menus.end());
  host_.menuItems.erase(std::remove_if(host_.menuItems.begin(), host_.menuItems.end(),
                                       [&](const MenuItemRecord& item) {
                                         // The size test keeps the offset of the suffix comparison
                                         // from wrapping below zero. For menu "Tools" the suffix
                                         // is "@Tools", so "Export@Tools" is removed but
                                         // "Export@MyTools" is kept.
                                         return item.documentType == documentType && item.text.size() >= suffix.size() &&
                                                item.text.compare(item.text.size() - suffix.size(), suffix.size(),
                                                                  suffix) == 0;
                                       }),
                        host_.menuItems.end());
  *done = host_.menus.size() < before ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT SimApplication::AddFileSaveAsItem2(LONG cookie, BSTR callback, BSTR description, BSTR extension,
                                           LONG documentType, VARIANT_BOOL* done) {
  const Fault* fault = host_.enter("AddFileSaveAsItem2", "app",
                                   std::to_string(cookie) + "," + quoted(utf8(callback)) + "," +
                                       quoted(utf8(description)) + "," + quoted(utf8(extension)) + "," +
                                       std::to_string(documentType));
  if (failed(fault)) return fault->code;
  // Each call appends, so the same Save-As type registered twice is listed twice.
  host_.saveAsTypes.push_back({cookie, utf8(callback), utf8(description), utf8(extension), documentType});
  *done = VARIANT_TRUE;
  return S_OK;
}

HRESULT SimApplication::RemoveFileSaveAsItem2(LONG cookie, BSTR callback, BSTR description, BSTR extension,
                                              LONG documentType, VARIANT_BOOL* done) {
  // The arguments are converted once, up front, so the journal line and the match below use
  // exactly the same text.
  const SaveAsTypeRecord wanted{cookie, utf8(callback), utf8(description), utf8(extension), documentType};
  const Fault* fault = host_.enter("RemoveFileSaveAsItem2", "app",
                                   std::to_string(cookie) + "," + quoted(wanted.callback) + "," +
                                       quoted(wanted.description) + "," + quoted(wanted.extension) + "," +
                                       std::to_string(documentType));
  if (failed(fault)) return fault->code;
  auto& types = host_.saveAsTypes;
  // All five fields must match. Only the first matching entry is erased, so a duplicate
  // registration needs a second removal.
  const auto found = std::find_if(types.begin(), types.end(), [&](const SaveAsTypeRecord& t) {
    return t.cookie == wanted.cookie && t.callback == wanted.callback && t.description == wanted.description &&
           t.extension == wanted.extension && t.documentType == wanted.documentType;
  });
  *done = found != types.end() ? VARIANT_TRUE : VARIANT_FALSE;
  if (found != types.end()) types.erase(found);
  return S_OK;
}

HRESULT SimApplication::IGetUserUnit(LONG unitType, IDispatch** unit) {
  const Fault* fault = host_.enter("IGetUserUnit", "app", std::to_string(unitType));
  if (failed(fault)) return fault->code;
  if (is(fault, Fault::NullResult)) {
    *unit = nullptr;
    return S_OK;
  }
  *unit = handOut<IDispatch>(host_.make<SimUserUnit>("app", host_.unitFactor, !is(fault, Fault::WrongInterface)));
  return S_OK;
}

HRESULT SimApplication::CreatePropertyManagerPage(BSTR title, LONG options, IUnknown* handler, LONG* errors,
                                                  IDispatch** page) {
  const Fault* fault =
      host_.enter("CreatePropertyManagerPage", "app", quoted(utf8(title)) + "," + std::to_string(options));
  if (failed(fault)) return fault->code;
  *page = nullptr;
  // The reference returned by QueryInterface becomes the page's own; SimPage::dropHandler later
  // releases it.
  IPropertyManagerPage2Handler2* notified = nullptr;
  // A missing handler, or one without the page-handler interface, reports error 1 and returns a
  // null page.
  if (!handler || FAILED(handler->QueryInterface(IID_IPropertyManagerPage2Handler2,
                                                 reinterpret_cast<void**>(&notified)))) {
    *errors = 1;
    return S_OK;
  }
  if (is(fault, Fault::NullResult)) {
    // Under a NullResult fault, the reference just taken is released before error 2 is reported,
    // so no page holds it.
    notified->Release();
    *errors = 2;
    return S_OK;
  }
  // Only one page is tracked at a time. The previous page lets go of its handler before host_.page
  // is replaced, so the old handler is not kept alive by a page the host no longer tracks.
  if (host_.page) host_.page->dropHandler();
  host_.page = host_.make<SimPage>(utf8(title), options, notified);
  *errors = 0;
  *page = handOut<IDispatch>(host_.page);
  return S_OK;
}

// ---- property-manager pages

HRESULT SimControl::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // The specialised control interfaces are answered only for a control of the matching type
  // (option 4, label 1, textbox 5); any other request fails with a null object.
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
  } else if (riid == IID_IPropertyManagerPageControl) {
    *object = static_cast<IPropertyManagerPageControl*>(this);
  } else if (riid == IID_IPropertyManagerPageOption && type == 4) {
    *object = static_cast<IPropertyManagerPageOption*>(this);
  } else if (riid == IID_IPropertyManagerPageLabel && type == 1) {
    *object = static_cast<IPropertyManagerPageLabel*>(this);
  } else if (riid == IID_IPropertyManagerPageTextbox && type == 5) {
    *object = static_cast<IPropertyManagerPageTextbox*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // Every successful answer adds one reference, which the caller owns.
  addRef();
  return S_OK;
}

HRESULT SimControl::get_Checked(VARIANT_BOOL* value) {
  const Fault* fault = host_.enter("get_Checked", std::to_string(id));
  if (failed(fault)) return fault->code;
  *value = checked;
  return S_OK;
}

HRESULT SimControl::put_Checked(VARIANT_BOOL value) {
  const Fault* fault = host_.enter("put_Checked", std::to_string(id), std::to_string(value));
  if (failed(fault)) return fault->code;
  // The raw VARIANT_BOOL is stored as given, so a value other than VARIANT_TRUE is kept as is and
  // read back by get_Checked and PropertyPage::checked.
  checked = value;
  return S_OK;
}

HRESULT SimControl::get_Text(BSTR* value) {
  const Fault* fault = host_.enter("get_Text", std::to_string(id));
  if (failed(fault)) return fault->code;
  *value = is(fault, Fault::NullResult) ? nullptr : sldworks_testing::text(text);
  return S_OK;
}

HRESULT SimControl::put_Text(BSTR value) {
  const Fault* fault = host_.enter("put_Text", std::to_string(id), utf8(value));
  if (failed(fault)) return fault->code;
  text = utf8(value);
  return S_OK;
}

HRESULT SimControl::put_Enabled(VARIANT_BOOL value) {
  const Fault* fault = host_.enter("put_Enabled", std::to_string(id), std::to_string(value));
  if (failed(fault)) return fault->code;
  // Any non-zero value counts as enabled.
  enabled = value != 0;
  return S_OK;
}

HRESULT SimGroup::AddControl(LONG id, SHORT controlType, BSTR caption, SHORT leftAlign, LONG options, BSTR tip,
                             IDispatch** control) {
  // The journal label is the group's id, so calls can be told apart by the group they were added
  // to.
  const Fault* fault = host_.enter("AddControl", std::to_string(id_), std::to_string(id));
  if (failed(fault)) return fault->code;
  // The control is created, registered on the page and written to the layout even under a
  // NullResult fault; only the pointer handed back is null. The group id it carries is what
  // PropertyPage::click uses to group options.
  auto* made = host_.make<SimControl>(id, controlType, utf8(caption), leftAlign, options, utf8(tip), id_);
  page_->controls.push_back(made);
  // A repeated id replaces the map entry used by PropertyPage lookups, while both controls stay in
  // the controls list.
  page_->controlsById[id] = made;
  page_->layout.push_back("control " + std::to_string(id) + " type " + std::to_string(controlType) + " " +
                          quoted(made->caption) + " align " + std::to_string(leftAlign) + " options " +
                          std::to_string(options) + " tip " + quoted(made->tip));
  *control = is(fault, Fault::NullResult) ? nullptr : handOut<IDispatch>(made);
  return S_OK;
}

HRESULT SimPage::SetMessage(BSTR text, LONG style, VARIANT_BOOL* done) {
  const Fault* fault = host_.enter("SetMessage", "page", std::to_string(style));
  if (failed(fault)) return fault->code;
  message = utf8(text);
  messageStyle = style;
  *done = VARIANT_TRUE;
  return S_OK;
}

HRESULT SimPage::AddGroupBox(LONG id, BSTR caption, LONG groupOptions, IDispatch** group) {
  const Fault* fault = host_.enter("AddGroupBox", "page", std::to_string(id));
  if (failed(fault)) return fault->code;
  // The layout line is written before the group is made, so a NullResult fault still leaves it in
  // the layout.
  layout.push_back("group " + std::to_string(id) + " " + quoted(utf8(caption)) + " " + std::to_string(groupOptions));
  *group = is(fault, Fault::NullResult) ? nullptr : handOut<IDispatch>(host_.make<SimGroup>(this, id));
  return S_OK;
}

HRESULT SimPage::Show(LONG* result) {
  const Fault* fault = host_.enter("Show", "page");
  if (failed(fault)) return fault->code;
  // Showing again after a close clears the closed flag.
  shown = true;
  closed = false;
  *result = 0;
  return S_OK;
}

HRESULT SimPage::Close(VARIANT_BOOL okay) {
  const Fault* fault = host_.enter("Close", "page", std::to_string(okay));
  if (failed(fault)) return fault->code;
  shown = false;
  closed = true;
  // Close always releases the handler, whatever okay says. PropertyPage::ok, by contrast, keeps
  // it.
  dropHandler();
  return S_OK;
}

void SimPage::dropHandler() {
  // The field is cleared before Release, so a call that reenters during the release finds no
  // handler and cannot release it a second time.
  IPropertyManagerPage2Handler2* held = handler;
  handler = nullptr;
  if (held) held->Release();
}

SimControl* SimPage::control(LONG id) const {
  const auto found = controlsById.find(id);
  // An unknown id gives null, which every PropertyPage helper below turns into a harmless default.
  return found == controlsById.end() ? nullptr : found->second;
}

// The accessors read the live page object, so they show changes made after the wrapper was built.
const std::string& PropertyPage::title() const { return sim_->title; }
LONG PropertyPage::options() const { return sim_->options; }
const std::string& PropertyPage::message() const { return sim_->message; }
LONG PropertyPage::messageStyle() const { return sim_->messageStyle; }
std::vector<std::string> PropertyPage::layout() const { return sim_->layout; }
bool PropertyPage::shown() const { return sim_->shown; }
bool PropertyPage::closed() const { return sim_->closed; }
IPropertyManagerPage2Handler2* PropertyPage::handler() const { return sim_->handler; }

// An unknown id reads as empty text.
std::string PropertyPage::text(LONG id) const {
  const SimControl* control = sim_->control(id);
  return control ? control->text : std::string();
}

void PropertyPage::type(LONG id, const std::string& text) {
  // The text is set directly: nothing is journaled and the handler is not told, unlike put_Text.
  if (SimControl* control = sim_->control(id)) control->text = text;
}

VARIANT_BOOL PropertyPage::checked(LONG id) const {
  const SimControl* control = sim_->control(id);
  return control ? control->checked : VARIANT_BOOL(0);
}

bool PropertyPage::enabled(LONG id) const {
  const SimControl* control = sim_->control(id);
  return control && control->enabled;
}

// Only option controls (type 4) can be clicked. Every option in the same group is unchecked, then
// this one is checked, and the handler's OnOptionCheck result is returned. For options 10 and 11
// in group 2, clicking 11 leaves 10 unchecked.
HRESULT PropertyPage::click(LONG id) {
  SimControl* clicked = sim_->control(id);
  if (!clicked || clicked->type != 4) return E_INVALIDARG;
  for (SimControl* other : sim_->controls) {
    if (other->type == 4 && other->group == clicked->group) other->checked = 0;
  }
  clicked->checked = 1;
  return sim_->handler ? sim_->handler->OnOptionCheck(id) : S_OK;
}

HRESULT PropertyPage::ok() {
  // ok needs a handler, so it fails on a page that was closed or never had one.
  if (!sim_->handler) return E_UNEXPECTED;
  const HRESULT answer = sim_->handler->OnClose(1);
  // The page counts as closed only when OnClose returns exactly S_OK. Any other answer leaves it
  // shown, and the handler is kept either way.
  if (answer == S_OK) {
    sim_->shown = false;
    sim_->closed = true;
  }
  return answer;
}

// ---- host

std::vector<HRESULT> Host::close(Document& document) {
  // The event is fired while the document is still in the open list, so sinks running now can
  // still walk to it. The iterator is erased only while isOpen, so closing twice is harmless.
  std::vector<HRESULT> results = fireDocumentEvent(document, 2);
  SimDocument* sim = document.sim_;
  if (sim->isOpen) {
    state_->open.erase(sim->openAt);
    sim->isOpen = false;
  }
  if (state_->active == sim) state_->active = nullptr;
  return results;
}

std::vector<HRESULT> Host::reportOpened(Document& document) {
  // Application event 11 carries the document's path, passed as a wide string.
  return fireApplicationEvent(11, {CComVariant(win32_testing::toUtf16(document.pathName()).c_str())});
}

std::vector<HRESULT> Host::fireApplicationEvent(DISPID dispid, std::vector<CComVariant> arguments) {
  return state_->applicationEvents->fire(DIID_DSldWorksEvents, dispid, std::move(arguments));
}

std::vector<HRESULT> Host::fireDocumentEvent(Document& document, DISPID dispid, std::vector<CComVariant> arguments) {
  SimDocument* sim = document.sim_;
  // The event interface follows the document type (1, 2, other) in the same way Host::addDocument
  // chose it when creating the source.
  const IID& iid = sim->type() == 1 ? DIID_DPartDocEvents
                   : sim->type() == 2 ? DIID_DAssemblyDocEvents
                                      : DIID_DDrawingDocEvents;
  return sim->events->fire(iid, dispid, std::move(arguments));
}

std::size_t Host::applicationSinks() const { return state_->applicationEvents->cookies(DIID_DSldWorksEvents).size(); }

std::size_t Host::documentSinks(const Document& document) const {
  const SimDocument* sim = document.sim_;
  std::size_t count = 0;
  // Sinks are counted across all three document event interfaces, so a sink advised on the wrong
  // one still counts.
  for (const IID* iid : {&DIID_DPartDocEvents, &DIID_DAssemblyDocEvents, &DIID_DDrawingDocEvents}) {
    count += sim->events->cookies(*iid).size();
  }
  return count;
}

void Host::setUnitFactor(double factor) { state_->unitFactor = factor; }

IDispatch* Host::callbackObject() const { return state_->callback; }
LONG Host::callbackCookie() const { return state_->callbackCookie; }
LONG Host::callbackModuleHandle() const { return state_->callbackModule; }
const std::vector<MenuRecord>& Host::menus() const { return state_->menus; }
const std::vector<MenuItemRecord>& Host::menuItems() const { return state_->menuItems; }
const std::vector<SaveAsTypeRecord>& Host::saveAsTypes() const { return state_->saveAsTypes; }

HRESULT Host::pickMenuItem(const std::string& text) {
  // The first item whose text matches exactly wins. A match without a callback gives E_INVALIDARG
  // rather than trying a later item.
  for (const MenuItemRecord& item : state_->menuItems) {
    if (item.text != text) continue;
    if (!item.hasCallback) return E_INVALIDARG;
    const std::string callback = item.callback;  // the callback may change the menus
    return callByName(callback);
  }
  return E_INVALIDARG;
}

HRESULT Host::saveAsType(const std::string& description, const std::string& fileName) {
  // The first type with this description is used, and its callback gets the file name as its only
  // argument.
  for (const SaveAsTypeRecord& type : state_->saveAsTypes) {
    if (type.description != description) continue;
    const std::string callback = type.callback;
    return callByName(callback, {CComVariant(win32_testing::toUtf16(fileName).c_str())});
  }
  return E_INVALIDARG;
}

HRESULT Host::callByName(const std::string& name, std::vector<CComVariant> arguments, VARIANT* result) {
  IDispatch* target = state_->callback;
  // Without a registered callback object the call fails with E_UNEXPECTED.
  if (!target) return E_UNEXPECTED;
  // The extra reference keeps the target alive through Invoke, even if the callback replaces
  // itself through SetAddinCallbackInfo.
  target->AddRef();
  std::u16string wide = win32_testing::toUtf16(name);
  LPOLESTR names[] = {wide.data()};
  DISPID dispid = DISPID_UNKNOWN;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
  if (SUCCEEDED(hr)) {
    std::reverse(arguments.begin(), arguments.end());  // callers lay arguments out last first
    // Arguments are passed positionally with no named ones, and result may be null when the caller
    // wants no return value.
    DISPPARAMS params{arguments.empty() ? nullptr : static_cast<VARIANTARG*>(arguments.data()), nullptr,
                      UINT(arguments.size()), 0};
    hr = target->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
  }
  target->Release();
  return hr;
}

PropertyPage* Host::propertyPage() {
  if (!state_->page) return nullptr;
  // The wrapper is rebuilt only when a new page has replaced the old one, so the returned pointer
  // stays valid until then.
  if (!page_ || page_->sim_ != state_->page) page_.reset(new PropertyPage(state_->page));
  return page_.get();
}

Document& Document::unitFactor(double factor) {
  // This factor is what IGetUserUnit on this document hands out; the application-wide one is set
  // separately.
  sim_->unitFactor = factor;
  return *this;
}

}  // namespace sldworks_testing
