#pragma once
// One invoke of a method: reads the input cells by their declared host types
// and stages the outputs, which reach the host's cells only when the whole
// method ended normally.

#include <cstddef>
#include <cstdint>
#include <string>

#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include "modelcore/varn_base.hpp"
#include "ostrel/ostrel.hpp"

namespace modelcore_hostif {

struct MethodRow;

class Call {
 public:
  Call(const MethodRow& row, const char* className, const Ostrel::COSMethodSignature& signature,
       Ostrel::Cell* outputs, const Ostrel::Cell* inputs);

  /// "tavimport.Class.method", for error texts.
  std::string where() const;
  /// Raises a host error naming the class and method.
  [[noreturn]] void fail(const std::string& problem) const;

  /// A "char vector" input (toStdString).
  std::string text(std::size_t input) const;
  /// A "double scalar" input, all 64 bits.
  double real(std::size_t input) const;
  /// An "int32 scalar" input: the low 32 bits, signed.
  std::int32_t int32(std::size_t input) const;
  /// A "uint32 scalar" input: the low 32 bits, unsigned.
  std::uint32_t uint32(std::size_t input) const;
  /// A "double vector" input: 3 values of a 3-by-1 or 1-by-3 double array (getDoubleData).
  const double* vector(std::size_t input) const;
  /// A "double matrix" input: 9 values of a 3-by-3 double array, column after column (getDoubleData).
  const double* matrix(std::size_t input) const;
  /// A text input converted by a modelcore text-to-value function.
  template <class Convert>
  auto converted(std::size_t input, Convert convert) const {
    std::string value = text(input);
    return convert(value);
  }

  /// An object input read as the element of its own class, then cast to T; may be empty.
  template <class T>
  boost::shared_ptr<T> object(std::size_t input) const {
    boost::shared_ptr<modelcore::VarnBase> base = element(input);
    boost::shared_ptr<T> cast = boost::dynamic_pointer_cast<T>(base);
    if (base && !cast) fail("input " + std::to_string(input + 1) + " holds an element of another class");
    return cast;
  }
  /// The object the method is called on; raises when it is empty.
  template <class T>
  boost::shared_ptr<T> self() const {
    boost::shared_ptr<T> own = object<T>(0);
    if (!own) fail("called on an empty object");
    return own;
  }

  void outText(const std::string& value);
  void outReal(double value);
  void outInt32(std::int32_t value);
  void outLogical(bool value);
  /// A new real 3-by-1 array of the three values.
  void outVector(const double* values);
  /// A new real 3-by-3 array of the nine values, column after column.
  void outMatrix(const double* values);
  /// A new 1-by-1 array holding a new object of the declared output class (wrapObject).
  void outObject(const boost::shared_ptr<modelcore::VarnBase>& element);
  /// Stores the constructed element on the object the host made for the constructor (attachPayload).
  void attach(const boost::shared_ptr<modelcore::VarnBase>& element);

  /// Writes the staged outputs to the host's cells and the count through produced.
  void commit(int* produced, int count);

 private:
  boost::shared_ptr<modelcore::VarnBase> element(std::size_t input) const;
  const double* doubles(std::size_t input, std::size_t m, std::size_t n) const;
  void stage(Ostrel::Cell cell);

  const MethodRow& row_;
  const char* className_;
  const Ostrel::COSMethodSignature& signature_;
  Ostrel::Cell* outputs_;
  const Ostrel::Cell* inputs_;
  Ostrel::Cell staged_[2] = {0, 0};
  std::size_t stagedCount_ = 0;
};

}  // namespace modelcore_hostif
