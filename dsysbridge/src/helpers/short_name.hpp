#pragma once

#include <sldworks.h>

#include <string>

/// The text after the last '/'; the whole text when it has none.
std::string AfterLastSlash(const std::string& fullName);
/// The component's full name, narrowed, after its last '/'.
std::string ShortNameOf(IComponent2* component);
