#pragma once
// Shelter-sized navigation input shared by the navigation benchmarks.
#include "platform/navigation/navigation.h"

namespace hd {

inline Mat4 At(Vec3 p) {
    return glm::translate(Mat4(1), p);
}

/// 5 x 5 rooms of 12 x 12 units with walls, a door gap in each wall.
inline NavGeometry TwentyFiveRooms() {
    NavGeometry g;
    constexpr float room = 12;
    for (int rz = 0; rz < 5; ++rz)
        for (int rx = 0; rx < 5; ++rx) {
            const Vec3 c{float(rx) * room, 0, float(rz) * room};
            g.AddBox(At(c + Vec3(0, -0.25f, 0)), {room, 0.5f, room});
            // Two wall halves on the -x and -z sides, leaving a 2-unit door in the middle.
            for (float side : {-1.0f, 1.0f}) {
                g.AddBox(At(c + Vec3(-room / 2, 1.5f, side * 3.5f)), {0.4f, 3, 5});
                g.AddBox(At(c + Vec3(side * 3.5f, 1.5f, -room / 2)), {5, 3, 0.4f});
            }
        }
    return g;
}

}  // namespace hd
