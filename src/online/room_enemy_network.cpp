/*
 * Carries an enemy's calls and state between the peers of a room. An outgoing `Call` turns its
 * JSON arguments into network values and sends them through the enemy's network view. On the
 * receiving peer, the handlers set up by `AttachEnemy` check the sender, turn the values back into
 * JSON and run the method by name through the registry. Position, rotation and health travel
 * separately, as a stream taken only from the master. `MakeRoomEnemy` joins the two halves by
 * building an enemy and giving it a view with these handlers.
 */
#include "online/room_enemy_network.h"

#include "core/core.h"
#include "enemies/asset_bundle_enemy.h"
#include "enemies/enemy.h"
#include "items/catalogue.h"
#include "platform/core/log.h"
#include "platform/net/json_args.h"
#include "platform/template/template.h"
#include "player/player.h"

#include <array>

namespace hd {
namespace {

/// Calls the simulating peer sends to the copies; a copy takes them only from the master.
constexpr std::array kFromMaster{"_SetSpawnPoint", "_showDamage",     "_dead",         "_AnimSetFloat",
                                 "_AnimSetBool",   "_AnimSetInt",     "_AnimSetTrigget", "_AnimSetSpeed",
                                 "_InitWeapon",    "_SetTarget"};

net::RpcTarget ToRpcTarget(CallTarget target) {
    switch (target) {
        case CallTarget::All: return net::RpcTarget::All;
        case CallTarget::Others: return net::RpcTarget::Others;
        case CallTarget::MasterClient: return net::RpcTarget::MasterClient;
    }
    // Reached only by a value outside the enumerators handled above; it goes to every peer.
    return net::RpcTarget::All;
}

// Looks the method up by name at run time, so a wrong name or unfitting arguments show up as a
// logged refusal here and not as a build error.
void Invoke(Enemy& enemy, std::string_view method, const net::NetArgs& args) {
    if (auto called = Registry::Default().Invoke(enemy, method, net::ToJsonArgs(args)); !called)
        log::Error("{}: the call {} is refused: {}", enemy.gameObject().name(), method, called.error());
}

void AttachEnemy(Enemy& enemy, net::NetworkView& view) {
    Ref<Enemy> self(&enemy);
    // The master is looked up on every message, so the check follows a change of master without
    // registering the handlers again.
    const auto fromMaster = [&view](const net::MessageInfo& info) {
        return view.service() && info.senderActor == view.service()->masterActor();
    };
    // Each name serves both as the RPC name and as the registry method, so the two must stay
    // identical.
    for (const char* method : kFromMaster) {
        view.RegisterRpc(method, [self, fromMaster, method](const net::NetArgs& args, const net::MessageInfo& info) {
            if (self && fromMaster(info)) Invoke(*self, method, args);
        });
    }
    // The bag's contents as the simulating peer drew them, each a catalogue item.
    view.RegisterRpc("_switchOnLoot", [self, fromMaster](const net::NetArgs& args, const net::MessageInfo& info) {
        if (!self || !fromMaster(info)) return;
        std::vector<FastItem> items;
        for (const net::NetValue& value : args) {
            const net::Bytes* bytes = std::get_if<net::Bytes>(&value);
            // An argument that is not a byte array becomes an error result, so the single test
            // below covers wrong type, failed decoding, the empty item and an index the catalogue
            // lacks. With four arguments of which one fails, the bag gets the other three in their
            // order.
            auto item = bytes ? Core::FromByteArray<FastItem>(*bytes) : Result<FastItem>(Error{"not an item"});
            if (!item || item->IsNone() || !Catalogue().Find(item->index)) {
                log::Error("{}: an unreadable item of the bag is left out", self->gameObject().name());
                continue;
            }
            items.push_back(*item);
        }
        self->_switchOnLoot(std::move(items));
    });
    // Any peer's hit reaches the simulating peer; a peer that no longer simulates drops it
    // rather than sending it round again.
    view.RegisterRpc("_DamageMessage", [self](const net::NetArgs& args, const net::MessageInfo&) {
        if (self && self->typeNetwork() == 0) Invoke(*self, "_DamageMessage", args);
    });
    // The reader below must take the fields in exactly this order and with these types: position,
    // rotation, health, maximum health.
    view.Observe(
        [self](net::StreamWriter& out) {
            if (!self) return;
            const Enemy::StreamState s = self->WriteState();
            out.Write(s.position);
            out.Write(s.rotation);
            out.Write(s.health);
            out.Write(s.maxHealth);
        },
        [self, fromMaster](net::StreamReader& in, const net::MessageInfo& info) {
            if (!self || !fromMaster(info)) return;
            Enemy::StreamState s;
            s.position = in.Read<Vec3>();
            s.rotation = in.Read<Quat>(Quat(1, 0, 0, 0));
            s.health = in.Read<float>();
            s.maxHealth = in.Read<float>();
            // Tested after the last read and before `ReadState`, so a message that is cut short
            // changes nothing on the enemy.
            if (in.failed() || !std::isfinite(s.health) || !std::isfinite(s.maxHealth)) {
                log::Error("{}: a broken state stream is ignored", self->gameObject().name());
                return;
            }
            self->ReadState(s);
        });
}

net::NetworkView* ViewOf(const Component& component) {
    return component.gameObject().GetComponent<net::NetworkView>();
}

}  // namespace

bool RoomEnemyNetwork::isMine(const Component& enemy) const {
    const net::NetworkView* view = ViewOf(enemy);
    // An enemy this peer made by itself (never shared) is simulated here.
    return view ? view->isMine() : true;
}

std::vector<Player*> RoomEnemyNetwork::Players() const {
    return Player::Characters();
}

// Gives -1 for a character without a network view; `PlayerById` turns any negative id back into
// null.
int RoomEnemyNetwork::PlayerId(const Player& player) const {
    const net::NetworkView* view = ViewOf(player);
    return view ? int(view->viewId()) : -1;
}

Player* RoomEnemyNetwork::PlayerById(int id) const {
    if (id < 0) return nullptr;
    for (Player* p : Player::Characters())
        if (const net::NetworkView* view = ViewOf(*p); view && int(view->viewId()) == id) return p;
    return nullptr;
}

// Without a view or its service the call is dropped silently and is not run locally either.
// Arguments that have no network form are logged and nothing is sent.
void RoomEnemyNetwork::Call(Component& enemy, CallTarget target, const std::string& method,
                            nlohmann::ordered_json args, bool buffered) {
    net::NetworkView* view = ViewOf(enemy);
    if (!view || !view->service()) return;
    net::NetArgs netArgs;
    if (!net::ToNetArgs(args, netArgs)) return log::Error("{}: the call {} cannot be sent", enemy.gameObject().name(), method);
    service_.Rpc(*view, method, ToRpcTarget(target), std::move(netArgs), buffered);
}

GameObject* RoomEnemyNetwork::InstantiateSceneObject(const std::string& resource, Vec3 position, Quat rotation) {
    return service_.Instantiate(resource, position, rotation, net::ObjectScope::Room);
}

void RoomEnemyNetwork::Destroy(GameObject& object) {
    // An object with a live view is removed through the service; one that was never shared is
    // destroyed by the engine on this peer alone.
    if (net::NetworkView* view = object.GetComponent<net::NetworkView>(); view && view->service())
        service_.Destroy(*view);
    else
        engine_.Destroy(object);
}

GameObject* MakeRoomEnemy(Engine& engine, std::string_view name, const net::SpawnInfo& spawn) {
    GameObject* object = enemies::CreateEnemy(engine, std::string(name), spawn.position, spawn.rotation, nullptr);
    Enemy* enemy = object ? object->GetComponent<Enemy>() : nullptr;
    if (!enemy) {
        // An object without an `Enemy` component is of no use to the room, so it is destroyed
        // before null is returned and does not stay behind in the scene.
        if (object) engine.Destroy(*object);
        return nullptr;
    }
    // The handlers are attached before the object is returned, so the caller receives it ready for
    // calls and streams.
    AttachEnemy(*enemy, object->AddComponent<net::NetworkView>());
    log::Info("Enemy/{} #{} joins the room", name, spawn.viewId);
    return object;
}

}  // namespace hd
