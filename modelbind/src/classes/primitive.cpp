// "tavimport.Primitive": one elementary motion of a joint, with its axis and reference frame.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::Primitive;
namespace util = modelcore::util;

// Argument 0 is the primitive type text, argument 1 the axis vector and argument 2 the
// reference-frame text, in the order of constructor row 0.
void construct(Call& call) {
  const TavitPrimType type = call.converted(0, util::fromStrToPrimType);
  const double* axis = nullptr;
  call.getDoubleData(1, axis, 3, 1);
  call.attachPayload(newPayload<Primitive>(type, axis, call.toStdString(2)));
}

// Constructor overload 1 passes only the converted type to the one-argument Primitive constructor.
void constructOfType(Call& call) {
  call.attachPayload(newPayload<Primitive>(call.converted(0, util::fromStrToPrimType)));
}

// getAxis returns the axis as a vector output. getAxisString formats the same three values as text
// through bracketedList.
void getAxis(Call& call) { call.toDoubleArray(call.self<Primitive>()->getAxis(), 0, 3, 1); }
void getAxisString(Call& call) { call.toCharArray(bracketedList(call.self<Primitive>()->getAxis(), 3), 0); }

// The new axis is read from argument 1, because argument 0 holds the primitive itself.
void setAxis(Call& call) {
  auto own = call.self<Primitive>();
  const double* axis = nullptr;
  call.getDoubleData(1, axis, 3, 1);
  own->setAxis(axis);
}

void getRefFrame(Call& call) { call.toCharArray(call.self<Primitive>()->getRefFrame(), 0); }

void setRefFrame(Call& call) {
  auto own = call.self<Primitive>();
  own->setRefFrame(call.toStdString(1));
}

// The type enum is returned as text, the reverse of the util::fromStrToPrimType conversion that
// both constructors apply.
void getType(Call& call) { call.fromPrimTypeToArray(call.self<Primitive>()->getType(), 0); }

struct PrimitiveBinding {
  using Element = Primitive;
  static constexpr const char* shortName = "Primitive";
  static constexpr const char* name = t::Primitive;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : Primitive";
  static constexpr bool hasSuperclass = true;
  // Both constructor rows share the name Primitive and are told apart by overload numbers 0 and 1,
  // which the two entries below mirror.
  static constexpr MethodRow methods[] = {
      {"Primitive", 0, constructor, {t::text, t::vector, t::text}, {t::Primitive}, 0, construct},
      {"Primitive", 1, constructor, {t::text}, {t::Primitive}, 0, constructOfType},
      {"getAxis", 0, instance, {t::Primitive}, {t::vector}, 1, getAxis},
      {"getAxisString", 0, instance, {t::Primitive}, {t::text}, 1, getAxisString},
      {"setAxis", 0, instance, {t::Primitive, t::vector}, {}, 0, setAxis},
      {"getRefFrame", 0, instance, {t::Primitive}, {t::text}, 1, getRefFrame},
      {"setRefFrame", 0, instance, {t::Primitive, t::text}, {}, 0, setRefFrame},
      {"getType", 0, instance, {t::Primitive}, {t::text}, 1, getType},
  };
};

TAVIM_METHOD_INFO(Primitive, Primitive, 0, 0);
TAVIM_METHOD_INFO(Primitive, Primitive, 1, 1);
TAVIM_METHOD_INFO(Primitive, GetAxis, 0, 2);
TAVIM_METHOD_INFO(Primitive, GetAxisString, 0, 3);
TAVIM_METHOD_INFO(Primitive, SetAxis, 0, 4);
TAVIM_METHOD_INFO(Primitive, GetRefFrame, 0, 5);
TAVIM_METHOD_INFO(Primitive, SetRefFrame, 0, 6);
TAVIM_METHOD_INFO(Primitive, GetType, 0, 7);

}  // namespace

using PrimitiveCCI = BoundClassInfo<PrimitiveBinding>;

TavimCCI* create_primitivecci() { return new PrimitiveCCI(); }

}  // namespace modelcore_hostif
