#pragma once
// A polyline drawn as a flat ribbon turned toward the camera (aim lines, hooks, paths).
#include "platform/core/object.h"

#include <vector>

namespace hd {

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    bool loop = false;           ///< join the last point back to the first
    bool useWorldSpace = true;   ///< else positions are local to the transform

    /// The points in world space.
    std::vector<Vec3> WorldPositions() const;
};

}  // namespace hd
