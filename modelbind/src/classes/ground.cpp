// "tavimport.Ground": the world anchor with its frame.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::Ground;

// Reads the name from argument 0 and the Frame from argument 1, in the order of the constructor
// row's input types, and attaches the new Ground as the call's payload.
void construct(Call& call) {
  const std::string name = call.toStdString(0);
  call.attachPayload(newPayload<Ground>(name, call.getObject<modelcore::Frame>(1)));
}

// Wraps this ground's frame as output 0, typed by the row's declared output type.
void getFrame(Call& call) { call.wrapObject(call.self<Ground>()->getFrame(), 0, call.getOutputType(0)); }

struct GroundBinding {
  using Element = Ground;
  static constexpr const char* shortName = "Ground";
  static constexpr const char* name = t::Ground;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : Ground";
  static constexpr bool hasSuperclass = true;
  static constexpr MethodRow methods[] = {
      {"Ground", 0, constructor, {t::text, t::Frame}, {t::Ground}, 0, construct},
      {"getFrame", 0, instance, {t::Ground}, {t::Frame}, 1, getFrame},
  };
};

// The last number in each entry is the row's position in methods and the middle one is its
// overload number, so a row moved in the table must be renumbered here too.
TAVIM_METHOD_INFO(Ground, Ground, 0, 0);
TAVIM_METHOD_INFO(Ground, GetFrame, 0, 1);

}  // namespace

using GroundCCI = BoundClassInfo<GroundBinding>;

TavimCCI* create_groundcci() { return new GroundCCI(); }

}  // namespace modelcore_hostif
