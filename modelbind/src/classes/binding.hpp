#pragma once
// What every class binding uses: the method rows, the cell conversions and
// the modelcore model with its text tables.

#include <string>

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

/// The placing constructor of a reference class (BodyRef, SubsystemRef): a name, the shared target, its rotation
/// read column after column and its translation; the scale is always 1.
template <class Reference, class Target>
void constructPlacedReference(Call& call) {
  const std::string name = call.toStdString(0);
  auto target = call.getObject<Target>(1);
  const double* rotation = nullptr;
  call.getDoubleData(2, rotation, 3, 3);
  const double* translation = nullptr;
  call.getDoubleData(3, translation, 3, 1);
  call.attachPayload(newPayload<Reference>(name, target, rotation, translation, 1.0));
}

/// The constructor of a reference class with the identity placement: a name and the shared target.
template <class Reference, class Target>
void constructReference(Call& call) {
  const std::string name = call.toStdString(0);
  call.attachPayload(newPayload<Reference>(name, call.getObject<Target>(1)));
}

}  // namespace modelcore_hostif
