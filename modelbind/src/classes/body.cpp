// "tavimport.Body" and "tavimport.BodyRef": rigid bodies with their frames, and their placements.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::Body;
using modelcore::BodyRef;
using modelcore::Frame;
namespace util = modelcore::util;

// Reads inputs 0 to 9 in the order of the "Body" constructor row's input types. The unit texts go
// through the util parsers, and the new Body is attached as the payload of the host object being
// built.
void construct(Call& call) {
  const std::string name = call.toStdString(0);
  const double mass = call.real(1);
  const TavitMassUnit massUnits = call.converted(2, util::fromStrToMassUnit);
  const double* inertia = nullptr;
  // Input 3 must be a 3×3 matrix; getDoubleData points inertia at its nine values.
  call.getDoubleData(3, inertia, 3, 3);
  const TavitInertiaUnit inertiaUnits = call.converted(4, util::fromStrToInertiaUnit);
  const double volume = call.real(5);
  const TavitVolUnit volumeUnits = call.converted(6, util::fromStrToVolUnit);
  const double area = call.real(7);
  const TavitSAreaUnit areaUnits = call.converted(8, util::fromStrToSAreaUnit);
  const std::string fileName = call.toStdString(9);
  call.attachPayload(newPayload<Body>(name, mass, massUnits, inertia, inertiaUnits, volume, volumeUnits, area,
                                      areaUnits, fileName, nullptr));
}

// Each instance handler finds its Body through self, which is input 0 in every row, and writes its
// result to output 0.
void getMass(Call& call) { call.outReal(call.self<Body>()->getMass(), 0); }

void getMassString(Call& call) {
  std::string text;
  // Unlike getInertiaString, the single value is returned without brackets.
  util::to_string(text, call.self<Body>()->getMass());
  call.toCharArray(text, 0);
}

void getMassUnits(Call& call) { call.fromMassUnitToArray(call.self<Body>()->getMassUnits(), 0); }
void getInertia(Call& call) { call.toDoubleArray(call.self<Body>()->getInertia(), 0, 3, 3); }

/// The nine stored values in groups of three, the groups parted by ";".
void getInertiaString(Call& call) {
  std::string text;
  util::to_string(text, call.self<Body>()->getInertia(), 9);
  // Counts commas as it walks the text and turns every third one into ';'. If to_string separates
  // nine values with commas, there are eight commas, and the 3rd and 6th become ';':
  // "a,b,c;d,e,f;g,h,i".
  for (std::size_t pos = 0, commas = 0; (pos = text.find(',', pos)) != std::string::npos; ++pos)
    if (++commas % 3 == 0) text[pos] = ';';
  // The brackets are added only after the commas have been replaced.
  call.toCharArray("[" + text + "]", 0);
}

void getInertiaUnits(Call& call) { call.fromInertiaUnitToArray(call.self<Body>()->getInertiaUnits(), 0); }
void getVolume(Call& call) { call.outReal(call.self<Body>()->getVolume(), 0); }
void getVolumeUnits(Call& call) { call.fromVolUnitToArray(call.self<Body>()->getVolumeUnits(), 0); }
void getSArea(Call& call) { call.outReal(call.self<Body>()->getSArea(), 0); }
void getSAreaUnits(Call& call) { call.fromSAreaUnitToArray(call.self<Body>()->getSAreaUnits(), 0); }
void getFileName(Call& call) { call.toCharArray(call.self<Body>()->getFileName(), 0); }

// The Frame is read from input 1 because input 0 is the Body itself; the row declares no outputs.
void addLink(Call& call) {
  auto own = call.self<Body>();
  own->addLink(call.getObject<Frame>(1));
}

// The count is narrowed to int32 to match the row's int32 output.
void getLinkCount(Call& call) { call.outInt32(static_cast<std::int32_t>(call.self<Body>()->getLinkCount()), 0); }

/// The index is sign-extended, so a negative one lies past every link and gives an empty frame.
void getLinkAt(Call& call) {
  auto own = call.self<Body>();
  // For example, an input of -1 becomes -1 as int64 and then the largest size_t value, rather than
  // a small wrapped index.
  const auto index = static_cast<std::size_t>(static_cast<std::int64_t>(call.int32(1)));
  // The wrapped frame takes the type declared for output 0 in the row, here Frame.
  call.wrapObject(own->getLinkAt(index), 0, call.getOutputType(0));
}

void setOriginFrame(Call& call) {
  auto own = call.self<Body>();
  // Input 1 is a host Frame object; the row returns nothing.
  own->setOriginFrame(call.getObject<Frame>(1));
}

void getOriginFrame(Call& call) { call.wrapObject(call.self<Body>()->getOriginFrame(), 0, call.getOutputType(0)); }

void setCGFrame(Call& call) {
  auto own = call.self<Body>();
  own->setCGFrame(call.getObject<Frame>(1));
}

void getCGFrame(Call& call) { call.wrapObject(call.self<Body>()->getCGFrame(), 0, call.getOutputType(0)); }

void getColor(Call& call) {
  static const double noColor[3] = {-1, -1, -1};
  const tavit_vis_mat_prop* material = call.self<Body>()->getMatProps();
  // A body without material properties reports (-1, -1, -1), which callers can tell apart from a
  // real color.
  call.toDoubleArray(material != nullptr ? material->color : noColor, 0, 3, 1);
}

