/*
 * Gives a component's short name: its full host name, narrowed, cut after the last '/'.
 */
#include "helpers/short_name.hpp"

#include "dsysbridge/host_access.hpp"
#include "dsysbridge/resources.hpp"

std::string AfterLastSlash(const std::string& fullName) {
  // For example, 'Sub-1/Bolt-2' gives 'Bolt-2'.
  const std::size_t slash = fullName.rfind('/');
  return slash == std::string::npos ? fullName : fullName.substr(slash + 1);
}

std::string ShortNameOf(IComponent2* component) {
  CComBSTR name;
  component->get_Name2(&name);
  return AfterLastSlash(BstrToString(name));
}
