#pragma once
// libqx, Calvora's array library: two-dimensional arrays of characters,
// doubles or class objects, stored column after column.

#include <cstddef>

#include "calvora/api.hpp"

/// What an array holds.
enum qxClassID { qxUNKNOWN_CLASS = 0, qxCHAR_CLASS, qxDOUBLE_CLASS, qxOBJECT_CLASS };

/// Whether a numeric array has an imaginary part.
enum qxComplexity { qxREAL = 0, qxCOMPLEX };

/// One host array; the host owns every array and frees it when done.
typedef struct qxArray_tag qxArray;

/// The class of the array's elements. Raises Ostrel::HostError for null.
CALVORA_API qxClassID qxGetClassID(const qxArray* array);
/// The first dimension (rows). Raises Ostrel::HostError for null.
CALVORA_API std::size_t qxGetM(const qxArray* array);
/// The second dimension (columns). Raises Ostrel::HostError for null.
CALVORA_API std::size_t qxGetN(const qxArray* array);
/// The element storage, column after column: double*, char16_t* or object slots.
CALVORA_API void* qxGetData(const qxArray* array);
/// A new 1-by-n char array holding the UTF-8 text up to its first NUL.
CALVORA_API qxArray* qxCreateString(const char* text);
/// A new m-by-n double array of zeros; only real arrays exist here.
CALVORA_API qxArray* qxCreateDoubleMatrix(std::size_t m, std::size_t n, qxComplexity complexity);
