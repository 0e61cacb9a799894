#pragma once
// Object names as the game shows and looks them up.
#include "platform/core/object.h"

namespace hd {

/// Removes every "(Clone)" that making the object from a template added to its name.
void RemoveCloneSuffix(GameObject& object);

}  // namespace hd
