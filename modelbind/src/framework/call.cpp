/*
 * Converts between the host's value cells and modelcore values for one method call, and runs a
 * method row's invoke inside that conversion. runMethod builds a Call over the host's input and
 * output cell arrays. The row's invoke then reads inputs through readers such as real, int32,
 * getDoubleData and element, and stages results through writers such as outReal, toCharArray and
 * wrapObject. commit copies the staged cells into the host's output cells only after invoke
 * returns, so a method that throws leaves those cells as they were. Each failure goes through
 * fail. Object cells are matched against the class table, which tells how each class's payload
 * holder is read, made and freed.
 */
#include "framework/call.hpp"

#include <cstring>
#include <memory>

#include "framework/class_table.hpp"
#include "framework/host_types.hpp"
#include "framework/method_table.hpp"
#include "libqx/qx.hpp"
#include "modelcore/enum_strings.hpp"
#include "tavf/tavf.hpp"

namespace modelcore_hostif {
namespace {

// A cell carries a host array pointer as an integer; arrayIn and arrayCell convert in the two
// directions.
qxArray* arrayIn(Ostrel::Cell cell) { return reinterpret_cast<qxArray*>(static_cast<std::uintptr_t>(cell)); }

Ostrel::Cell arrayCell(qxArray* array) { return reinterpret_cast<std::uintptr_t>(array); }

/// A holder that deletes itself unless the host took it.
struct PendingHolder {
  // PendingHolder frees the payload through its own class's deleteHolder unless payload has been
  // cleared. A holder made by newHolder is therefore freed if a throw comes before the object
  // takes it.
  const BoundClass& bound;
  void* payload;
  ~PendingHolder() {
    if (payload != nullptr) bound.deleteHolder(payload);
  }
};

}  // namespace

Call::Call(const MethodRow& row, const char* className, const Ostrel::COSMethodSignature& signature,
           Ostrel::Cell* outputs, const Ostrel::Cell* inputs)
    : row_(row), className_(className), signature_(signature), outputs_(outputs), inputs_(inputs) {}

// For example, class "tavimport.Frame" and row name "getName" give "tavimport.Frame.getName".
std::string Call::where() const { return std::string(className_) + "." + row_.name; }

// With that same class and method, fail("called on an empty object") throws
// "tavimport.Frame.getName: called on an empty object".
void Call::fail(const std::string& problem) const { throw Ostrel::HostError(where() + ": " + problem); }

// Reads the cell as a host array, converts it to a tavf ustring and then to the local encoding.
std::string Call::toStdString(std::size_t input) const {
  return tavf::ustring_to_local_encoded_string(tavf::to_ustring(arrayIn(inputs_[input])));
}

// Copies the raw cell bits into the double rather than converting the integer value, so the exact
// bits the host stored are kept.
double Call::real(std::size_t input) const {
  double value;
  std::memcpy(&value, &inputs_[input], sizeof value);
  return value;
}

// Keeps only the low 32 bits and reads them as signed. A cell of 0xFFFFFFFF gives -1, and
// 0x100000001 gives 1.
std::int32_t Call::int32(std::size_t input) const {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(inputs_[input] & 0xFFFFFFFFu));
}

std::uint32_t Call::uint32(std::size_t input) const { return static_cast<std::uint32_t>(inputs_[input] & 0xFFFFFFFFu); }

// Both the asked shape and its transpose are accepted. With m=3 and n=1, a 3-by-1 or a 1-by-3
// double array points data at its three values.
void Call::getDoubleData(std::size_t input, const double*& data, std::size_t m, std::size_t n) const {
  const qxArray* array = arrayIn(inputs_[input]);
  if (array != nullptr && qxGetClassID(array) == qxDOUBLE_CLASS) {
    const std::size_t rows = qxGetM(array);
    const std::size_t cols = qxGetN(array);
    if ((rows == m && cols == n) || (rows == n && cols == m)) {
      data = static_cast<const double*>(qxGetData(array));
      return;
    }
  }
  // The methods would pass on values nobody gave them; the caller learns which input was wrong instead.
  fail("input " + std::to_string(input + 1) + " must be a " + std::to_string(m) + "-by-" + std::to_string(n) +
       (m == n ? "" : " or " + std::to_string(n) + "-by-" + std::to_string(m)) + " double array");
}

