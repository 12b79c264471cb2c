/*
 * Gives a component's name with everything up to and including its last slash dropped; a name
 * without a slash comes back whole.
 */
#include "short_name.hpp"

#include "dsysbridge/host_access.hpp"
#include "dsysbridge/resources.hpp"

std::string AfterLastSlash(const std::string& fullName) {
  const std::size_t slash = fullName.rfind('/');
  return slash == std::string::npos ? fullName : fullName.substr(slash + 1);
}

std::string ShortNameOf(IComponent2* component) {
  HostString name;
  component->get_Name2(name.Out());
  return AfterLastSlash(BstrToString(name.Get()));
}
