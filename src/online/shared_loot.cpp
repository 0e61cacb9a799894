/*
 * Settles who gets a crate's contents through one text property of the room, which the master
 * alone extends. An opening on the master is recorded at once; on another peer the contents move
 * into held_ and a claim is sent. Settle must run after the property changes, since it is what
 * hands the contents back or drops them. Apply brings a whole floor in line with the record.
 */
#include "online/shared_loot.h"

#include "core/core.h"
#include "items/container.h"
#include "online/actor_lines.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "shelter/procedural_generate.h"
#include "shelter/shelter_objects.h"

#include <fmt/format.h>

#include <cmath>

namespace hd {
namespace {

// Null covers both a missing property and one that does not hold text.
const std::string* LootedText(const net::NetworkService& service) {
    return std::get_if<std::string>(service.FindRoomProperty("Looted"));
}

}  // namespace

// For example, floor "F" at (1.5, 0, -2.25) gives "F:150,0,-225". Rounding to whole centimetres
// keeps float formatting out of the key.
std::string SharedLoot::KeyOf(const std::string& floor, Vec3 position) {
    // Every peer places a crate from the same published record, so the centimetres agree.
    return fmt::format("{}:{},{},{}", floor, std::lround(position.x * 100), std::lround(position.y * 100),
                       std::lround(position.z * 100));
}

// An empty key means the crate is not shared, and callers then leave it alone.
std::string SharedLoot::KeyOf(const ObjectInventory& crate) {
    const shelter::ProceduralGenerate* floor = Core::proceduralGenerate.get();
    if (!floor || !floor->settings || !crate.gameObject().GetComponent<shelter::ShelterContainer>()) return {};
    return KeyOf(floor->settings->name, crate.transform().position());
}

std::optional<int> SharedLoot::LooterOf(const std::string& key) const {
    const std::string* text = LootedText(service_);
    if (!text) return std::nullopt;
    for (const auto& [actor, looted] : ReadActorLines(*text))
        if (looted == key) return actor;
    return std::nullopt;
}

// Returns false with the crate untouched when nobody is recorded or the looter is this peer, so a
// player's own crate keeps its contents.
bool SharedLoot::TakenElsewhere(ObjectInventory& crate, const std::string& key) {
    const std::optional<int> looter = LooterOf(key);
    if (!looter || *looter == service_.localPlayer().actorNumber) return false;
    // Logged only while there is something to change, because Apply can reach the same crate
    // again.
    if (crate.visible || !crate.items.empty())
        log::Info("Crate {} was looted by player {}; empty here", key, *looter);
    crate.items.clear();
    crate.initGenerate = true;  // nothing is drawn into it again
    crate.visible = false;
    crate.Show(false);
    return true;
}

void SharedLoot::Opened(ObjectInventory& crate, net::NetworkView& view) {
    if (service_.offlineMode() || !service_.inRoom()) return;
    if (const std::string key = KeyOf(crate); !key.empty()) Opened(crate, key, view);
}

void SharedLoot::Opened(ObjectInventory& crate, const std::string& key, net::NetworkView& view) {
    // The order matters: TakenElsewhere first empties a crate another peer took, and a looter
    // still found after that is this peer, which needs no second claim.
    if (service_.offlineMode() || !service_.inRoom() || TakenElsewhere(crate, key) || LooterOf(key)) return;
    if (service_.isMasterClient()) {
        Claim(key, service_.localPlayer().actorNumber);
        return;
    }
    // Opened again while the master decides: it is asked once, and the contents stay aside.
    if (held_.contains(key)) return;
    // The contents must leave the crate before the claim goes out, or the player could take items
    // that the master then grants to someone else.
    held_[key] = Held{Ref<ObjectInventory>(crate), std::move(crate.items)};
    crate.items.clear();
    SendClaim(key, view);
}

// The role is checked at each send, because a waiting peer may have become the master since it
// opened the crate.
void SharedLoot::SendClaim(const std::string& key, net::NetworkView& view) {
    if (service_.isMasterClient())
        Claim(key, service_.localPlayer().actorNumber);
    else
        service_.Rpc(view, "_LootContainer", net::RpcTarget::MasterClient, {key});
}

void SharedLoot::Settle() {
    const int self = service_.localPlayer().actorNumber;
    for (auto it = held_.begin(); it != held_.end();) {
        const std::optional<int> looter = LooterOf(it->first);
        // Checked before the verdict, so an entry whose crate is gone is dropped even if the
        // master never answers.
        if (!it->second.crate) {
            it = held_.erase(it);  // the floor went away
            continue;
        }
        if (!looter) {
            ++it;
            continue;
        }
        ObjectInventory& crate = *it->second.crate;
        if (*looter == self) {
            crate.items = std::move(it->second.items);
            log::Info("Crate {} is this player's: {} items", it->first, crate.items.size());
        } else {
            // The items kept aside are discarded with the entry below.
            TakenElsewhere(crate, it->first);
        }
        it = held_.erase(it);
    }
}

void SharedLoot::MasterChanged(net::NetworkView& view) {
    // A claim the old master already recorded is refused by Claim, so repeating it adds no second
    // line. Settle then handles the entries that already have a looter.
    for (const auto& [key, held] : held_) SendClaim(key, view);
    Settle();
}

bool SharedLoot::Claim(const std::string& key, int actor) {
    if (!service_.isMasterClient() || !service_.inRoom() || key.empty()) return false;
    if (const std::optional<int> looter = LooterOf(key)) {
        if (*looter != actor) log::Info("Crate {} was looted by player {} first; player {} gets nothing", key, *looter, actor);
        return false;
    }
    // The property is replaced as a whole, so the existing lines are read back and the new one is
    // appended to them.
    const std::string* text = LootedText(service_);
    std::vector<ActorLine> lines = text ? ReadActorLines(*text) : std::vector<ActorLine>();
    lines.emplace_back(actor, key);
    log::Info("Crate {} looted by player {}", key, actor);
    return service_.SetRoomProperties({{"Looted", ActorLinesText(lines)}});
}

void SharedLoot::Apply(Engine& engine) {
    // Without a record there is nothing to empty, which saves the search through all crates.
    if (service_.offlineMode() || !service_.inRoom() || !LootedText(service_) || !Core::proceduralGenerate) return;
    for (ObjectInventory* crate : engine.FindComponents<ObjectInventory>())
        if (const std::string key = KeyOf(*crate); !key.empty()) TakenElsewhere(*crate, key);
}

}  // namespace hd
