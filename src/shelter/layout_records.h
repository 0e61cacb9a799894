#pragma once
// Plain records of a shelter floor's layout: grid points, directions, corridor rectangles and
// the published room records that peers exchange (field order is the published order).
#include "platform/core/math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hd::shelter {

enum class Direction : int { Up = 0, Down = 1, Left = 2, Right = 3, none = -1 };

enum class CellType : int { None = 0, Start = 1, Finish = 2, Boss = 3 };

/// A grid position (tile or cell units) with an orientation; equality ignores the orientation.
struct Point {
    int x = 0;
    int y = 0;
    Direction direction = Direction::none;

    constexpr Point() = default;
    constexpr Point(int px, int py, Direction d = Direction::none) : x(px), y(py), direction(d) {}
    /// Truncates toward zero.
    Point(float px, float py) : x(int(px)), y(int(py)) {}
    /// Takes x and z, truncated.
    explicit Point(Vec3 v) : x(int(v.x)), y(int(v.z)) {}

    static const Point zero;

    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    Vec3 ToVector3() const { return {float(x), 0.0f, float(y)}; }
    /// Yaw in degrees chosen by `direction`: Up 180, Down 0, Left 270, Right 90; none logs and gives 0.
    float Yaw() const;
    Quat GetQuaternion() const;
};

struct PointHash {
    size_t operator()(const Point& p) const { return size_t(unsigned(p.x ^ p.y)); }
};

/// A rectangle of tiles; despite the names `right` is the width and `bottom` the height.
struct Rectangle {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    Direction direction = Direction::none;

    bool TrueRectangle() const { return right > 0 && bottom > 0; }
    /// Centre in tile units, (x, 0, z).
    Vec3 GetCenter() const { return {(right - 1) * 0.5f + left, 0.0f, (bottom - 1) * 0.5f + top}; }
    bool Contains(int i, int j) const {
        return i >= left && i < left + right && j >= top && j < top + bottom;
    }
    bool operator==(const Rectangle&) const = default;
};

/// Three whole numbers: positions in whole units, rotations in whole Euler degrees.
struct BrimVector {
    int x = 0;
    int y = 0;
    int z = 0;
    static BrimVector Truncate(Vec3 v) { return {int(v.x), int(v.y), int(v.z)}; }
    Vec3 ToVector3() const { return {float(x), float(y), float(z)}; }
    bool operator==(const BrimVector&) const = default;
};

/// An object placed in a room, enough for another peer to recreate it exactly.
struct ProceduralObject {
    uint8_t index = 0;   ///< catalogue entry
    uint8_t verius = 0;  ///< variant within the entry
    BrimVector position;
    BrimVector rotation;
    bool operator==(const ProceduralObject&) const = default;
};

/// The published record of one room.
struct RoomContainer {
    uint8_t width = 0;
    uint8_t height = 0;
    Point position;           ///< lower-left tile
    uint8_t indexConfig = 0;  ///< 0 start, 1 boss, 2 exit, 3 + n ordinary entry n
    bool completly = false;
    std::vector<Rectangle> halls;
    std::vector<ProceduralObject> roomObjects;
};

/// The whole published floor, rooms in layout order.
struct RoomContainerList {
    std::vector<RoomContainer> roomContainers;

    RoomContainerList() = default;
    /// Marks every container `completly` and copies them.
    explicit RoomContainerList(std::vector<RoomContainer> containers);
};

/// Room config index of the special rooms.
inline constexpr uint8_t kStartConfig = 0;
inline constexpr uint8_t kBossConfig = 1;
inline constexpr uint8_t kExitConfig = 2;
inline constexpr uint8_t kFirstOrdinaryConfig = 3;

}  // namespace hd::shelter
