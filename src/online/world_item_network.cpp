#include "online/world_item_network.h"

#include "core/core.h"
#include "items/catalogue.h"
#include "items/record_check.h"
#include "items/world_item.h"
#include "online/rigidbody_network.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"

namespace hd {
namespace {

constexpr std::string_view kFolder = "Items/";
/// The resource of a kind without a template of its own.
constexpr std::string_view kGenericPickUp = "Items/PickUp";

std::string ResourceOf(const FastItem& item) {
    const Item* kind = Catalogue().GetItem(item);
    return kind && kind->Piece.starts_with(kFolder) ? kind->Piece : std::string(kGenericPickUp);
}

/// The kind a resource stands for, with no count or identity: enough to look right until the
/// owner's item arrives.
FastItem KindOfResource(std::string_view name) {
    const InventoryScript& catalogue = Catalogue();
    const std::string piece = std::string(kFolder) + std::string(name);
    for (size_t i = 0; i < catalogue.allItems.size(); ++i)
        if (catalogue.allItems[i] && catalogue.allItems[i]->Piece == piece) {
            FastItem kind;
            kind.index = int(i);
            kind.type = int(catalogue.allItems[i]->GetTypeItem());
            return kind;
        }
    return FastItem::none;
}

net::NetworkView* RoomView(net::NetworkView* view) {
    net::NetworkService* service = view ? view->service() : nullptr;
    return service && !service->offlineMode() && service->inRoom() ? view : nullptr;
}

void SetFalling(GameObject& object, bool falling) {
    if (auto* body = object.GetComponent<Rigidbody>()) body->SetIsKinematic(!falling);
}

}  // namespace

void WorldItemNetwork::Awake() {
    pickUp_ = gameObject().GetComponent<ContainerItem>();
    view_ = gameObject().GetComponent<net::NetworkView>();
    if (!view_ || !pickUp_) return;
    net::NetworkView& view = *view_;
    // The item a copy shows comes from the peer that dropped it, and nobody else.
    view.RegisterRpc("_DropItem", [this](const net::NetArgs& args, const net::MessageInfo& info) {
        const Bytes* bytes = net::ArgAt<Bytes>(args, 0);
        if (bytes && view_ && info.senderActor == view_->ownerActor()) _DropItem(*bytes);
    });
    // Anyone who picks the item up asks its owner to remove it.
    view.RegisterRpc("_DestroyMaster", [this](const net::NetArgs&, const net::MessageInfo&) { _DestroyMaster(); });
    pickUp_->destroyThroughRoom = [this] {
        pickUp_->visible = false;  // gone here at once; the owner removes it everywhere
        net::NetworkView* view = RoomView(view_);
        if (!view) return engine().Destroy(gameObject());
        if (view->isMine()) return _DestroyMaster();
        view->service()->RpcTo(*view, "_DestroyMaster", view->ownerActor());
    };
}

void WorldItemNetwork::DropItem(const FastItem& item) {
    if (!pickUp_) return;
    pickUp_->DropItem(item);
    SetFalling(gameObject(), true);
    // Buffered, so a peer that joins later sees what the pick-up holds; the server drops the
    // call with the object when it is picked up.
    if (net::NetworkView* view = RoomView(view_))
        view->service()->Rpc(*view, "_DropItem", net::RpcTarget::Others, {Core::ToByteArray(&item)}, true);
}

bool WorldItemNetwork::_DropItem(const net::Bytes& bytes) {
    if (!pickUp_) return false;
    auto item = ReadPeerItem(bytes, Catalogue());
    if (!item) {
        log::Error("{}: _DropItem ignored: {}", gameObject().name(), item.error());
        return false;
    }
    pickUp_->DropItem(*item);
    SetFalling(gameObject(), true);
    return true;
}

void WorldItemNetwork::_DestroyMaster() {
    net::NetworkView* view = RoomView(view_);
    if (!view) return engine().Destroy(gameObject());
    if (view->isMine()) view->service()->Destroy(*view);
}

GameObject* MakeNetworkWorldItem(Engine& engine, std::string_view name, const net::SpawnInfo& spawn) {
    GameObject& object = CreateWorldItem(engine, KindOfResource(name), spawn.position, spawn.rotation);
    object.GetComponent<ContainerItem>()->visible = false;  // until its item is known
    SetFalling(object, false);
    // The view first: the components below register their calls and stream on it when added.
    object.AddComponent<net::NetworkView>();
    object.AddComponent<RigidbodyNetwork>().movePhysics = MovePhysics::Lerp;
    object.AddComponent<WorldItemNetwork>();
    return &object;
}

GameObject& SpawnWorldItem(Engine& engine, const FastItem& item, Vec3 position, Quat rotation) {
    net::NetworkService* service = engine.FindSystem<net::NetworkService>();
    if (service && !service->offlineMode() && service->inRoom()) {
        if (GameObject* shared = service->Instantiate(ResourceOf(item), position, rotation)) {
            if (auto* network = shared->GetComponent<WorldItemNetwork>()) {
                network->DropItem(item);
                return *shared;
            }
            log::Error("The pick-up '{}' was made without its network side", shared->name());
        }
    }
    return CreateWorldItem(engine, item, position, rotation);
}

}  // namespace hd
