/*
 * Converts a point's direction into a rotation about the vertical axis, and marks room containers
 * complete as they enter the published list.
 */
#include "shelter/layout_records.h"

#include "platform/core/log.h"

namespace hd::shelter {

const Point Point::zero{0, 0, Direction::none};

float Point::Yaw() const {
    switch (direction) {
        case Direction::Up:
            return 180;
        case Direction::Down:
            return 0;
        case Direction::Left:
            return 270;
        case Direction::Right:
            return 90;
        case Direction::none:
            break;
    }
    log::Error("Point ({}, {}) has no direction to turn to", x, y);
    return 0;
}

Quat Point::GetQuaternion() const {
    return math::EulerDegrees({0, Yaw(), 0});
}

RoomContainerList::RoomContainerList(std::vector<RoomContainer> containers)
    : roomContainers(std::move(containers)) {
    // The containers were received by value, so a caller that passed a copy keeps its own flags
    // unchanged.
    for (auto& c : roomContainers) c.completly = true;
}

}  // namespace hd::shelter
