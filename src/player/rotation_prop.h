#pragma once
// A prop that spins: its object turns by `vector` × `speed` degrees a second (a fan, a pickup
// on show), the same at any frame rate. With `key` set it spins only while that named control
// is held.
#include "platform/core/object.h"

#include <string>

namespace hd {

class Rotation : public Component {
public:
    float speed = 1;
    Vec3 vector{0, 1, 0};
    std::string key;

    void Update() override;
};

}  // namespace hd
