#pragma once
// Object names as the game shows and looks them up.
#include "platform/core/object.h"

namespace hd {

/// `name` without every "(Clone)" that making an object from a template added to it.
std::string WithoutCloneSuffix(std::string name);

/// Removes every "(Clone)" that making the object from a template added to its name.
void RemoveCloneSuffix(GameObject& object);

}  // namespace hd
