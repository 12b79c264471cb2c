/*
 * Scripts an assembly scenario on top of Model: documents, occurrences, constraints, joints, mass
 * properties, render styles and two translator add-ins. Lists on an owner are created lazily by
 * itemsOf, and each shares its vector with the Count and Item handlers, so items pushed later are
 * visible to callers. Transient objects made through TransientObjects record their context kind,
 * option values and file name, each keyed by object address. The translators' SaveAs reads these
 * records into a Translation and writes a small file. root must run before place is called with a
 * null parent, because that placement reads the active document.
 */
#include <inventor_testing/assembly.hpp>
#include <win32_testing/controls.hpp>

#include <fstream>

namespace inventor_testing {

namespace dispid = inventor::dispid;

namespace {

// Leaves the result untouched when the caller passed no result pointer. Otherwise it hands the
// object out with an added reference, so the caller owns one reference, and a null object stays
// null.
void setObject(VARIANT* result, IDispatch* object) {
  if (!result) return;
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
  if (object) object->AddRef();
}

// The braced text form is the key in addInsByClassId_, and it is compared exactly with the text
// argument of ItemByClassId.
std::u16string guidText(REFGUID guid) {
  OLECHAR text[64] = {};
  StringFromGUID2(guid, text, 64);
  return std::u16string(text);
}

/// The members a joint end is read through, for the base and the follower.
struct EndMembers {
  DISPID occurrence;
  DISPID origin;
  DISPID alignment;
  DISPID originKind;
  DISPID faces;
  DISPID firstOffset;
  DISPID firstReference;
  DISPID secondOffset;
  DISPID secondReference;
};

const EndMembers baseMembers = {dispid::Joint_AffectedOccurrenceTwo,         dispid::JointDefinition_OriginOne,
                                dispid::JointDefinition_AlignmentOne,         dispid::JointDefinition_OriginOneKind,
                                dispid::JointDefinition_OriginOneFaces,       dispid::JointDefinition_OriginOneFirstOffset,
                                dispid::JointDefinition_OriginOneFirstReference,
                                dispid::JointDefinition_OriginOneSecondOffset,
                                dispid::JointDefinition_OriginOneSecondReference};
const EndMembers followerMembers = {dispid::Joint_AffectedOccurrenceOne,     dispid::JointDefinition_OriginTwo,
                                    dispid::JointDefinition_AlignmentTwo,     dispid::JointDefinition_OriginTwoKind,
                                    dispid::JointDefinition_OriginTwoFaces,
                                    dispid::JointDefinition_OriginTwoFirstOffset,
                                    dispid::JointDefinition_OriginTwoFirstReference,
                                    dispid::JointDefinition_OriginTwoSecondOffset,
                                    dispid::JointDefinition_OriginTwoSecondReference};

}  // namespace

Assembly::Assembly(Model& model) : model_(model) {
  HostObject& application = host().application();
  // UserName starts as an empty string, so it is always a BSTR property.
  setUser(u"");
  addIns_ = &host().makeObject("ApplicationAddIns");
  addIns_->member(dispid::ApplicationAddIns_ItemByClassId, Access::Get, {VT_BSTR},
                  [this](const Arguments& arguments, VARIANT* result) {
                    auto found = addInsByClassId_.find(arguments.asText(0));
                    // A class id that was never registered, or that removeTranslator erased, fails
                    // with E_INVALIDARG.
                    if (found == addInsByClassId_.end()) return E_INVALIDARG;
                    setObject(result, found->second);
                    return S_OK;
                  });
  application.property(dispid::Application_ApplicationAddIns, addIns_);
  stepTranslator_ = &makeTranslator("StepTranslatorAddIn");
  stlTranslator_ = &makeTranslator("StlTranslatorAddIn");
  addInsByClassId_[guidText(inventor::CLSID_StepTranslatorAddIn)] = stepTranslator_;
  addInsByClassId_[guidText(inventor::CLSID_StlTranslatorAddIn)] = stlTranslator_;

  HostObject& transientObjects = host().makeObject("TransientObjects");
  transientObjects.member(dispid::TransientObjects_MakeTranslationContext, Access::Method, {},
                          [this](const Arguments&, VARIANT* result) {
                            // Each call makes a fresh context. Its Kind put is stored in
                            // contextKinds_ under the context's address, where SaveAs later looks
                            // it up.
                            HostObject& context = host().makeObject("TranslationContext");
                            context.member(dispid::TranslationContext_Kind, Access::Put, {VT_I4},
                                           [this, &context](const Arguments& arguments, VARIANT*) {
                                             contextKinds_[&context] = arguments.asLong(0);
                                             return S_OK;
                                           });
                            // The hook receives the new object before the caller does, so a test
                            // can arm failures or extra members on it.
                            if (transientHook_) transientHook_(context);
                            setObject(result, &context);
                            return S_OK;
                          });
  transientObjects.member(
      dispid::TransientObjects_CreateNameValueMap, Access::Method, {}, [this](const Arguments&, VARIANT* result) {
        HostObject& options = host().makeObject("NameValueMap");
        options.member(dispid::NameValueMap_Value, Access::Put, {VT_BSTR, VT_VARIANT},
                       [this, &options](const Arguments& arguments, VARIANT*) {
                         const VARIANT& value = arguments[1];
                         // Keeps only the vt and lVal fields of the value. A second put under the
                         // same name overwrites the first.
                         optionMaps_[&options][arguments.asText(0)] = {value.vt, value.lVal};
                         return S_OK;
                       });
        if (transientHook_) transientHook_(options);
        setObject(result, &options);
        return S_OK;
      });
  transientObjects.member(dispid::TransientObjects_CreateDataMedium, Access::Method, {},
                          [this](const Arguments&, VARIANT* result) {
                            HostObject& medium = host().makeObject("DataMedium");
                            medium.member(dispid::DataMedium_FileName, Access::Put, {VT_BSTR},
                                          [this, &medium](const Arguments& arguments, VARIANT*) {
                                            // The file name is kept under the medium's address
                                            // until SaveAs reads it.
                                            mediumFiles_[&medium] = arguments.asText(0);
                                            return S_OK;
                                          });
                            if (transientHook_) transientHook_(medium);
                            setObject(result, &medium);
                            return S_OK;
                          });
  application.property(dispid::Application_TransientObjects, &transientObjects);
}

HostObject& Assembly::makeTranslator(const char* typeName) {
  HostObject& translator = host().makeObject(typeName);
  // CanSave always answers VARIANT_TRUE, whatever the three arguments are.
  translator.answers(inventor::IID_TranslatorAddIn)
      .member(dispid::TranslatorAddIn_CanSave, Access::Get, {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
              [](const Arguments&, VARIANT* result) {
                result->vt = VT_BOOL;
                result->boolVal = VARIANT_TRUE;
                return S_OK;
              })
      .member(dispid::TranslatorAddIn_SaveAs, Access::Method, {VT_DISPATCH, VT_DISPATCH, VT_DISPATCH, VT_DISPATCH},
              [this, &translator](const Arguments& arguments, VARIANT*) {
                Translation made;
                made.translator = &translator;
                made.document = arguments.asObject(0);
                // operator[] creates default entries for objects that were never configured. An
                // unknown context gives kind 0, and an unknown map or medium gives empty options
                // or an empty file name.
                made.contextKind = contextKinds_[arguments.asObject(1)];
                made.options = optionMaps_[arguments.asObject(2)];
                made.fileName = mediumFiles_[arguments.asObject(3)];
                // Writes a placeholder file at the mapped path so that code checking for the
                // exported file finds one.
                std::ofstream(win32_testing::mapPath(win32_testing::toUtf8(made.fileName.c_str(),
                                                                           made.fileName.size())),
                              std::ios::binary)
                    << "geometry\n";
                // Each successful SaveAs appends one record. Translators made here write to the
                // same translations_ list.
                translations_.push_back(std::move(made));
                return S_OK;
              });
  return translator;
}

void Assembly::removeTranslator(bool step) {
  // Only the lookup entry is erased. The translator object stays alive, and restoreTranslators
  // puts it back under the same key.
  addInsByClassId_.erase(guidText(step ? inventor::CLSID_StepTranslatorAddIn : inventor::CLSID_StlTranslatorAddIn));
}

void Assembly::restoreTranslators() {
  addInsByClassId_[guidText(inventor::CLSID_StepTranslatorAddIn)] = stepTranslator_;
  addInsByClassId_[guidText(inventor::CLSID_StlTranslatorAddIn)] = stlTranslator_;
}

void Assembly::setUser(const char16_t* user) {
  host().application().property(dispid::Application_UserName, user);
}

void Assembly::setMajorVersion(LONG major) {
  // Relies on SoftwareVersion holding the HostObject set up in the Host constructor.
  auto* version = static_cast<HostObject*>(host().application().value(dispid::Application_SoftwareVersion).pdispVal);
  version->property(dispid::SoftwareVersion_Major, major);
}

// Both handlers capture the shared vector, so Count reflects its size at call time. Item is
// one-based: with two items, index 1 returns items[0], and index 0 or 3 returns E_INVALIDARG.
HostObject& Assembly::growing(std::string typeName, std::shared_ptr<std::vector<HostObject*>> items) {
  HostObject& collection = host().makeObject(std::move(typeName));
  collection.member(dispid::Collection_Count, Access::Get, {}, [items](const Arguments&, VARIANT* result) {
    result->vt = VT_I4;
    result->lVal = LONG(items->size());
    return S_OK;
  });
  collection.member(dispid::Collection_Item, Access::Get, {VT_I4}, [items](const Arguments& arguments, VARIANT* result) {
    const LONG index = arguments.asLong(0);
    if (index < 1 || std::size_t(index) > items->size()) return E_INVALIDARG;
    setObject(result, (*items)[std::size_t(index - 1)]);
    return S_OK;
  });
  return collection;
}

std::shared_ptr<std::vector<HostObject*>> Assembly::itemsOf(HostObject& owner, DISPID collection) {
  // The key is the owner plus the property id. The first call creates the collection and attaches
  // it to the owner. Later calls return the same vector.
  auto& items = collections_[{&owner, collection}];
  if (!items) {
    items = std::make_shared<std::vector<HostObject*>>();
    HostObject& made = growing("Collection", items);
    // Only sub-occurrence lists also answer the occurrence enumerator interface.
    if (collection == dispid::Occurrence_SubOccurrences) made.answers(inventor::IID_OccurrenceEnumerator);
    owner.property(collection, &made);
  }
  return items;
}

HostObject& Assembly::document(const std::u16string& displayName, const std::u16string& fullFileName,
                               const std::u16string& internalName, LONG type, LONG lengthUnit, LONG massUnit) {
  HostObject& made = type == inventor::documenttype::Assembly
                         ? model_.assemblyDocument(displayName, fullFileName, lengthUnit, massUnit)
                         : model_.partDocument(displayName, fullFileName, lengthUnit, massUnit);
  made.property(dispid::Document_InternalName, internalName.c_str(), true);
  // Assembly definitions get all three lists up front, so an empty list reads as Count 0 instead
  // of a missing member.
  if (type == inventor::documenttype::Assembly) {
    HostObject& definition = model_.componentDefinition(made);
    itemsOf(definition, dispid::ComponentDefinition_Occurrences);
    itemsOf(definition, dispid::AssemblyComponentDefinition_Constraints);
    itemsOf(definition, dispid::AssemblyComponentDefinition_Joints);
  }
  return made;
}

HostObject& Assembly::root(const std::u16string& displayName, const std::u16string& fullFileName,
                           const std::u16string& internalName, LONG lengthUnit, LONG massUnit) {
  HostObject& made =
      document(displayName, fullFileName, internalName, inventor::documenttype::Assembly, lengthUnit, massUnit);
  // Making the root active is what place relies on when it is called with a null parent.
  host().setActiveDocument(&made);
  return made;
}

HostObject& Assembly::part(const std::u16string& displayName, const std::u16string& fullFileName,
                           const std::u16string& internalName, LONG lengthUnit, LONG massUnit) {
  // part and subAssembly differ only in the document type passed on. Neither one changes the
  // active document.
  return document(displayName, fullFileName, internalName, inventor::documenttype::Part, lengthUnit, massUnit);
}

HostObject& Assembly::subAssembly(const std::u16string& displayName, const std::u16string& fullFileName,
                                  const std::u16string& internalName, LONG lengthUnit, LONG massUnit) {
  return document(displayName, fullFileName, internalName, inventor::documenttype::Assembly, lengthUnit,
                  massUnit);
}

HostObject& Assembly::setMassProperties(HostObject& part, double mass, const Xyz& centre,
                                        const std::array<double, 6>& moments) {
  HostObject& properties = host().makeObject("MassProperties");
  properties.property(dispid::MassProperties_Mass, mass)
      .property(dispid::MassProperties_CenterOfMass, &model_.point(centre))
      .member(dispid::MassProperties_MomentsOfInertia, Access::Method,
              std::vector<VARTYPE>(6, VT_BYREF | VT_R8), [moments](const Arguments& arguments, VARIANT*) {
                // Fills the six by-reference doubles in the order of the moments array.
                for (UINT i = 0; i < 6; ++i) *arguments[i].pdblVal = moments[i];
                return S_OK;
              });
  // The properties object hangs off the part's definition, so part should be a document whose
  // definition Model provides.
  definition(part).property(dispid::PartComponentDefinition_MassProperties, &properties);
  return properties;
}

HostObject& Assembly::style(const StyleValues& values) {
  HostObject& made = host().makeObject("RenderStyle");
  // Opacity and shininess are stored properties. Each colour is a method that writes three bytes
  // into by-reference arguments.
  made.property(dispid::RenderStyle_Opacity, values.opacity).property(dispid::RenderStyle_Shininess, values.shininess);
  const std::pair<DISPID, Rgb> colours[] = {{dispid::RenderStyle_AmbientColor, values.ambient},
                                            {dispid::RenderStyle_DiffuseColor, values.diffuse},
                                            {dispid::RenderStyle_SpecularColor, values.specular},
                                            {dispid::RenderStyle_EmissiveColor, values.emissive}};
  for (const auto& colour : colours) {
    const Rgb rgb = colour.second;
    made.member(colour.first, Access::Method, {VT_BYREF | VT_UI1, VT_BYREF | VT_UI1, VT_BYREF | VT_UI1},
                [rgb](const Arguments& arguments, VARIANT*) {
                  // Copies the captured colour's three components, in index order, into the three
                  // by-reference bytes.
                  for (UINT i = 0; i < 3; ++i) *arguments[i].pbVal = rgb[i];
                  return S_OK;
                });
  }
  return made;
}

HostObject& Assembly::place(HostObject* parent, HostObject& document, const std::u16string& name,
                            const Placement& placement) {
  HostObject& matrix = model_.matrix(placement.transformation);
  HostObject& occurrence = model_.occurrence(name, &matrix);
  // placements_ keeps the matrix built for this occurrence, keyed by the occurrence's address.
  placements_[&occurrence] = &matrix;
  // The document kind is decided by its type name alone, so only objects named AssemblyDocument
  // count as assemblies.
  const bool assembly = document.typeName() == "AssemblyDocument";
  occurrence.property(dispid::Occurrence_Definition, &definition(document))
      .property(dispid::Occurrence_DefinitionDocumentType,
                assembly ? inventor::documenttype::Assembly : inventor::documenttype::Part)
      .property(dispid::Occurrence_Visible, placement.visible)
      .property(dispid::Occurrence_Grounded, placement.grounded)
      .property(dispid::Occurrence_Flexible, placement.flexible)
      .property(dispid::Occurrence_OwnGeometry, placement.ownGeometry)
      .property(dispid::Occurrence_Excluded, placement.excluded);
  HostObject* style = placement.style;
  // When no style is set, the source is reported as 0 and the returned style is null.
  const LONG source = placement.style ? placement.styleSource : 0;
  occurrence.member(dispid::Occurrence_RenderStyle, Access::Method, {VT_BYREF | VT_I4},
                    [style, source](const Arguments& arguments, VARIANT* result) {
                      *arguments[0].plVal = source;
                      setObject(result, style);
                      return S_OK;
                    });
  // Occurrences of assemblies get an empty sub-occurrence list even before any child is placed.
  if (assembly) itemsOf(occurrence, dispid::Occurrence_SubOccurrences);
  std::vector<HostObject*> path;
  if (parent) {
    // The child's path is the parent's path plus the child. For example, parent path [A] gives [A,
    // B]. A parent this Assembly never placed has an empty entry, so the path is just [B].
    path = paths_[parent];
    itemsOf(*parent, dispid::Occurrence_SubOccurrences)->push_back(&occurrence);
  } else {
    // With no parent, the occurrence goes into the active document's top-level occurrences. This
    // requires root to have run.
    auto* active = static_cast<HostObject*>(host().application().value(dispid::Application_ActiveDocument).pdispVal);
    itemsOf(definition(*active), dispid::ComponentDefinition_Occurrences)->push_back(&occurrence);
  }
  path.push_back(&occurrence);
  paths_[&occurrence] = path;
  model_.setOccurrencePath(occurrence, path);
  return occurrence;
}

HostObject& Assembly::constrain(HostObject& owner, LONG objectType, const std::u16string& name,
                                HostObject* occurrenceOne, HostObject* entityOne, HostObject* occurrenceTwo,
                                HostObject* entityTwo, double offset) {
  // Only these three types use Model's offset constraint, which carries the offset. Every other
  // type ignores offset and sets Object_Type directly.
  const bool withOffset = objectType == inventor::objecttype::ConcentricConstraint ||
                          objectType == inventor::objecttype::DistanceConstraint ||
                          objectType == inventor::objecttype::SecondDistanceConstraint;
  HostObject& constraint = withOffset ? model_.offsetConstraint(objectType, offset) : host().makeObject("Constraint");
  if (!withOffset) constraint.property(dispid::Object_Type, objectType);
  constraint.property(dispid::Constraint_Name, name.c_str())
      .property(dispid::Constraint_Excluded, false)
      .property(dispid::Constraint_AffectedOccurrenceOne, occurrenceOne)
      .property(dispid::Constraint_AffectedOccurrenceTwo, occurrenceTwo)
      .property(dispid::Constraint_EntityOne, entityOne)
      .property(dispid::Constraint_EntityTwo, entityTwo);
  // The constraint is appended to the owner's Constraints list, which is created on first use.
  itemsOf(owner, dispid::AssemblyComponentDefinition_Constraints)->push_back(&constraint);
  return constraint;
}

HostObject& Assembly::parameter(double value) {
  return host().makeObject("Parameter").property(dispid::Parameter_Value, value);
}

HostObject& Assembly::join(HostObject& owner, LONG type, const std::u16string& name, const JointEnd& base,
                           const JointEnd& follower, HostObject* gap, bool flip, bool secondFlip) {
  HostObject& jointDefinition = host().makeObject("AssemblyJointDefinition");
  jointDefinition.property(dispid::JointDefinition_JointType, type)
      .property(dispid::JointDefinition_Flip, flip)
      .property(dispid::JointDefinition_SecondFlip, secondFlip);
  // With no gap object, Gap still answers S_OK but leaves the result VT_EMPTY, because dispatch
  // clears it before calling the handler.
  if (gap) {
    jointDefinition.property(dispid::JointDefinition_Gap, gap);
  } else {
    jointDefinition.member(dispid::JointDefinition_Gap, Access::Get, {},
                           [](const Arguments&, VARIANT*) { return S_OK; });
  }
  HostObject& joint = host().makeObject("AssemblyJoint");
  const std::pair<const JointEnd*, const EndMembers*> ends[] = {{&base, &baseMembers},
                                                                {&follower, &followerMembers}};
  // Runs once for the base end and once for the follower. Each end writes through its own member
  // set.
  for (const auto& end : ends) {
    const JointEnd& values = *end.first;
    const EndMembers& members = *end.second;
    HostObject& origin = host().makeObject("JointOrigin");
    origin.property(dispid::Origin_Point, &model_.point(values.originPoint))
        .property(dispid::Origin_Geometry, values.originGeometry);
    joint.property(members.occurrence, values.occurrence);
    jointDefinition.property(members.origin, &origin).property(members.originKind, values.originKind);
    // A null alignment leaves the member unregistered, so reading it returns
    // DISP_E_MEMBERNOTFOUND. The same holds for the optional members below and for empty faces.
    if (values.alignment) jointDefinition.property(members.alignment, values.alignment);
    if (!values.faces.empty()) {
      // The Faces collection copies the list now, so its Count and items stay fixed.
      jointDefinition.property(members.faces, &host().makeCollection("Faces", values.faces));
    }
    const std::pair<DISPID, HostObject*> optional[] = {{members.firstOffset, values.firstOffset},
                                                       {members.firstReference, values.firstReference},
                                                       {members.secondOffset, values.secondOffset},
                                                       {members.secondReference, values.secondReference}};
    for (const auto& member : optional) {
      if (member.second) jointDefinition.property(member.first, member.second);
    }
  }
  joint.property(dispid::Joint_Suppressed, false)
      .property(dispid::Joint_Name, name.c_str())
      .property(dispid::Joint_Definition, &jointDefinition);
  // The joint is appended to the owner's Joints list, which is created on first use.
  itemsOf(owner, dispid::AssemblyComponentDefinition_Joints)->push_back(&joint);
  return joint;
}

}  // namespace inventor_testing
