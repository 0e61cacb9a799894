#pragma once
// A body part of a low-poly model: a box, sphere or cylinder of a given size and colour drawn
// on its object. Enemy templates are built from these.
#include "platform/core/engine.h"
#include "platform/render/primitives.h"

namespace hd {

class Registry;

class PrimitivePart : public Component {
public:
    PrimitiveType shape = PrimitiveType::Cube;
    Vec3 size{1, 1, 1};
    Color color{0.5f, 0.5f, 0.5f, 1};

    static void Register(Registry& registry);
    void Awake() override;
};

}  // namespace hd
