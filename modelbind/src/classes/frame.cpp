// "tavimport.Frame" and "tavimport.FrameRef": coordinate frames and the references through which joints and ports use them.

#include "classes/binding.hpp"

namespace modelcore_hostif {

// Wraps the text that to_string gives for count values in "[" and "]"; here only getPositionString
// calls it, with count 3.
std::string bracketedList(const double* values, std::size_t count) {
  std::string text;
  modelcore::util::to_string(text, values, count);
  return "[" + text + "]";
}

namespace {

using modelcore::Frame;
using modelcore::FrameRef;
namespace util = modelcore::util;

// Inputs in row order: name, id, a 3×1 position, a length unit, the position reference frame name,
// a 3×3 orientation, an angle unit, a rotation type and the orientation reference frame name. Unit
// and type texts go through the util parsers before the Frame is built.
void construct(Call& call) {
  const std::string name = call.toStdString(0);
  const std::int32_t id = call.int32(1);
  const double* position = nullptr;
  call.getDoubleData(2, position, 3, 1);
  const TavitLengthUnit positionUnits = call.converted(3, util::fromStrToLengthUnit);
  const std::string posRefFrame = call.toStdString(4);
  const double* orientation = nullptr;
  call.getDoubleData(5, orientation, 3, 3);
  const TavitAngleUnit angleUnits = call.converted(6, util::fromStrToAngleUnit);
  const TavitRotType rotType = call.converted(7, util::fromStrToRotType);
  const std::string orientationRefFrame = call.toStdString(8);
  call.attachPayload(newPayload<Frame>(name, id, position, positionUnits, posRefFrame, orientation, angleUnits,
                                       rotType, orientationRefFrame));
}

// The short overload reads only name, id and length unit; the other fields are left to that Frame
// constructor.
void constructShort(Call& call) {
  const std::string name = call.toStdString(0);
  const std::int32_t id = call.int32(1);
  call.attachPayload(newPayload<Frame>(name, id, call.converted(2, util::fromStrToLengthUnit)));
}

void getID(Call& call) { call.outInt32(call.self<Frame>()->getID(), 0); }
void getPosition(Call& call) { call.toDoubleArray(call.self<Frame>()->getPosition(), 0, 3, 1); }
// Returned with brackets, while getOrientationString returns to_string's text without them.
void getPositionString(Call& call) { call.toCharArray(bracketedList(call.self<Frame>()->getPosition(), 3), 0); }

void setPosition(Call& call) {
  auto own = call.self<Frame>();
  const double* position = nullptr;
  // Input 1 must be a 3×1 vector; the Frame itself is input 0.
  call.getDoubleData(1, position, 3, 1);
  own->setPosition(position);
}

void getPositionUnits(Call& call) { call.fromLengthUnitToArray(call.self<Frame>()->getPositionUnits(), 0); }

void setPositionUnits(Call& call) {
  auto own = call.self<Frame>();
  // Setters read their value from input 1 and declare no outputs; converted parses the text into
  // the unit enum first.
  own->setPositionUnits(call.converted(1, util::fromStrToLengthUnit));
}

void getPosRefFrame(Call& call) { call.toCharArray(call.self<Frame>()->getPosRefFrame(), 0); }

void setPosRefFrame(Call& call) {
  auto own = call.self<Frame>();
  own->setPosRefFrame(call.toStdString(1));
}

void getOrientation(Call& call) { call.toDoubleArray(call.self<Frame>()->getOrientation(), 0, 3, 3); }

void getOrientationString(Call& call) {
  std::string text;
  // The 3, 3 shape tells to_string to format the nine values as a 3×3 matrix.
  util::to_string(text, call.self<Frame>()->getOrientation(), 3, 3);
  call.toCharArray(text, 0);
}

void setOrientation(Call& call) {
  auto own = call.self<Frame>();
  const double* orientation = nullptr;
  // Input 1 must be a 3×3 matrix, matching the getOrientation output shape.
  call.getDoubleData(1, orientation, 3, 3);
  own->setOrientation(orientation);
}

void getOrientationUnits(Call& call) {
  call.fromAngleUnitToArray(call.self<Frame>()->getOrientationUnits(), 0);
}

void setOrientationUnits(Call& call) {
  auto own = call.self<Frame>();
  own->setOrientationUnits(call.converted(1, util::fromStrToAngleUnit));
}

void getOrientationType(Call& call) { call.fromRotTypeToArray(call.self<Frame>()->getOrientationType(), 0); }

void setOrientationType(Call& call) {
  auto own = call.self<Frame>();
  // The text is parsed by the same util parser that the full constructor uses for input 7.
  own->setOrientationType(call.converted(1, util::fromStrToRotType));
}

void getOrientationRefFrame(Call& call) { call.toCharArray(call.self<Frame>()->getOrientationRefFrame(), 0); }

void setOrientationRefFrame(Call& call) {
  auto own = call.self<Frame>();
  own->setOrientationRefFrame(call.toStdString(1));
}

void setAutoName(Call& call) {
  auto own = call.self<Frame>();
  // The value is read as an unsigned 32-bit integer, matching the row's uint32 input.
  own->setAutoName(call.uint32(1));
}

// Describes "tavimport.Frame" with two constructor overloads: the full nine-input form and the
// short form.
struct FrameBinding {
  using Element = Frame;
  static constexpr const char* shortName = "Frame";
  static constexpr const char* name = t::Frame;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : Frame";
  static constexpr bool hasSuperclass = true;
  // Row positions 0 to 19 are the indices used by the TAVIM_METHOD_INFO lines below, so the two
  // lists must change together.
  static constexpr MethodRow methods[] = {
      {"Frame", 0, constructor,
       {t::text, t::int32, t::vector, t::text, t::text, t::matrix, t::text, t::text, t::text}, {t::Frame}, 1,
       construct},
      {"Frame", 1, constructor, {t::text, t::int32, t::text}, {t::Frame}, 1, constructShort},
      {"getID", 0, instance, {t::Frame}, {t::int32}, 1, getID},
      {"getPosition", 0, instance, {t::Frame}, {t::vector}, 1, getPosition},
      {"getPositionString", 0, instance, {t::Frame}, {t::text}, 1, getPositionString},
      {"setPosition", 0, instance, {t::Frame, t::vector}, {}, 0, setPosition},
      {"getPositionUnits", 0, instance, {t::Frame}, {t::text}, 1, getPositionUnits},
      {"setPositionUnits", 0, instance, {t::Frame, t::text}, {}, 0, setPositionUnits},
      {"getPosRefFrame", 0, instance, {t::Frame}, {t::text}, 1, getPosRefFrame},
      {"setPosRefFrame", 0, instance, {t::Frame, t::text}, {}, 0, setPosRefFrame},
      {"getOrientation", 0, instance, {t::Frame}, {t::matrix}, 1, getOrientation},
      {"getOrientationString", 0, instance, {t::Frame}, {t::text}, 1, getOrientationString},
      {"setOrientation", 0, instance, {t::Frame, t::matrix}, {}, 0, setOrientation},
      {"getOrientationUnits", 0, instance, {t::Frame}, {t::text}, 1, getOrientationUnits},
      {"setOrientationUnits", 0, instance, {t::Frame, t::text}, {}, 0, setOrientationUnits},
      {"getOrientationType", 0, instance, {t::Frame}, {t::text}, 1, getOrientationType},
      {"setOrientationType", 0, instance, {t::Frame, t::text}, {}, 0, setOrientationType},
      {"getOrientationRefFrame", 0, instance, {t::Frame}, {t::text}, 1, getOrientationRefFrame},
      {"setOrientationRefFrame", 0, instance, {t::Frame, t::text}, {}, 0, setOrientationRefFrame},
      {"setAutoName", 0, instance, {t::Frame, t::uint32}, {}, 0, setAutoName},
  };
};

TAVIM_METHOD_INFO(Frame, Frame, 0, 0);
// The short constructor is overload 1 at row 1; every later row is overload 0.
TAVIM_METHOD_INFO(Frame, Frame, 1, 1);
TAVIM_METHOD_INFO(Frame, GetID, 0, 2);
TAVIM_METHOD_INFO(Frame, GetPosition, 0, 3);
TAVIM_METHOD_INFO(Frame, GetPositionString, 0, 4);
TAVIM_METHOD_INFO(Frame, SetPosition, 0, 5);
TAVIM_METHOD_INFO(Frame, GetPositionUnits, 0, 6);
TAVIM_METHOD_INFO(Frame, SetPositionUnits, 0, 7);
TAVIM_METHOD_INFO(Frame, GetPosRefFrame, 0, 8);
TAVIM_METHOD_INFO(Frame, SetPosRefFrame, 0, 9);
TAVIM_METHOD_INFO(Frame, GetOrientation, 0, 10);
TAVIM_METHOD_INFO(Frame, GetOrientationString, 0, 11);
TAVIM_METHOD_INFO(Frame, SetOrientation, 0, 12);
TAVIM_METHOD_INFO(Frame, GetOrientationUnits, 0, 13);
TAVIM_METHOD_INFO(Frame, SetOrientationUnits, 0, 14);
TAVIM_METHOD_INFO(Frame, GetOrientationType, 0, 15);
TAVIM_METHOD_INFO(Frame, SetOrientationType, 0, 16);
TAVIM_METHOD_INFO(Frame, GetOrientationRefFrame, 0, 17);
TAVIM_METHOD_INFO(Frame, SetOrientationRefFrame, 0, 18);
TAVIM_METHOD_INFO(Frame, SetAutoName, 0, 19);

// Unlike the BodyRef constructors, this takes no name: input 0 is the target Frame itself.
void constructRef(Call& call) { call.attachPayload(newPayload<FrameRef>(call.getObject<Frame>(0))); }
void getFrame(Call& call) { call.wrapObject(call.self<FrameRef>()->getFrame(), 0, call.getOutputType(0)); }

void setFrame(Call& call) {
  auto own = call.self<FrameRef>();
  // Retargets the reference to the Frame given as input 1, with self as input 0.
  own->setFrame(call.getObject<Frame>(1));
}

// Describes "tavimport.FrameRef" with three rows: the constructor, a getter and a setter for the
// target frame.
struct FrameRefBinding {
  using Element = FrameRef;
  static constexpr const char* shortName = "FrameRef";
  static constexpr const char* name = t::FrameRef;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : FrameRef";
  static constexpr bool hasSuperclass = true;
  static constexpr MethodRow methods[] = {
      {"FrameRef", 0, constructor, {t::Frame}, {t::FrameRef}, 1, constructRef},
      {"getFrame", 0, instance, {t::FrameRef}, {t::Frame}, 1, getFrame},
      {"setFrame", 0, instance, {t::FrameRef, t::Frame}, {}, 0, setFrame},
  };
};

// Row indices 0 to 2 follow the order of FrameRefBinding's methods.
TAVIM_METHOD_INFO(FrameRef, FrameRef, 0, 0);
TAVIM_METHOD_INFO(FrameRef, GetFrame, 0, 1);
TAVIM_METHOD_INFO(FrameRef, SetFrame, 0, 2);

}  // namespace

using FrameCCI = BoundClassInfo<FrameBinding>;
using FrameRefCCI = BoundClassInfo<FrameRefBinding>;

// Like create_bodycci, each call returns a new info that the caller must hand on or free.
TavimCCI* create_framecci() { return new FrameCCI(); }
TavimCCI* create_framerefcci() { return new FrameRefCCI(); }

}  // namespace modelcore_hostif
