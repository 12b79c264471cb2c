/*
 * Drives the process-wide hostState() record as a test host, and construction requires that record
 * to be empty. definePackages has each registered package define its contents, then has each class
 * that package added define itself. call resolves a method, turns test Values into cells and
 * prebuilds the object for a constructor. It then invokes with faults armed only during the
 * method, decodes the counted outputs and frees every array made since the call began. teardown
 * releases arrays, objects, classes and packages in that order, and does so at most once.
 */
#include <calvora_testing/host.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "host_state.hpp"
#include "tavf/tavf.hpp"
#include "text/utf.hpp"

namespace calvora_testing {

using Ostrel::HostAccess;
using calvora_standin::hostState;

std::string Object::className() const {
  return object_ ? HostAccess::state(object_.get()).className : std::string();
}

Value Value::text(std::string utf8) {
  Value value;
  value.kind = Kind::Text;
  value.utf8 = std::move(utf8);
  return value;
}

Value Value::number(double number) {
  Value value;
  // The kind stays Bits, so the double travels as its raw bit pattern.
  std::memcpy(&value.raw, &number, sizeof number);
  return value;
}

// Two's complement conversion, so -1 becomes 0xFFFFFFFFFFFFFFFF.
Value Value::integer(std::int64_t integer) { return bits(static_cast<std::uint64_t>(integer)); }

Value Value::bits(std::uint64_t raw) {
  Value value;
  value.raw = raw;
  return value;
}

Value Value::matrix(std::size_t rows, std::size_t cols, std::vector<double> values) {
  // A 2-by-3 matrix needs exactly six values, given column after column.
  if (values.size() != rows * cols) throw std::invalid_argument("matrix: values do not fill the shape");
  Value value;
  value.kind = Kind::Doubles;
  value.doubles = Matrix{rows, cols, std::move(values)};
  return value;
}

Value Value::column(double x, double y, double z) { return matrix(3, 1, {x, y, z}); }

Value Value::row(double x, double y, double z) { return matrix(1, 3, {x, y, z}); }

Value Value::rows3x3(std::vector<double> rowByRow) {
  if (rowByRow.size() != 9) throw std::invalid_argument("rows3x3: nine values expected");
  std::vector<double> columns(9);
  // Transposes into column order. For example, columns[1] takes rowByRow[3] (row 1, column 0), and
  // columns[3] takes rowByRow[1] (row 0, column 1).
  for (std::size_t k = 0; k < 9; ++k) columns[k] = rowByRow[(k % 3) * 3 + k / 3];
  return matrix(3, 3, std::move(columns));
}

Value Value::objects(std::vector<Object> elements) {
  Value value;
  value.kind = Kind::Objects;
  value.elements = std::move(elements);
  return value;
}

Value Value::object(const Object& element) { return objects({element}); }

Value Value::emptyObjects(const std::string& className) {
  Value value;
  value.kind = Kind::EmptyObjects;
  value.className = className;
  return value;
}

Value Value::charMatrix(std::size_t rows, std::size_t cols) {
  Value value;
  value.kind = Kind::Chars;
  // Only the shape is used here; inputCell fills the array with 'x'.
  value.doubles = Matrix{rows, cols, {}};
  return value;
}

namespace {

const char* interned(const std::string& text) { return Ostrel::internal::makeInterned(std::string(text)); }

Ostrel::COSClass* findClass(const std::string& name) {
  Ostrel::COSClass* cls = Ostrel::COSClass::getClass(interned(name));
  if (cls == nullptr) throw std::invalid_argument("no class " + name);
  return cls;
}

/// The overload-th method of the name in the class or, failing that, its superclasses.
Ostrel::COSMethodInfo* findMethod(Ostrel::COSClass* cls, const std::string& name, int overload) {
  // Overload numbers count within one class only. The recursion restarts at zero in each
  // superclass, searching depth-first in the listed order. So overload 1 of a name that a class
  // defines once is found as the superclass's second method of that name.
  int seen = 0;
  for (Ostrel::COSMethodInfo* method : HostAccess::state(cls).methods)
    if (name == method->getName() && seen++ == overload) return method;
  for (const char* superclass : HostAccess::state(cls).superclasses)
    if (Ostrel::COSMethodInfo* found = findMethod(Ostrel::COSClass::getClass(superclass), name, overload)) return found;
  return nullptr;
}

std::uint64_t arrayCell(qxArray* array) { return reinterpret_cast<std::uintptr_t>(array); }

// Every kind except Bits creates a new host array and passes its address as the cell. These are
// the arrays that call later frees by sequence mark.
std::uint64_t inputCell(const Value& value) {
  switch (value.kind) {
    case Value::Kind::Bits: return value.raw;
    case Value::Kind::Text: return arrayCell(qxCreateString(value.utf8.c_str()));
    case Value::Kind::Doubles: {
      qxArray* array = qxCreateDoubleMatrix(value.doubles.rows, value.doubles.cols, qxREAL);
      std::copy(value.doubles.values.begin(), value.doubles.values.end(), static_cast<double*>(qxGetData(array)));
      return arrayCell(array);
    }
    case Value::Kind::Chars: {
      qxArray* array = calvora_standin::newArray(qxCHAR_CLASS, value.doubles.rows, value.doubles.cols);
      std::fill(array->chars.begin(), array->chars.end(), u'x');
      return arrayCell(array);
    }
    case Value::Kind::Objects: {
      // The object array takes its class from the first element. An empty list yields a 1-by-0
      // array with an empty class name.
      const std::string className = value.elements.empty() ? std::string() : value.elements.front().className();
      qxArray* array = omCreateOSTRELMatrix(1, value.elements.size(), interned(className));
      for (std::size_t i = 0; i < value.elements.size(); ++i) omSetArrayElement(array, i, value.elements[i].pointer());
      return arrayCell(array);
    }
    case Value::Kind::EmptyObjects: return arrayCell(omCreateOSTRELMatrix(0, 0, interned(value.className)));
  }
  return 0;
}

Output decodeOutput(const char* type, std::uint64_t cell) {
  Output output;
  output.type = type;
  const std::string name = type;
  // These types come back as the cell's bits unchanged, with no narrowing to 32 bits.
  if (name == "int32 scalar" || name == "uint32 scalar" || name == "logical scalar") {
    output.integer = static_cast<std::int64_t>(cell);
    return output;
  }
  if (name == "double scalar") {
    double value;
    std::memcpy(&value, &cell, sizeof value);
    output.doubles = Matrix{1, 1, {value}};
    return output;
  }
  // Every other type must point at an array still registered with the host, or the call throws.
  // Array classes other than char, double and object leave only the type set.
  auto* array = reinterpret_cast<const qxArray*>(static_cast<std::uintptr_t>(cell));
  if (array == nullptr || hostState().arrays.count(const_cast<qxArray*>(array)) == 0)
    throw std::runtime_error("output cell of type " + name + " holds no live array");
  if (array->classID == qxCHAR_CLASS) {
    output.text = tavf::ustring_to_local_encoded_string(array->chars);
  } else if (array->classID == qxDOUBLE_CLASS) {
    output.doubles = Matrix{array->m, array->n, array->doubles};
  } else if (array->classID == qxOBJECT_CLASS) {
    if (array->objects.size() != 1) throw std::runtime_error("object output is not 1 by 1");
    output.object = Object(array->objects.front());
  }
  return output;
}

/// Frees every array made since the mark: inputs, outputs and whatever a failed call left.
void freeArraysSince(std::uint64_t mark) {
  std::vector<qxArray*> made;
  for (const auto& entry : hostState().arrays)
    if (entry.second >= mark) made.push_back(entry.first);
  for (qxArray* array : made) calvora_standin::destroyArray(array);
}

}  // namespace

Host::Host() {
  auto& state = hostState();
  // Only one Host may work on the shared state at a time. A leftover package, class, object or
  // array means an earlier Host skipped teardown.
  if (!state.packages.empty() || !state.classes.empty() || !state.objects.empty() || !state.arrays.empty())
    throw std::logic_error("a previous host was not torn down");
  state.journal.clear();
  clearFaults();
}

Host::~Host() { teardown(); }

void Host::runEntryPoint(void (*entry)()) { entry(); }

void Host::definePackages() {
  auto& state = hostState();
  // Iterates a copy, so packages added while defining are not visited in this pass.
  for (Ostrel::COSPackageInfo* package : std::vector<Ostrel::COSPackageInfo*>(state.packages)) {
    const std::size_t before = state.classes.size();
    Ostrel::COSPackageDefiner packageDefiner = HostAccess::packageDefiner(interned(package->getName()));
    package->defineContents(&packageDefiner);
    // Only classes added since before are defined. size() is reread on each turn, so classes added
    // by defineClass itself are defined too.
    for (std::size_t i = before; i < state.classes.size(); ++i) {
      Ostrel::COSClassDefiner classDefiner = HostAccess::classDefiner(state.classes[i]);
      state.classes[i]->getClassInfo()->defineClass(&classDefiner);
    }
  }
}

std::vector<ClassListing> Host::classes() const {
  std::vector<ClassListing> listings;
  for (Ostrel::COSClass* cls : hostState().classes) {
    ClassListing listing;
    listing.name = cls->getInternedName();
    listing.info = cls->getClassInfo();
    listing.shortName = listing.info->getName();
    listing.description = listing.info->getDescription();
    listing.detailedDescription = listing.info->getDetailedDescription();
    for (const char* superclass : HostAccess::state(cls).superclasses) listing.superclasses.push_back(superclass);
    for (Ostrel::COSMethodInfo* method : HostAccess::state(cls).methods) {
      MethodListing entry;
      entry.name = method->getName();
      entry.isStatic = method->isStatic();
      Ostrel::COSMethodSignature* signature = method->getSignature();
      for (std::size_t i = 0; i < signature->getInputCount(); ++i) entry.inputs.push_back(signature->getInputType(i));
      for (std::size_t i = 0; i < signature->getOutputCount(); ++i) entry.outputs.push_back(signature->getOutputType(i));
      listing.methods.push_back(std::move(entry));
    }
    listings.push_back(std::move(listing));
  }
  return listings;
}

std::vector<Ostrel::COSPackageInfo*> Host::packages() const { return hostState().packages; }

CallResult Host::call(const std::string& className, const std::string& methodName, int overload,
                      const std::vector<Value>& inputs) {
  Ostrel::COSClass* cls = findClass(className);
  Ostrel::COSMethodInfo* method = findMethod(cls, methodName, overload);
  if (method == nullptr) throw std::invalid_argument("no method " + className + "." + methodName);
  Ostrel::COSMethodSignature* signature = method->getSignature();
  // For example, "geo.Point" with method "Point" compares ".Point" against the last six
  // characters. A static method of that name is never a constructor.
  const bool constructor = !method->isStatic() && className.size() > methodName.size() &&
                           className.compare(className.size() - methodName.size() - 1, std::string::npos,
                                             "." + methodName) == 0;

  CallResult result;
  const std::uint64_t mark = hostState().nextArraySequence;
  std::vector<Ostrel::Cell> inputCells;
  // Keeps at least one cell, so a constructor has cell 0 even when no output is declared. Each
  // cell starts as unwrittenCell so tests can spot cells the method never wrote.
  std::vector<Ostrel::Cell> outputCells(std::max<std::size_t>(signature->getOutputCount(), 1), unwrittenCell);
  Object constructed;
  // The host's own steps of preparing the call never meet an armed fault: only the method's do.
  auto& countdowns = hostState().faultCountdown;
  // Faults are saved and zeroed so that building inputs and the constructed object cannot trip
  // them. They are copied back before invoke only when preparation succeeds.
  std::vector<int> armed(std::begin(countdowns), std::end(countdowns));
  std::fill(std::begin(countdowns), std::end(countdowns), 0);
  try {
    for (const Value& value : inputs) inputCells.push_back(inputCell(value));
    if (constructor) {
      constructed = Object(cls->createInstance());
      qxArray* array = omCreateOSTRELMatrix(1, 1, cls->getInternedName());
      omSetArrayElement(array, 0, constructed.pointer());
      outputCells[0] = arrayCell(array);
    }
  } catch (...) {
    freeArraysSince(mark);
    throw;
  }
  std::copy(armed.begin(), armed.end(), std::begin(countdowns));

  // The preset (default -7) shows whether the method set produced at all.
  result.produced = presetProduced_;
  try {
    method->invoke(static_cast<int>(outputCells.size()), &result.produced, outputCells.data(),
                   static_cast<int>(inputCells.size()), inputCells.data());
  } catch (const Ostrel::HostError& error) {
    result.raised = true;
    result.hostError = true;
    result.error = error.what();
  } catch (const std::exception& error) {
    result.raised = true;
    result.error = error.what();
  }
  result.cells = outputCells;
  if (!result.raised) {
    const std::size_t declared = signature->getOutputCount();
    // The number of outputs decoded is produced clamped to 0 through declared, and a constructor
    // always gets its first. For example, the default -7 decodes none for an ordinary method.
    std::size_t count = std::min<std::size_t>(declared, result.produced < 0 ? 0 : result.produced);
    if (constructor) count = std::max<std::size_t>(count, 1);
    try {
      for (std::size_t i = 0; i < count; ++i) result.outputs.push_back(decodeOutput(signature->getOutputType(i), outputCells[i]));
    } catch (...) {
      freeArraysSince(mark);
      throw;
    }
  }
  // This frees the input arrays and output arrays as well; the text and matrices in outputs were
  // copied out before this point.
  freeArraysSince(mark);
  return result;
}

Object Host::make(const std::string& className, const std::vector<Value>& inputs, int overload) {
  // When there is no dot, rfind's npos plus one is 0, so the whole name is used as the constructor
  // name.
  const std::string shortName = className.substr(className.rfind('.') + 1);
  CallResult result = call(className, shortName, overload, inputs);
  if (result.raised) throw std::runtime_error("constructing " + className + " raised: " + result.error);
  // at(0) throws if nothing was decoded.
  return result.outputs.at(0).object;
}

// The enum's value indexes faultCountdown directly.
void Host::failAt(Fault fault, int n) { hostState().faultCountdown[static_cast<int>(fault)] = n; }

void Host::clearFaults() {
  for (int& countdown : hostState().faultCountdown) countdown = 0;
}

const std::vector<std::string>& Host::journal() const { return hostState().journal; }

LiveCounts Host::live() const {
  const auto& state = hostState();
  LiveCounts counts;
  counts.infos = state.liveInfos;
  counts.signatures = state.liveSignatures;
  counts.objects = static_cast<long>(state.objects.size());
  counts.arrays = static_cast<long>(state.arrays.size());
  counts.packages = static_cast<long>(state.packages.size());
  counts.classes = static_cast<long>(state.classes.size());
  return counts;
}

void Host::teardown() {
  if (tornDown_) return;
  tornDown_ = true;
  // Faults are cleared first so that teardown's own steps never fail.
  clearFaults();
  auto& state = hostState();
  // Arrays go first, then objects. The while loop ends only when each freeInstanceData call
  // removes its entry from objects.
  freeArraysSince(0);
  while (!state.objects.empty()) HostAccess::freeInstanceData(state.objects.begin()->second);
  // Classes are deleted before packages, and both registries are emptied so live() reports zero
  // for them.
  for (Ostrel::COSClass* cls : state.classes) HostAccess::deleteClass(cls);
  state.classes.clear();
  state.classByName.clear();
  for (Ostrel::COSPackageInfo* package : state.packages) delete package;
  state.packages.clear();
}

}  // namespace calvora_testing
