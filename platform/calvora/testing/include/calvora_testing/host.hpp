#pragma once
// Test-only facade of the Calvora host: runs a library's entry point, defines
// its packages as Calvora does, lists what was defined, calls any method with
// cells built from test values, records what happens and can make any host
// step fail. One Host at a time; its destruction tears everything down.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ostrel/ostrel.hpp"

namespace calvora_testing {

/// A host object held by a test.
class Object {
 public:
  Object() = default;
  explicit Object(Ostrel::COSInterfacePtr object) : object_(std::move(object)) {}
  /// The object's full class name.
  std::string className() const;
  /// Whether both handles hold the same host object.
  bool sameObject(const Object& other) const { return object_.get() == other.object_.get(); }
  /// Whether the handle holds an object at all.
  bool exists() const { return static_cast<bool>(object_); }
  const Ostrel::COSInterfacePtr& pointer() const { return object_; }

 private:
  Ostrel::COSInterfacePtr object_;
};

/// A double array's shape and values, column after column.
struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> values;
};

/// What a test puts into one input cell.
class Value {
 public:
  /// A 1-by-n char array of the UTF-8 text.
  static Value text(std::string utf8);
  /// The double's bits.
  static Value number(double value);
  /// The integer sign-extended to 64 bits.
  static Value integer(std::int64_t value);
  /// The cell's bits as given.
  static Value bits(std::uint64_t raw);
  /// A double array; values column after column.
  static Value matrix(std::size_t rows, std::size_t cols, std::vector<double> values);
  /// A 3-by-1 double array.
  static Value column(double x, double y, double z);
  /// A 1-by-3 double array.
  static Value row(double x, double y, double z);
  /// A 3-by-3 double array given row by row, as one reads it.
  static Value rows3x3(std::vector<double> rowByRow);
  /// A 1-by-n array of the objects.
  static Value objects(std::vector<Object> elements);
  /// A 1-by-1 array of the object.
  static Value object(const Object& element);
  /// A 0-by-0 object array of the class.
  static Value emptyObjects(const std::string& className);
  /// A char array of the given shape filled with 'x'.
  static Value charMatrix(std::size_t rows, std::size_t cols);

  enum class Kind { Text, Bits, Doubles, Objects, EmptyObjects, Chars };
  Kind kind = Kind::Bits;
  std::string utf8;
  std::uint64_t raw = 0;
  Matrix doubles;
  std::vector<Object> elements;
  std::string className;
};

/// One output as the signature declares it.
struct Output {
  std::string type;
  std::string text;
  Matrix doubles;
  std::int64_t integer = 0;
  Object object;
};

/// How one call ended.
struct CallResult {
  bool raised = false;
  /// Whether what was raised is an Ostrel::HostError.
  bool hostError = false;
  std::string error;
  int produced = 0;
  /// The declared outputs that were counted as produced (for a constructor, always the first).
  std::vector<Output> outputs;
  /// Every output cell's bits after the call, unwritten ones keep the preset pattern.
  std::vector<std::uint64_t> cells;
};

/// One method as the host sees it.
struct MethodListing {
  std::string name;
  bool isStatic = false;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

/// One class as the host sees it.
struct ClassListing {
  std::string name;
  std::string shortName;
  std::string description;
  std::string detailedDescription;
  std::vector<std::string> superclasses;
  std::vector<MethodListing> methods;
  Ostrel::COSClassInfo* info = nullptr;
};

/// Host steps a test can make fail.
enum class Fault { Array, Object, InstanceData, AddClass, AddMethod, InfoAllocation, Signature };

/// Live things of the host.
struct LiveCounts {
  long infos = 0;
  long signatures = 0;
  long objects = 0;
  long arrays = 0;
  long packages = 0;
  long classes = 0;
};

/// Bits of an output cell that the called method never wrote.
constexpr std::uint64_t unwrittenCell = 0x5A5A5A5A5A5A5A5AULL;

class Host {
 public:
  /// Starts from an empty host with an empty journal.
  Host();
  /// Tears down: objects, then infos, then packages.
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  /// Runs a library's entry point, as the builtin registry does.
  void runEntryPoint(void (*entry)());
  /// Asks every package for its classes and every new class to define itself.
  void definePackages();
  /// The defined classes in the order they were added.
  std::vector<ClassListing> classes() const;
  /// The package infos added so far, in order.
  std::vector<Ostrel::COSPackageInfo*> packages() const;

  /// Calls the method by full class name, method name and overload number;
  /// methods of superclasses are found too. A constructor (a method named
  /// after its class) gets a new object in output cell 0.
  CallResult call(const std::string& className, const std::string& method, int overload,
                  const std::vector<Value>& inputs);
  /// Shorthand for overload 0 whose first output must be an object.
  Object make(const std::string& className, const std::vector<Value>& inputs, int overload = 0);
  /// The count the next calls find behind `produced` before the method runs.
  void presetProduced(int value) { presetProduced_ = value; }

  /// Makes the n-th next step of the kind fail (1: the very next); 0 disarms.
  void failAt(Fault fault, int n);
  /// Disarms every fault.
  void clearFaults();

  /// Definitions, objects made and freed, in order.
  const std::vector<std::string>& journal() const;
  LiveCounts live() const;
  /// Teardown now; the destructor then has nothing left to do.
  void teardown();

 private:
  int presetProduced_ = -7;
  bool tornDown_ = false;
};

}  // namespace calvora_testing
