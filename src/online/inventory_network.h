#pragma once
// A container's remote-call receivers in a room. Only the master's calls count, and every
// item in them is read through the catalogue check before the container sees it.
#include "core/fast_item.h"
#include "persistence/record.h"
#include "platform/core/object.h"
#include "platform/net/net.h"

#include <vector>

namespace hd {

class ObjectInventory;

class InventoryNetwork : public Component {
public:
    /// A container's item list as one record.
    struct ListItmes {
        std::vector<FastItem> items;
        HD_RECORD(ListItmes, items)
    };

    bool NetworkObject = true;  ///< the container is shared by the room
    uint8_t typeNetwork = 0;    ///< 0 where this peer decides (offline or the master), 1 elsewhere
    ObjectInventory* inventory = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The sending side keeps containers apart on purpose: each peer loots its own copy.
    void SetBusy(bool) {}
    void AddItem(const FastItem&, bool) {}
    void RemoveItem(const FastItem&) {}

    /// A busy container is not offered for use. False without a container.
    bool _SetBusy(bool value);
    /// Adds the item in `bytes`; false (logged) for bytes that are no valid catalogue record.
    bool _AddItem(const net::Bytes& bytes, bool combine);
    /// Removes the item in `bytes`; false (logged) when unreadable or not in the container.
    bool _RemoveItem(const net::Bytes& bytes);

private:
    ObjectInventory* Container();
    void RefreshType();
    void RegisterCalls(net::NetworkView& view);

    net::NetworkView* view_ = nullptr;
};

}  // namespace hd
