#pragma once
// One invoke of a method: reads the input cells by their declared host types
// and stages the outputs, which reach the host's cells only when the whole
// method ended normally. The conversions name the cell they read or write by
// its position among the method's inputs or outputs.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "modelcore/tavit_types.hpp"
#include "modelcore/varn_base.hpp"
#include "ostrel/ostrel.hpp"

namespace modelcore_hostif {

struct MethodRow;

/// A payload holder on its way to the host: one shared owner of the element.
template <class T>
using PayloadHolder = std::unique_ptr<boost::shared_ptr<T>>;

/// A new element of type T in a new payload holder.
template <class T, class... Args>
PayloadHolder<T> newPayload(Args&&... args) {
  return std::make_unique<boost::shared_ptr<T>>(boost::make_shared<T>(std::forward<Args>(args)...));
}

class Call {
 public:
  Call(const MethodRow& row, const char* className, const Ostrel::COSMethodSignature& signature,
       Ostrel::Cell* outputs, const Ostrel::Cell* inputs);

  /// "tavimport.Class.method", for error texts.
  std::string where() const;
  /// Raises a host error naming the class and method.
  [[noreturn]] void fail(const std::string& problem) const;

  /// A "char vector" input in the local encoding.
  std::string toStdString(std::size_t input) const;
  /// A "double scalar" input, all 64 bits.
  double real(std::size_t input) const;
  /// An "int32 scalar" input: the low 32 bits, signed.
  std::int32_t int32(std::size_t input) const;
  /// A "uint32 scalar" input: the low 32 bits, unsigned.
  std::uint32_t uint32(std::size_t input) const;
  /// Points data at the values of a real m-by-n or n-by-m double input, column after column;
  /// any other input raises and leaves data as it was.
  void getDoubleData(std::size_t input, const double*& data, std::size_t m, std::size_t n) const;
  /// A "char vector" input given to a modelcore text-to-value function, which takes its text by reference.
  template <class Convert>
  auto converted(std::size_t input, Convert convert) const {
    std::string value = toStdString(input);
    return convert(value);
  }

  /// An object input read as the element of its own class, then cast to T; may be empty.
  template <class T>
  boost::shared_ptr<T> getObject(std::size_t input) const {
    boost::shared_ptr<modelcore::VarnBase> base = element(input);
    boost::shared_ptr<T> cast = boost::dynamic_pointer_cast<T>(base);
    if (base && !cast) fail("input " + std::to_string(input + 1) + " holds an element of another class");
    return cast;
  }
  /// The object the method is called on; raises when it is empty.
  template <class T>
  boost::shared_ptr<T> self() const {
    boost::shared_ptr<T> own = getObject<T>(0);
    if (!own) fail("called on an empty object");
    return own;
  }

  /// The declared class of an output, as the signature holds it (interned).
  const char* getOutputType(std::size_t output) const;

  /// A new host char array of the text up to its first NUL.
  void toCharArray(const std::string& value, std::size_t output);
  void outReal(double value, std::size_t output);
  void outInt32(std::int32_t value, std::size_t output);
  void outLogical(bool value, std::size_t output);
  /// A new real m-by-n array of m times n values, column after column; all zero without values.
  void toDoubleArray(const double* values, std::size_t output, std::size_t m, std::size_t n);
  /// A new 1-by-1 array holding a new object of the class, sharing the element (also an empty one).
  void wrapObject(const boost::shared_ptr<modelcore::VarnBase>& element, std::size_t output, const char* className);
  /// Hands the holder to the object the host made for the constructor, under that object's class.
  template <class T>
  void attachPayload(PayloadHolder<T> holder) {
    attachHolder(holder.get(), typeid(T));
    holder.release();
  }

  // The texts of modelcore's enumerations as new host char arrays.
  void fromAngleUnitToArray(TavitAngleUnit value, std::size_t output);
  void fromErrorToArray(TavitError value, std::size_t output);
  void fromInertiaUnitToArray(TavitInertiaUnit value, std::size_t output);
  void fromJointTypeToArray(TavitJointType value, std::size_t output);
  void fromLengthUnitToArray(TavitLengthUnit value, std::size_t output);
  void fromMassUnitToArray(TavitMassUnit value, std::size_t output);
  void fromPrimTypeToArray(TavitPrimType value, std::size_t output);
  void fromRotTypeToArray(TavitRotType value, std::size_t output);
  void fromSAreaUnitToArray(TavitSAreaUnit value, std::size_t output);
  void fromVolUnitToArray(TavitVolUnit value, std::size_t output);

  /// Writes the staged outputs to the host's cells and the count through produced.
  void commit(int* produced, int count);

 private:
  static constexpr std::size_t maxOutputs = 2;

  boost::shared_ptr<modelcore::VarnBase> element(std::size_t input) const;
  /// Stores the holder, of element type `type`, on the object in the first output cell.
  void attachHolder(void* holder, const std::type_info& type);
  void stage(Ostrel::Cell cell, std::size_t output);

  const MethodRow& row_;
  const char* className_;
  const Ostrel::COSMethodSignature& signature_;
  Ostrel::Cell* outputs_;
  const Ostrel::Cell* inputs_;
  Ostrel::Cell staged_[maxOutputs] = {0, 0};
  bool written_[maxOutputs] = {false, false};
};

}  // namespace modelcore_hostif
