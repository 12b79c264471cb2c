// "tavimport.VarnModel": a whole model, read from and written to Plenra XML files.

#include "classes/binding.hpp"

namespace modelcore_hostif {
namespace {

using modelcore::MechanismSimplifier;
using modelcore::VarnModel;

// Arguments 0 to 4 are five texts, passed in order as createdUsing, createdFrom, createdOn,
// createdBy and modelName. Argument 5 is the top Subsystem.
void construct(Call& call) {
  const std::string createdUsing = call.toStdString(0), createdFrom = call.toStdString(1),
                    createdOn = call.toStdString(2), createdBy = call.toStdString(3),
                    modelName = call.toStdString(4);
  call.attachPayload(newPayload<VarnModel>(createdUsing, createdFrom, createdOn, createdBy, modelName,
                                           call.getObject<modelcore::Subsystem>(5)));
}

void getTopSubsystem(Call& call) {
  call.wrapObject(call.self<VarnModel>()->getTopSubsystem(), 0, call.getOutputType(0));
}
// The next frame id goes straight to the int32 output.
void getNextFrameId(Call& call) { call.outInt32(call.self<VarnModel>()->getNextFrameId(), 0); }

void writeToXML(Call& call) {
  auto own = call.self<VarnModel>();
  // The TavitError that the write returns is converted for output 0, which the row declares as
  // text.
  call.fromErrorToArray(own->writeToXML(call.toStdString(1)), 0);
}

/// Calvora reaches simplifications 1 and 2 only; every other option reads the model as it is.
MechanismSimplifier::Option readOption(std::int32_t option) {
  // For example, 1 gives FlattenAndGroupRigidBodies and 2 gives GroupRigidBodies, while 0, 3 or -1
  // all fall through to NoSimplification.
  if (option == 1) return MechanismSimplifier::FlattenAndGroupRigidBodies;
  if (option == 2) return MechanismSimplifier::GroupRigidBodies;
  return MechanismSimplifier::NoSimplification;
}

void readFromXML(Call& call) {
  const std::string path = call.toStdString(0);
  // Starts at TAVIT_OK and is passed by address, so readFromXML can report a failure alongside the
  // model it returns.
  TavitError error = TAVIT_OK;
  boost::shared_ptr<VarnModel> model = VarnModel::readFromXML(&error, path, readOption(call.int32(1)));
  // The model is wrapped as output 0 before the error is written as output 1, so both outputs are
  // set whatever value the error has.
  call.wrapObject(model, 0, call.getOutputType(0));
  call.fromErrorToArray(error, 1);
}

struct VarnModelBinding {
  using Element = VarnModel;
  static constexpr const char* shortName = "VarnModel";
  static constexpr const char* name = t::VarnModel;
  static constexpr const char* description = "This is the COSClassInfo class for the C++ class : VarnModel";
  static constexpr bool hasSuperclass = true;
  // readFromXML is the only static row and the only one with two outputs, the model and the error
  // text, which match the two writes in its handler.
  static constexpr MethodRow methods[] = {
      {"VarnModel", 0, constructor, {t::text, t::text, t::text, t::text, t::text, t::Subsystem}, {t::VarnModel}, 1,
       construct},
      {"getTopSubsystem", 0, instance, {t::VarnModel}, {t::Subsystem}, 1, getTopSubsystem},
      {"getNextFrameId", 0, instance, {t::VarnModel}, {t::int32}, 1, getNextFrameId},
      {"writeToXML", 0, instance, {t::VarnModel, t::text}, {t::text}, 1, writeToXML},
      {"readFromXML", 0, statik, {t::text, t::int32}, {t::VarnModel, t::text}, 2, readFromXML},
  };
};

TAVIM_METHOD_INFO(VarnModel, VarnModel, 0, 0);
TAVIM_METHOD_INFO(VarnModel, GetTopSubsystem, 0, 1);
TAVIM_METHOD_INFO(VarnModel, GetNextFrameId, 0, 2);
TAVIM_METHOD_INFO(VarnModel, WriteToXML, 0, 3);
TAVIM_METHOD_INFO(VarnModel, ReadFromXML, 0, 4);

}  // namespace

using VarnModelCCI = BoundClassInfo<VarnModelBinding>;

TavimCCI* create_varnmodelcci() { return new VarnModelCCI(); }

}  // namespace modelcore_hostif
