/*
 * Defines a small record, a larger one nesting it, and a filled sample the persistence tests
 * share. HD_RECORD lists the fields to be stored.
 */
#pragma once
// Small records shaped like the game's saved and network records.
#include "persistence/persistence.h"

#include <string>
#include <vector>

namespace hd::testing {

enum class Kind { Defolt = 0, Weapon = 1, Clothes = 2 };

struct Piece {
    int index = -1;
    Kind type = Kind::Defolt;
    float count = 0;
    bool operator==(const Piece&) const = default;
    HD_RECORD(Piece, index, type, count)
};

// Fields deliberately out of alphabetical order: JSON keeps declaration order.
struct Snapshot {
    std::string date = "01/01/0001 00:00:00";
    int level = 1;
    SafeInt score = 0;
    SafeFloat health = 100;
    BrimVector position;
    std::vector<Piece> pieces;
    std::vector<std::vector<int>> grid;
    // A new field has to be added here as well as to HD_RECORD, or the round-trip tests won't
    // notice when it is lost.
    bool operator==(const Snapshot& o) const {
        return date == o.date && level == o.level && score == o.score && health == o.health &&
               position == o.position && pieces == o.pieces && grid == o.grid;
    }
    HD_RECORD(Snapshot, date, level, score, health, position, pieces, grid)
};

inline Snapshot SampleSnapshot() {
    Snapshot s;
    s.date = "12/23/2026 06:00:00";
    s.level = 7;
    s.score = 1234;
    s.health = 55.5f;
    // Fractions are dropped toward zero on construction, giving -1, 2, 0, so the sample still
    // equals itself after a round trip.
    s.position = BrimVector(-1.7f, 2.9f, 0.5f);
    s.pieces = {{26, Kind::Weapon, 1}, {3, Kind::Clothes, 0.25f}};
    s.grid = {{1, 2}, {}, {3}};
    return s;
}

}  // namespace hd::testing