// The checks run in order: host object array, non-empty, first element present, bound class,
// declared class, payload present. Only element 0 is read.
boost::shared_ptr<modelcore::VarnBase> Call::element(std::size_t input) const {
  const std::string position = "input " + std::to_string(input + 1);
  const qxArray* array = arrayIn(inputs_[input]);
  if (array == nullptr || qxGetClassID(array) != qxOBJECT_CLASS) fail(position + " is not an object array");
  if (qxGetM(array) * qxGetN(array) == 0) fail(position + " is an empty object array");
  Ostrel::COSInterfacePtr object = cosiGetArrayElement(array, 0);
  if (!object) fail(position + " holds no object");
  const char* objectClass = object->getInstanceClass()->getInternedName();
  const BoundClass* bound = findBoundClass(objectClass);
  if (bound == nullptr) fail(position + " is a " + objectClass + ", not a tavimport class");
  // A declared VarnBase input takes an object of any bound class. Any other declared class must
  // equal the object's class by text, so a Body is refused where a Frame is declared.
  const char* declared = row_.inputs[input];
  if (std::strcmp(declared, host_type::VarnBase) != 0 && std::strcmp(declared, objectClass) != 0)
    fail(position + " is a " + objectClass + " where a " + declared + " is expected");
  void* payload = object->getInstanceData(objectClass);
  if (payload == nullptr) fail(position + " is a " + objectClass + " without its element");
  // The holder is read through the object's own class entry, which matches the element type that
  // class stored.
  return bound->readHolder(payload);
}

const char* Call::getOutputType(std::size_t output) const { return signature_.getOutputType(output); }

// Only output indices 0 and 1 exist. Staging the same output twice keeps the later cell.
void Call::stage(Ostrel::Cell cell, std::size_t output) {
  if (output >= maxOutputs) fail("output " + std::to_string(output + 1) + " is not declared");
  staged_[output] = cell;
  written_[output] = true;
}

void Call::toCharArray(const std::string& value, std::size_t output) {
  stage(arrayCell(qxCreateString(value.c_str())), output);
}

// Mirrors real: the double's bits go into the cell unchanged.
void Call::outReal(double value, std::size_t output) {
  Ostrel::Cell cell;
  std::memcpy(&cell, &value, sizeof cell);
  stage(cell, output);
}

void Call::outInt32(std::int32_t value, std::size_t output) {
  // Sign-extends through int64, so -1 becomes an all-ones cell; int32 reads its low 32 bits back
  // as -1.
  stage(static_cast<Ostrel::Cell>(static_cast<std::int64_t>(value)), output);
}

void Call::outLogical(bool value, std::size_t output) { stage(value ? 1 : 0, output); }

// With null values the new matrix is left as created; otherwise m times n doubles are copied in
// column order.
void Call::toDoubleArray(const double* values, std::size_t output, std::size_t m, std::size_t n) {
  qxArray* array = qxCreateDoubleMatrix(m, n, qxREAL);
  if (values != nullptr) std::memcpy(qxGetData(array), values, m * n * sizeof(double));
  stage(arrayCell(array), output);
}

// Needs both a class table entry and a host class for className. newHolder returns null when a
// non-empty element is of another type, and that raises.
void Call::wrapObject(const boost::shared_ptr<modelcore::VarnBase>& element, std::size_t output,
                      const char* className) {
  const BoundClass* bound = findBoundClass(className);
  Ostrel::COSClass* cls = Ostrel::COSClass::getClass(className);
  if (bound == nullptr || cls == nullptr) fail(std::string("the class ") + className + " is not defined");
  Ostrel::COSInterfacePtr object = cls->createInstance();
  qxArray* array = omCreateOSTRELMatrix(1, 1, className);
  PendingHolder holder{*bound, bound->newHolder(element)};
  if (holder.payload == nullptr) fail(std::string("the result is no ") + className);
  object->setInstanceData(className, holder.payload);
  // Once the object holds the payload, clearing it stops PendingHolder from freeing it on scope
  // exit.
  holder.payload = nullptr;
  omSetArrayElement(array, 0, object);
  stage(arrayCell(array), output);
}

