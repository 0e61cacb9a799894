#pragma once
// Creating a piece in the world, and the small components pieces carry for other systems:
// loot containers name their loot table; lights mark where a light source belongs.
#include "platform/core/engine.h"
#include "shelter/shelter_content.h"

#include <string>

namespace hd {
class Registry;
}

namespace hd::shelter {

/// A loot container placed by a room; the item system fills it from `lootTable`.
class ShelterContainer : public Component {
public:
    std::string lootTable;
    static void Register(Registry& registry);
};

/// A trader's stall, a TV or a workbench placed by a room; the game makes it usable: the
/// trader's stock or the TV's advert gift is drawn from `lootTable`, a workbench opens crafting.
class ShelterOffer : public Component {
public:
    enum class Kind { Trader, TV, Workbench };
    Kind kind = Kind::Trader;
    std::string lootTable;
};

/// Marks a lamp whose light the renderer adds.
class ShelterLight : public Component {
public:
    static void Register(Registry& registry);
};

/// Registers the shelter's component types that templates and animation events name.
void RegisterShelterTypes(Registry& registry);

/// A new object showing `piece` at a world pose, on the piece's layer.
GameObject& CreatePieceObject(Engine& engine, const Piece& piece, Vec3 position, Quat rotation);

}  // namespace hd::shelter