// Describes "tavimport.Body" to BoundClassInfo. Each row gives the method name, overload number,
// kind, input types, output types, output count and handler, and the output count matches the
// length of the output list.
struct BodyBinding {
  using Element = Body;
  static constexpr const char* shortName = "Body";
  static constexpr const char* name = t::Body;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : Body";
  static constexpr bool hasSuperclass = true;
  // A row's position in this array is the index that the TAVIM_METHOD_INFO lines below use, so
  // inserting or reordering rows means renumbering them.
  static constexpr MethodRow methods[] = {
      {"Body", 0, constructor,
       {t::text, t::real, t::text, t::matrix, t::text, t::real, t::text, t::real, t::text, t::text}, {t::Body}, 1,
       construct},
      {"getMass", 0, instance, {t::Body}, {t::real}, 1, getMass},
      {"getMassString", 0, instance, {t::Body}, {t::text}, 1, getMassString},
      {"getMassUnits", 0, instance, {t::Body}, {t::text}, 1, getMassUnits},
      {"getInertia", 0, instance, {t::Body}, {t::matrix}, 1, getInertia},
      {"getInertiaString", 0, instance, {t::Body}, {t::text}, 1, getInertiaString},
      {"getInertiaUnits", 0, instance, {t::Body}, {t::text}, 1, getInertiaUnits},
      {"getVolume", 0, instance, {t::Body}, {t::real}, 1, getVolume},
      {"getVolumeUnits", 0, instance, {t::Body}, {t::text}, 1, getVolumeUnits},
      {"getSArea", 0, instance, {t::Body}, {t::real}, 1, getSArea},
      {"getSAreaUnits", 0, instance, {t::Body}, {t::text}, 1, getSAreaUnits},
      {"getFileName", 0, instance, {t::Body}, {t::text}, 1, getFileName},
      {"addLink", 0, instance, {t::Body, t::Frame}, {}, 0, addLink},
      {"getLinkCount", 0, instance, {t::Body}, {t::int32}, 1, getLinkCount},
      {"getLinkAt", 0, instance, {t::Body, t::int32}, {t::Frame}, 1, getLinkAt},
      {"setOriginFrame", 0, instance, {t::Body, t::Frame}, {}, 0, setOriginFrame},
      {"getOriginFrame", 0, instance, {t::Body}, {t::Frame}, 1, getOriginFrame},
      {"setCGFrame", 0, instance, {t::Body, t::Frame}, {}, 0, setCGFrame},
      {"getCGFrame", 0, instance, {t::Body}, {t::Frame}, 1, getCGFrame},
      {"getColor", 0, instance, {t::Body}, {t::vector}, 1, getColor},
  };
};

// The last number matches the row's position in methods and the one before matches its overload
// number; both run 0 and 0 to 19 in row order.
TAVIM_METHOD_INFO(Body, Body, 0, 0);
TAVIM_METHOD_INFO(Body, GetMass, 0, 1);
TAVIM_METHOD_INFO(Body, GetMassString, 0, 2);
TAVIM_METHOD_INFO(Body, GetMassUnits, 0, 3);
TAVIM_METHOD_INFO(Body, GetInertia, 0, 4);
TAVIM_METHOD_INFO(Body, GetInertiaString, 0, 5);
TAVIM_METHOD_INFO(Body, GetInertiaUnits, 0, 6);
TAVIM_METHOD_INFO(Body, GetVolume, 0, 7);
TAVIM_METHOD_INFO(Body, GetVolumeUnits, 0, 8);
TAVIM_METHOD_INFO(Body, GetSArea, 0, 9);
TAVIM_METHOD_INFO(Body, GetSAreaUnits, 0, 10);
TAVIM_METHOD_INFO(Body, GetFileName, 0, 11);
TAVIM_METHOD_INFO(Body, AddLink, 0, 12);
TAVIM_METHOD_INFO(Body, GetLinkCount, 0, 13);
TAVIM_METHOD_INFO(Body, GetLinkAt, 0, 14);
TAVIM_METHOD_INFO(Body, SetOriginFrame, 0, 15);
TAVIM_METHOD_INFO(Body, GetOriginFrame, 0, 16);
TAVIM_METHOD_INFO(Body, SetCGFrame, 0, 17);
TAVIM_METHOD_INFO(Body, GetCGFrame, 0, 18);
TAVIM_METHOD_INFO(Body, GetColor, 0, 19);

// Returns the Body that the reference targets, wrapped as the row's declared output type.
void getBody(Call& call) { call.wrapObject(call.self<BodyRef>()->getBody(), 0, call.getOutputType(0)); }

// The two constructor rows share the name "BodyRef" and differ by overload number and inputs: the
// placed one adds a 3×3 rotation and a translation vector.
struct BodyRefBinding {
  using Element = BodyRef;
  static constexpr const char* shortName = "BodyRef";
  static constexpr const char* name = t::BodyRef;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : BodyRef";
  static constexpr bool hasSuperclass = true;
  static constexpr MethodRow methods[] = {
      {"BodyRef", 0, constructor, {t::text, t::Body, t::matrix, t::vector}, {t::BodyRef}, 1,
       constructPlacedReference<BodyRef, Body>},
      {"BodyRef", 1, constructor, {t::text, t::Body}, {t::BodyRef}, 1, constructReference<BodyRef, Body>},
      {"getBody", 0, instance, {t::BodyRef}, {t::Body}, 1, getBody},
  };
};

TAVIM_METHOD_INFO(BodyRef, BodyRef, 0, 0);
// Overload 1 of the constructor maps to row 1, the identity-placement form.
TAVIM_METHOD_INFO(BodyRef, BodyRef, 1, 1);
TAVIM_METHOD_INFO(BodyRef, GetBody, 0, 2);

}  // namespace

using BodyCCI = BoundClassInfo<BodyBinding>;
using BodyRefCCI = BoundClassInfo<BodyRefBinding>;

// The caller receives a new heap object; the package info's comment states that the host owns
// infos once they are added.
TavimCCI* create_bodycci() { return new BodyCCI(); }
TavimCCI* create_bodyrefcci() { return new BodyRefCCI(); }

}  // namespace modelcore_hostif
