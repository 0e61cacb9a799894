/*
 * Applies the master's container calls to the ObjectInventory on the same object. RegisterCalls
 * binds three remote calls to the view; each checks its arguments and then its sender before the
 * matching underscore method runs. Those methods look the container up on demand and pass item
 * bytes through ReadPeerItem. Apart from the calls, the component refreshes `typeNetwork` every
 * frame, because the master can change during play.
 */
#include "online/inventory_network.h"

#include "items/container.h"
#include "items/record_check.h"
#include "platform/core/log.h"

namespace hd {

void InventoryNetwork::Awake() {
    // Registered at once when the view is there: a call may arrive in the frame that made us.
    if ((view_ = gameObject().GetComponent<net::NetworkView>())) RegisterCalls(*view_);
}

void InventoryNetwork::Start() {
    // Only when Awake found no view, so the calls are not registered twice.
    if (!view_ && (view_ = gameObject().GetComponent<net::NetworkView>())) RegisterCalls(*view_);
    RefreshType();
}

void InventoryNetwork::Update() { RefreshType(); }

void InventoryNetwork::RefreshType() {
    const net::NetworkService* service = view_ ? view_->service() : nullptr;
    if (!NetworkObject || !service || service->offlineMode() || !service->inRoom()) return;
    typeNetwork = service->isMasterClient() ? 0 : 1;
}

ObjectInventory* InventoryNetwork::Container() {
    // The container may be added after this component (shelter pieces get theirs when filled).
    if (!inventory) inventory = gameObject().GetComponent<ObjectInventory>();
    return inventory;
}

bool InventoryNetwork::_SetBusy(bool value) {
    // Container() fills `inventory`, so the member may be used directly after this test, here and
    // in the two methods below.
    if (!Container()) return false;
    inventory->visible = !value;
    return true;
}

bool InventoryNetwork::_AddItem(const net::Bytes& bytes, bool combine) {
    if (!Container()) return false;
    // No expected type is given and `allowEmpty` stays false: any valid kind passes, but an empty
    // item is refused.
    auto item = ReadPeerItem(bytes, Catalogue());
    if (!item) {
        log::Error("{}: _AddItem ignored: {}", gameObject().name(), item.error());
        return false;
    }
    return inventory->AddItem(*item, combine);
}

bool InventoryNetwork::_RemoveItem(const net::Bytes& bytes) {
    if (!Container()) return false;
    auto item = ReadPeerItem(bytes, Catalogue());
    if (!item) {
        log::Error("{}: _RemoveItem ignored: {}", gameObject().name(), item.error());
        return false;
    }
    return inventory->DeleteItem(*item);
}

void InventoryNetwork::RegisterCalls(net::NetworkView& view) {
    // The master decides for containers; a call from any other peer is dropped.
    const auto fromMaster = [this](const net::MessageInfo& info) {
        // A container that is not shared ignores remote calls silently; a wrong sender is logged.
        if (!NetworkObject) return false;
        const net::NetworkService* service = view_ ? view_->service() : nullptr;
        // The master is looked up for each call, so after a change of master the new one is
        // obeyed. With no service the sender cannot be checked and the call is refused.
        if (service && info.senderActor == service->masterActor()) return true;
        log::Error("{}: a container call from player {}, not the master, was ignored", gameObject().name(),
                   info.senderActor);
        return false;
    };
    view.RegisterRpc("_SetBusy", [this, fromMaster](const net::NetArgs& a, const net::MessageInfo& info) {
        // Arguments are tested first: a call with a missing or mistyped value is dropped without
        // reaching the sender check or its log line.
        if (const bool* value = net::ArgAt<bool>(a, 0); value && fromMaster(info)) _SetBusy(*value);
    });
    view.RegisterRpc("_AddItem", [this, fromMaster](const net::NetArgs& a, const net::MessageInfo& info) {
        const Bytes* bytes = net::ArgAt<Bytes>(a, 0);
        const bool* combine = net::ArgAt<bool>(a, 1);
        if (bytes && combine && fromMaster(info)) _AddItem(*bytes, *combine);
    });
    view.RegisterRpc("_RemoveItem", [this, fromMaster](const net::NetArgs& a, const net::MessageInfo& info) {
        if (const Bytes* bytes = net::ArgAt<Bytes>(a, 0); bytes && fromMaster(info)) _RemoveItem(*bytes);
    });
}

}  // namespace hd
