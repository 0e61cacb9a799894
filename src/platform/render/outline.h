#pragma once
// Highlight outline: draws a coloured rim around the meshes of its object and children
// (containers and items in reach, the chosen target).
#include "platform/core/object.h"

namespace hd {

class Outline : public Component {
public:
    Color color{1, 0.78f, 0.2f, 1};
    float width = 0.06f;  ///< world units the rim stands out from the surface
};

}  // namespace hd
