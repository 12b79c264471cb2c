#pragma once
// One row per host method, walked by defineClass to make the method infos;
// each row's method info is its own class, made by RowMethodInfo.

#include <array>
#include <cstddef>
#include <utility>

#include "framework/call.hpp"
#include "framework/host_types.hpp"
#include "modelbind/tavim.hpp"

namespace modelcore_hostif {

enum class MethodKind { Constructor, Instance, Static };

struct MethodRow {
  /// The host method name; a constructor's is its class's short name.
  const char* name;
  /// 0 for the first definition of the name, 1 for the second.
  int overload;
  MethodKind kind;
  /// Declared input types, then output types; unused places are null.
  std::array<const char*, 10> inputs;
  std::array<const char*, 2> outputs;
  /// What the method stores through `produced` when it ends normally.
  int produced;
  void (*invoke)(Call& call);
};

/// Appends the row's input and then output types to the signature.
void declareSignature(Ostrel::COSMethodSignature& signature, const MethodRow& row);
/// Runs the row's invoke on the cells and, when it ends normally, writes its outputs and count.
void runMethod(const MethodRow& row, const char* className, const Ostrel::COSMethodSignature& signature,
               int* produced, Ostrel::Cell* outputs, const Ostrel::Cell* inputs);

/// The method info of row Index of Binding::methods.
template <class Binding, std::size_t Index>
class RowMethodInfo final : public TavimCMI {
 public:
  explicit RowMethodInfo(Ostrel::COSClassDefiner* classDefiner) : TavimCMI(classDefiner) {
    declareSignature(*signature, row());
  }
  const char* getName() const override { return row().name; }
  void invoke(int, int* produced, Ostrel::Cell* outputs, int, const Ostrel::Cell* inputs) override {
    runMethod(row(), Binding::name, *signature, produced, outputs, inputs);
  }
  bool isStatic() const override { return row().kind == MethodKind::Static || TavimCMI::isStatic(); }

 private:
  static constexpr const MethodRow& row() { return Binding::methods[Index]; }
};

/// Whether the row carries the method name whose first letter is upper case in `capitalised`.
constexpr bool rowIsNamed(const MethodRow& row, const char* capitalised, int overload) {
  const char* name = row.name;
  if (row.overload != overload || *name == '\0') return false;
  char first = *name;
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
  if (first != *capitalised) return false;
  for (++name, ++capitalised; *name != '\0' || *capitalised != '\0'; ++name, ++capitalised)
    if (*name != *capitalised) return false;
  return true;
}

/// Names row Index of a class's table as the class Class<Method>CMI<Overload>, checked against the row.
#define TAVIM_METHOD_INFO(Class, Method, Overload, Index)                                 \
  using Class##Method##CMI##Overload = RowMethodInfo<Class##Binding, Index>;              \
  static_assert(rowIsNamed(Class##Binding::methods[Index], #Method, Overload),            \
                #Class "::" #Method " is not row " #Index)

/// The class info of a binding: its names, its superclass and its method rows.
template <class Binding>
class BoundClassInfo final : public TavimCCI {
 public:
  const char* getName() const override { return Binding::shortName; }
  const char* getDescription() const override { return Binding::description; }
  const char* getDetailedDescription() const override { return Binding::description; }
  void defineClass(Ostrel::COSClassDefiner* definer) override {
    if (Binding::hasSuperclass)
      definer->addSuperclass(Ostrel::internal::makeInterned(host_type::VarnBase), true, 0, true);
    addMethods(definer, std::make_index_sequence<std::size(Binding::methods)>());
  }
  void freeInstanceData(Ostrel::COSInterface*, void* payload) override {
    delete static_cast<boost::shared_ptr<typename Binding::Element>*>(payload);
  }

 private:
  template <std::size_t... Index>
  static void addMethods(Ostrel::COSClassDefiner* definer, std::index_sequence<Index...>) {
    (addMethod(definer, new RowMethodInfo<Binding, Index>(definer)), ...);
  }
  static void addMethod(Ostrel::COSClassDefiner* definer, TavimCMI* info) { definer->addMethod(info); }
};

}  // namespace modelcore_hostif
