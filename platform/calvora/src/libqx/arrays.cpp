/*
 * Creates host arrays and answers the qx queries on them. newArray sizes the storage for the
 * array's class and registers it in hostState().arrays under the next sequence number.
 * destroyArray unregisters and frees it. Every accessor and text conversion first passes the
 * pointer through checkedArray, so a null array raises a HostError naming the operation. Char
 * arrays hold UTF-16, converted from UTF-8 on the way in and back on the way out.
 */
#include <cstring>

#include "host_state.hpp"
#include "tavf/tavf.hpp"
#include "text/utf.hpp"

namespace calvora_standin {

// The fault check comes before any allocation. Only the storage matching the class is sized: a 2×3
// double array gets six zeros, and other classes get none. If sizing or registering throws, the
// catch deletes the array, so nothing leaks and nothing stays registered.
qxArray* newArray(qxClassID classID, std::size_t m, std::size_t n) {
  checkFault(Fault::Array);
  auto* array = new qxArray_tag();
  array->classID = classID;
  array->m = m;
  array->n = n;
  try {
    if (classID == qxDOUBLE_CLASS) array->doubles.assign(m * n, 0.0);
    if (classID == qxCHAR_CLASS) array->chars.assign(m * n, u'\0');
    if (classID == qxOBJECT_CLASS) array->objects.resize(m * n);
    auto& state = hostState();
    state.arrays.emplace(array, state.nextArraySequence++);
  } catch (...) {
    delete array;
    throw;
  }
  return array;
}

// Deleting the array destroys its object references, which can free those objects' instance data.
void destroyArray(qxArray* array) {
  if (array == nullptr) return;
  hostState().arrays.erase(array);
  delete array;
}

// Only null is rejected; the pointer is not looked up among the registered arrays.
const qxArray& checkedArray(const qxArray* array, const char* operation) {
  if (array == nullptr) throw Ostrel::HostError(std::string(operation) + ": null array");
  return *array;
}

}  // namespace calvora_standin

using calvora_standin::checkedArray;

qxClassID qxGetClassID(const qxArray* array) { return checkedArray(array, "qxGetClassID").classID; }

std::size_t qxGetM(const qxArray* array) { return checkedArray(array, "qxGetM").m; }

std::size_t qxGetN(const qxArray* array) { return checkedArray(array, "qxGetN").n; }

void* qxGetData(const qxArray* array) {
  auto& checked = const_cast<qxArray&>(checkedArray(array, "qxGetData"));
  switch (checked.classID) {
    case qxDOUBLE_CLASS: return checked.doubles.data();
    // For an empty string this still points at the string's terminator.
    case qxCHAR_CLASS: return &checked.chars[0];
    case qxOBJECT_CLASS: return checked.objects.data();
    default: return nullptr;
  }
}

// The shape counts UTF-16 units, not bytes. "né" is 3 UTF-8 bytes but becomes a 1×2 array. The
// zero fill from newArray is then replaced by text of the same length.
qxArray* qxCreateString(const char* text) {
  if (text == nullptr) throw Ostrel::HostError("qxCreateString: null text");
  std::u16string wide = calvora_standin::utf8ToUtf16(text, std::strlen(text));
  qxArray* array = calvora_standin::newArray(qxCHAR_CLASS, 1, wide.size());
  array->chars = std::move(wide);
  return array;
}

qxArray* qxCreateDoubleMatrix(std::size_t m, std::size_t n, qxComplexity complexity) {
  if (complexity != qxREAL) throw Ostrel::HostError("qxCreateDoubleMatrix: complex arrays are not supported");
  return calvora_standin::newArray(qxDOUBLE_CLASS, m, n);
}

namespace tavf {

std::u16string to_ustring(const qxArray* chars) {
  const qxArray& array = checkedArray(chars, "to_ustring");
  if (array.classID != qxCHAR_CLASS) throw Ostrel::HostError("to_ustring: not a char array");
  return array.chars;
}

std::string ustring_to_local_encoded_string(const std::u16string& text) {
  return calvora_standin::utf16ToUtf8(text);
}

}  // namespace tavf
