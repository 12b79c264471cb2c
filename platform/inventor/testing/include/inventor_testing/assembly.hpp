#pragma once
// Builds a whole simulated assembly for the exporter's tests in a few lines:
// documents with internal names, revisions, mass properties and render
// styles; occurrences with every flag the instance tree reads, nested through
// sub-occurrence enumerators; constraints and joints with every member they
// are read by; the host version and user; and the STEP and STL translators,
// which write a stub file at the mapped path and record what they were given.

#include <inventor_testing/model.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace inventor_testing {

/// Three colour bytes.
using Rgb = std::array<BYTE, 3>;

/// Colours, opacity and shininess of a render style.
struct StyleValues {
  Rgb ambient{};
  Rgb diffuse{};
  Rgb specular{};
  Rgb emissive{};
  double opacity = 1.0;
  double shininess = 0.0;
};

/// What an occurrence says of itself.
struct Placement {
  Cells transformation = identityCells();
  bool visible = true;
  bool grounded = false;
  bool flexible = false;
  bool ownGeometry = false;
  bool excluded = false;
  /// Render style and its source (37121 or 37122: the part's own, 37123: an override on this occurrence).
  HostObject* style = nullptr;
  LONG styleSource = 37121;
};

/// One end of a joint.
struct JointEnd {
  HostObject* occurrence = nullptr;
  Xyz originPoint{};
  HostObject* originGeometry = nullptr;
  /// Null: the alignment read fails.
  HostObject* alignment = nullptr;
  /// 106499 between two faces, 106498 offsets, anything else neither.
  LONG originKind = 0;
  std::vector<HostObject*> faces;
  /// Offsets as parameters (read as "first offset" and "second offset"); null leaves the read failing.
  HostObject* firstOffset = nullptr;
  HostObject* firstReference = nullptr;
  HostObject* secondOffset = nullptr;
  HostObject* secondReference = nullptr;
};

/// One call of a translator's SaveAs.
struct Translation {
  const HostObject* translator = nullptr;
  const IDispatch* document = nullptr;
  LONG contextKind = 0;
  /// Option name to (variant type, value).
  std::map<std::u16string, std::pair<VARTYPE, LONG>> options;
  std::u16string fileName;
};

/// Builds assemblies on a Model.
class Assembly {
 public:
  /// Installs user name, translators and transient objects on the Application.
  explicit Assembly(Model& model);
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  Model& model() { return model_; }
  Host& host() { return model_.host(); }

  /// The Application's user name.
  void setUser(const char16_t* user);
  /// The host's major version.
  void setMajorVersion(LONG major);

  /// The active root assembly.
  HostObject& root(const std::u16string& displayName, const std::u16string& fullFileName,
                   const std::u16string& internalName, LONG lengthUnit = inventor::units::Centimeter,
                   LONG massUnit = inventor::units::Kilogram);
  /// A part document.
  HostObject& part(const std::u16string& displayName, const std::u16string& fullFileName,
                   const std::u16string& internalName, LONG lengthUnit = inventor::units::Centimeter,
                   LONG massUnit = inventor::units::Kilogram);
  /// A sub-assembly document.
  HostObject& subAssembly(const std::u16string& displayName, const std::u16string& fullFileName,
                          const std::u16string& internalName, LONG lengthUnit = inventor::units::Centimeter,
                          LONG massUnit = inventor::units::Kilogram);
  /// The component definition of a document made here.
  HostObject& definition(const HostObject& document) { return model_.componentDefinition(document); }

  /// Mass properties of a part: mass, centre of mass and the moments in the host's order Ixx Iyy Izz Ixy Iyz Ixz.
  HostObject& setMassProperties(HostObject& part, double mass, const Xyz& centre, const std::array<double, 6>& moments);
  /// A render style.
  HostObject& style(const StyleValues& values);

  /// An occurrence of the document, at the top (parent null) or under a sub-assembly occurrence; its
  /// transformation is in the top assembly's frame.
  HostObject& place(HostObject* parent, HostObject& document, const std::u16string& name,
                    const Placement& placement = Placement());

  /// The matrix an occurrence made by place hands out copies of (for Model::failCopies).
  HostObject& placementOf(const HostObject& occurrence) const { return *placements_.at(&occurrence); }

  /// A constraint of the object type in the definition (an offset kind carries the offset).
  HostObject& constrain(HostObject& definition, LONG objectType, const std::u16string& name,
                        HostObject* occurrenceOne, HostObject* entityOne, HostObject* occurrenceTwo,
                        HostObject* entityTwo, double offset = 0.0);
  /// A joint of the type in the definition; gap null leaves the gap variant empty.
  HostObject& join(HostObject& definition, LONG type, const std::u16string& name, const JointEnd& base,
                   const JointEnd& follower, HostObject* gap = nullptr, bool flip = false, bool secondFlip = false);
  /// A parameter holding a value (gaps, offsets).
  HostObject& parameter(double value);

  /// The translator add-in of a class identifier (STEP or STL).
  HostObject& translator(bool step) { return step ? *stepTranslator_ : *stlTranslator_; }
  /// Makes the Application's add-ins forget a translator.
  void removeTranslator(bool step);
  /// Makes the Application's add-ins know both translators again.
  void restoreTranslators();
  /// Every SaveAs so far.
  const std::vector<Translation>& translations() const { return translations_; }
  /// Runs on each translation context, option map and data medium that the transient-objects object makes,
  /// before it hands the object out (to arm failures on it).
  void onTransientObjectMade(std::function<void(HostObject&)> hook) { transientHook_ = std::move(hook); }

 private:
  HostObject& document(const std::u16string& displayName, const std::u16string& fullFileName,
                       const std::u16string& internalName, LONG type, LONG lengthUnit, LONG massUnit);
  HostObject& growing(std::string typeName, std::shared_ptr<std::vector<HostObject*>> items);
  HostObject& makeTranslator(const char* typeName);
  std::shared_ptr<std::vector<HostObject*>> itemsOf(HostObject& definition, DISPID collection);

  Model& model_;
  HostObject* stepTranslator_ = nullptr;
  HostObject* stlTranslator_ = nullptr;
  HostObject* addIns_ = nullptr;
  std::map<std::u16string, HostObject*> addInsByClassId_;
  std::map<std::pair<const HostObject*, DISPID>, std::shared_ptr<std::vector<HostObject*>>> collections_;
  std::vector<Translation> translations_;
  std::map<const IDispatch*, std::map<std::u16string, std::pair<VARTYPE, LONG>>> optionMaps_;
  std::map<const IDispatch*, LONG> contextKinds_;
  std::map<const IDispatch*, std::u16string> mediumFiles_;
  std::map<const HostObject*, std::vector<HostObject*>> paths_;
  std::map<const HostObject*, HostObject*> placements_;
  std::function<void(HostObject&)> transientHook_;
};

}  // namespace inventor_testing
