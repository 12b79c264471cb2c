#include <inventor_testing/addin.hpp>

namespace inventor_testing {

namespace dispid = inventor::dispid;

namespace {

/// The object a property of the Application holds, or null.
HostObject* heldObject(HostObject& owner, DISPID id) {
  const VARIANT& value = owner.value(id);
  return value.vt == VT_DISPATCH ? static_cast<HostObject*>(value.pdispVal) : nullptr;
}

void returnObject(VARIANT* result, HostObject& object) {
  if (!result) return;
  result->vt = VT_DISPATCH;
  result->pdispVal = &object;
  object.AddRef();
}

}  // namespace

AddInHost::AddInHost(Host& host) : host_(host) {
  HostObject& app = host_.application();
  site_ = &host_.makeObject("ApplicationAddInSite");
  site_->answers(inventor::IID_ApplicationAddInSite).property(dispid::AddInSite_Application, &app);

  app.property(dispid::Application_Ready, true)
      .property(dispid::Application_BatchRunSwitch, true, true)
      .member(dispid::Application_Close, Access::Method, {}, [](const Arguments&, VARIANT*) { return S_OK; });

  transientObjects_ = heldObject(app, dispid::Application_TransientObjects);
  if (!transientObjects_) {
    transientObjects_ = &host_.makeObject("TransientObjects");
    app.property(dispid::Application_TransientObjects, transientObjects_);
  }
  transientObjects_->member(dispid::TransientObjects_CreateNameValueMap, Access::Method, {},
                            [this](const Arguments&, VARIANT* result) {
                              returnObject(result, nameValueMap());
                              return S_OK;
                            });

  documents_ = heldObject(app, dispid::Application_Documents);
  documents_->member(dispid::Documents_OpenWithOptions, Access::Method, {VT_BSTR, VT_DISPATCH, VT_BOOL},
                     [this](const Arguments& arguments, VARIANT* result) {
                       DocumentOpening opening;
                       opening.fullFileName = arguments.asText(0);
                       opening.visible = arguments.asBool(2);
                       for (std::size_t i = 0; i < maps_.size(); ++i) {
                         if (maps_[i] == arguments.asObject(1)) opening.options = mapContents_[i];
                       }
                       openings_.push_back(opening);
                       if (failingOpenings_.count(opening.fullFileName)) return E_FAIL;
                       const std::u16string& path = opening.fullFileName;
                       const bool part = path.size() >= 4 && path.compare(path.size() - 4, 4, u".ipt") == 0;
                       HostObject& document = host_.makeObject(part ? "PartDocument" : "AssemblyDocument");
                       document.answers(part ? inventor::IID_PartDocument : inventor::IID_AssemblyDocument)
                           .property(dispid::Document_FullFileName, path.c_str());
                       host_.setActiveDocument(&document);
                       returnObject(result, document);
                       return S_OK;
                     });
  documents_->member(dispid::Documents_CloseAll, Access::Method, {VT_BOOL},
                     [this](const Arguments& arguments, VARIANT*) {
                       closeAllCalls_.push_back(arguments.asBool(0));
                       host_.setActiveDocument(nullptr);
                       return S_OK;
                     });
}

HostObject& AddInHost::options() { return *heldObject(host_.application(), dispid::Application_Options); }

void AddInHost::setReady(bool ready) { host_.application().property(dispid::Application_Ready, ready); }

HostObject& AddInHost::nameValueMap() {
  HostObject& map = host_.makeObject("NameValueMap");
  const std::size_t index = maps_.size();
  maps_.push_back(&map);
  mapContents_.emplace_back();
  map.member(dispid::NameValueMap_Add, Access::Method, {VT_BSTR, VT_VARIANT},
             [this, index](const Arguments& arguments, VARIANT*) {
               const VARIANT& value = arguments[1];
               std::u16string text;
               if (value.vt == VT_BSTR && value.bstrVal) text.assign(value.bstrVal, SysStringLen(value.bstrVal));
               mapContents_[index].emplace_back(arguments.asText(0), text);
               return S_OK;
             });
  return map;
}

}  // namespace inventor_testing
