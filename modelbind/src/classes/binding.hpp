#pragma once
// What every class binding uses: the method rows, the cell conversions and
// the modelcore model with its text tables.

#include <string>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/call.hpp"
#include "framework/host_types.hpp"
#include "framework/method_table.hpp"
#include "modelcore/enum_strings.hpp"
#include "modelcore/varn.hpp"
#include "modelcore/xml_numbers.hpp"

namespace modelcore_hostif {

namespace t = host_type;
constexpr MethodKind constructor = MethodKind::Constructor;
constexpr MethodKind instance = MethodKind::Instance;
constexpr MethodKind statik = MethodKind::Static;

/// The list form of to_string of the values, enclosed in "[" and "]".
std::string bracketedList(const double* values, std::size_t count);

}  // namespace modelcore_hostif