// For constructors the host has already made the object in output cell 0. The holder is attached
// to that object, not to a new one.
void Call::attachHolder(void* holder, const std::type_info& type) {
  Ostrel::COSInterfacePtr object = cosiGetArrayElement(arrayIn(outputs_[0]), 0);
  if (!object) fail("the host made no object to construct");
  const char* objectClass = object->getInstanceClass()->getInternedName();
  if (std::strcmp(objectClass, row_.outputs[0]) != 0)
    fail(std::string("the host made a ") + objectClass + " for a " + row_.outputs[0] + " constructor");
  // The class frees the holder as one of its own element type; any other would be freed wrongly.
  const BoundClass* bound = findBoundClass(objectClass);
  // The class's freeInstanceData deletes the payload as a holder of its own Element. A holder of
  // another type T is therefore refused before it is stored.
  if (*bound->elementType != type) fail(std::string("the constructed element is no ") + objectClass);
  object->setInstanceData(objectClass, holder);
}

// Each enum writer turns the value into modelcore's text and stores it as a new char array.
void Call::fromAngleUnitToArray(TavitAngleUnit value, std::size_t output) {
  toCharArray(modelcore::util::fromAngleUnitToStr(value), output);
}
void Call::fromErrorToArray(TavitError value, std::size_t output) {
  toCharArray(modelcore::util::fromErrorToStr(value), output);
}
void Call::fromInertiaUnitToArray(TavitInertiaUnit value, std::size_t output) {
  toCharArray(modelcore::util::fromInertiaUnitToStr(value), output);
}
void Call::fromJointTypeToArray(TavitJointType value, std::size_t output) {
  toCharArray(modelcore::util::fromJointTypeToStr(value), output);
}
void Call::fromLengthUnitToArray(TavitLengthUnit value, std::size_t output) {
  toCharArray(modelcore::util::fromLengthUnitToStr(value), output);
}
void Call::fromMassUnitToArray(TavitMassUnit value, std::size_t output) {
  toCharArray(modelcore::util::fromMassUnitToStr(value), output);
}
void Call::fromPrimTypeToArray(TavitPrimType value, std::size_t output) {
  toCharArray(modelcore::util::fromPrimTypeToStr(value), output);
}
void Call::fromRotTypeToArray(TavitRotType value, std::size_t output) {
  toCharArray(modelcore::util::fromRotTypeToStr(value), output);
}
void Call::fromSAreaUnitToArray(TavitSAreaUnit value, std::size_t output) {
  toCharArray(modelcore::util::fromSAreaUnitToStr(value), output);
}
void Call::fromVolUnitToArray(TavitVolUnit value, std::size_t output) {
  toCharArray(modelcore::util::fromVolUnitToStr(value), output);
}

// Only outputs that were staged are copied. The count is the row's declared produced value, not
// the number of outputs written.
void Call::commit(int* produced, int count) {
  for (std::size_t i = 0; i < maxOutputs; ++i)
    if (written_[i]) outputs_[i] = staged_[i];
  *produced = count;
}

// Null places in the row's arrays are skipped, so only declared types enter the signature, inputs
// before outputs.
void declareSignature(Ostrel::COSMethodSignature& signature, const MethodRow& row) {
  for (const char* type : row.inputs)
    if (type != nullptr) signature.addInputType(Ostrel::internal::makeInterned(type));
  for (const char* type : row.outputs)
    if (type != nullptr) signature.addOutputType(Ostrel::internal::makeInterned(type));
}

// HostError and bad_alloc pass through unchanged. Any other std::exception becomes a HostError
// carrying the class and method name. commit is reached only when invoke returned normally.
void runMethod(const MethodRow& row, const char* className, const Ostrel::COSMethodSignature& signature,
               int* produced, Ostrel::Cell* outputs, const Ostrel::Cell* inputs) {
  Call call(row, className, signature, outputs, inputs);
  try {
    row.invoke(call);
  } catch (const Ostrel::HostError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& refusal) {
    // modelcore's refusals reach Calvora as host errors, so the host reports them.
    call.fail(refusal.what());
  }
  call.commit(produced, row.produced);
}

}  // namespace modelcore_hostif
