#pragma once
// Items lying in the world, shared by a room: the dropping peer creates the pick-up on every
// peer ("Items/<template>"), tells the others which item it carries, streams its fall, and
// removes it for everyone when someone picks it up.
#include "core/fast_item.h"
#include "platform/core/engine.h"
#include "platform/net/net.h"

#include <string_view>

namespace hd {

class ContainerItem;

class WorldItemNetwork : public Component {
public:
    void Awake() override;

    /// The owner: keeps the item and sends it to the other peers.
    void DropItem(const FastItem& item);
    /// A copy: takes the owner's item bytes (catalogue-checked); false when they are refused.
    bool _DropItem(const net::Bytes& bytes);
    /// The owner: removes the pick-up from every peer.
    void _DestroyMaster();

private:
    net::NetworkView* view_ = nullptr;
    ContainerItem* pickUp_ = nullptr;
};

/// Puts `item` into the world: through the room when this peer is in one, so every peer has
/// the pick-up, else locally.
GameObject& SpawnWorldItem(Engine& engine, const FastItem& item, Vec3 position, Quat rotation);

/// Builds the pick-up for "Items/<name>" as another peer created it; its item arrives later.
GameObject* MakeNetworkWorldItem(Engine& engine, std::string_view name, const net::SpawnInfo& spawn);

}  // namespace hd
