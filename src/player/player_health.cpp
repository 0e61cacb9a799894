// Damage taken, armour, death, revival and the changes of weapons and clothes.
#include "combat/loot_bag.h"
#include "combat/weapons.h"
#include "core/core.h"
#include "core/localization.h"
#include "core/online_manager.h"
#include "core/player_information_static.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "items/record_check.h"
#include "platform/animation/animation.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "player/camera_controll.h"
#include "player/player.h"
#include "player/revival_point.h"
#include "progression/abilities.h"

namespace hd {

// Takes the character from damage through death to revival, and swaps the weapon and clothes shown
// on it. DamageMessage and MinusHealth lower health and call Dead at zero; Dead opens the death
// screen or, in a room, tells the other peers to wait, while WaitOtherPlayer decides when everyone
// is down. _WakeUp restores health and starts the animation, and AnimWakeUp then clears the dead
// state. Where Core::pis exists it holds the real health and `health` mirrors it. A typeNetwork of
// 1 marks a copy, whose health the damage methods leave alone.
bool Player::InRoom() const { return Core::online && Core::online->inRoom() && remoteCalls.send; }

void Player::DamageMessage(float damage, KillerRef killer, bool) {
    if (typeNetwork == 1 || unbreakable || _playerStates == States::Dead) return;
    // A hit from another player character is dropped, so team-mates cannot hurt each other. A
    // killer that resolves to null still counts, and rolling avoids every hit whoever dealt it.
    if (IDamage* k = killer.get(); (k && k->IsPlayerCharacter()) || _playerStates == States::Rolling) return;
    const float d = GetArmorDamage(damage);
    if (Core::hud) Core::hud->DamagePlayer(d);
    PlayerInformationStatic* pis = Core::pis.get();
    if (pis) {
        pis->health -= d;
        health = pis->health;
    } else {
        health -= d;
    }
    PlayCombatSound(CombatSounds::Get().hurt);
    if ((pis ? pis->health : health) <= 0) Dead();
    // Dead ends a use by itself, so this interruption matters for hits the character survives.
    if (_playerStates == States::Using) StopUsing(false);
}

// Each worn piece absorbs its percentage of what the pieces before it let through: 100 damage
// against armour of 20 and then 50 leaves 80, then 40. Absorbing also wears the pieces, so call
// this once per hit and not to preview a result.
float Player::GetArmorDamage(float damage) {
    PlayerInventory* inventory = Inventory();
    if (!inventory) return damage;
    for (int position = equipment::kBackpack; position < equipment::kQuickSlot; ++position) {
        const FastItem worn = inventory->Get(position);
        const auto* clothes = dynamic_cast<const Clothes*>(Catalogue().GetItem(worn));
        // Once nothing is left to absorb, the remaining pieces are skipped and take no wear.
        if (!clothes || damage <= 0) continue;
        // A piece never absorbs more than is left, so armour above 100 % cannot heal.
        const float absorbed = glm::min(damage, damage / 100 * clothes->GetArmor());
        // Wear follows the absorbed share, not the whole hit, and the floor of zero keeps the
        // ability from repairing the piece.
        const float wear = glm::max(0.0f, PlayerAbilities().armorBrokerUpAbility.GetValue(absorbed * clothes->StrengthFactor));
        damage -= absorbed;
        if (clothes->StatusCount.infinity) continue;
        // `worn` stays untouched because the inventory calls below need the old value to find the
        // entry being replaced.
        FastItem after = worn;
        after.status -= wear;
        if (after.status > 0) {
            inventory->UpdateEntry(worn, after);
            continue;
        }
        if (Core::hud)
            Core::hud->ShowMessage(clothes->Name() + " " + LocalizationManager::Localize("Hud.Break"), clothes->Sprite);
        inventory->DeleteEquipment(worn);
        // The subtraction may have overshot: a status of 3 with wear 5 gives -2, which is stored
        // as 0.
        after.status = 0;
        inventory->UpdateEntry(worn, after);
    }
    return damage;
}

// Direct loss that bypasses armour, `unbreakable` and rolling, and gives no hurt sound or HUD
// signal. The reference lets one subtraction serve both places health may live.
void Player::MinusHealth(float amount) {
    if (_playerStates == States::Dead || typeNetwork == 1) return;
    PlayerInformationStatic* pis = Core::pis.get();
    float& value = pis ? pis->health : health;
    value -= amount;
    health = value;
    if (value <= 0) Dead();
}

void Player::Killed(int score) {
    if (typeNetwork != 0) return;
    if (PlayerInformationStatic* pis = Core::pis.get()) {
        pis->countKills += 1;
        pis->PlusScore(score);
    }
}

void Player::Dead() {
    if (_playerStates == States::Dead) return;
    if (weaponManager) {
        weaponManager->EndAnimationAttack();
        weaponManager->SetOnAttacked(false);
    }
    AnimSetBool("Shoot", false);
    AnimSetTrigget("Dead");
    // Called before the state turns Dead, so the layer eases down; in the Dead state
    // _SetLayersWeight would drop it to zero at once.
    SetLayersWeight(0);
    // A use in progress ends with death; it never completes later.
    if (_playerStates == States::Using) StopUsing(false);
    useObject = nullptr;
    if (Core::hud) Core::hud->StopUsing();
    moveTragetTr = nullptr;
    hookTarget = nullptr;
    SetPlayerStates(States::Dead);
    die = true;
    // A fatal hit usually overshoots: 10 health minus 30 is -20, kept as 0.
    health = glm::max(0.0f, health);
    if (PlayerInformationStatic* pis = Core::pis.get()) pis->health = glm::max(0.0f, pis->health);
    if (!InRoom() || Core::openWorldMap) {
        if (Core::hud) Core::hud->ShowDead();
        return;
    }
    // Sent to the others only, so `wait` is set on this character's copies in their games, which
    // is what their WaitOtherPlayer counts.
    remoteCalls.send("_WaitPlayers", nlohmann::ordered_json::array(), PlayerRemoteCalls::To::others, false);
}

void Player::_WaitPlayers() {
    wait = true;
    // The check keeps a repeated call from adding a second component. The hd:: prefix is needed
    // because the method of the same name hides the type inside Player.
    if (!gameObject().GetComponent<hd::WaitOtherPlayer>()) gameObject().AddComponent<hd::WaitOtherPlayer>();
}

void Player::WaitOtherPlayer() {
    ControllerMove(Vec3(0));
    if (!Core::hud || Core::hud->DeadShown()) return;
    // Alone (offline or the last one standing): the death screens open at once.
    if (!InRoom()) {
        Core::hud->ShowDead();
        return;
    }
    // Counts the other characters and how many of them wait. With three others, two down keeps the
    // screen closed and the third opens it.
    int down = 0, others = 0;
    for (Player* p : Player::Characters()) {
        // Characters() can also list players of another engine, who have no say in this game.
        if (p == this || &p->engine() != &engine()) continue;
        ++others;
        down += p->wait ? 1 : 0;
    }
    if (others == 0 || down == others) Core::hud->ShowDead();
}

// In a room the call reaches this peer as well through To::all, so _WakeUp is not also called
// directly.
void Player::WakeUp() {
    if (InRoom()) remoteCalls.send("_WakeUp", nlohmann::ordered_json::array(), PlayerRemoteCalls::To::all, false);
    else _WakeUp();
}

void Player::_WakeUp() {
    constexpr float kWokenHealth = 31;
    // A copy takes just the health here; its animation trigger arrives separately, sent by the
    // owner's AnimSetTrigget. `die` stays set until AnimWakeUp.
    if (typeNetwork == 1) {
        health = kWokenHealth;
    } else {
        AnimSetTrigget("WakeUp");
        if (PlayerInformationStatic* pis = Core::pis.get()) pis->health = kWokenHealth;
        health = kWokenHealth;
    }
    wait = false;
    if (hd::WaitOtherPlayer* point = gameObject().GetComponent<hd::WaitOtherPlayer>()) engine().Destroy(*point);
}

void Player::AnimWakeUp() {
    if (!die) return;
    SetLayersWeight(1);
    waking_ = true;
    SetPlayerStates(States::Defolt);
    waking_ = false;
    // Physics control and the role of Core::player return to the local character alone; a copy
    // must not claim them.
    if (typeNetwork == 0) {
        if (controller) controller->SetIsKinematic(false);
        Core::player = this;
    }
    die = false;
}

void Player::DropAllInventory() {
    PlayerInventory* inventory = Inventory();
    if (!inventory) return;
    // The list is emptied before the bag is made, so no item is in both places.
    std::vector<FastItem> items = std::move(inventory->items);
    inventory->items.clear();
    const std::string name = Core::pis ? Core::pis->nickName : std::string();
    CreateRandomLootBag(engine(), transform().position(), transform().rotation(), std::move(items), name);
}

void Player::DestoryPlayer() {
    if (cameraControll) engine().Destroy(cameraControll->gameObject());
    engine().Destroy(gameObject());
}

// --- weapons and clothes of every copy ---------------------------------------------------

void Player::ChangeWeapon(const FastItem& weapon) {
    if (InRoom())
        remoteCalls.send("_ChangeWeapon", nlohmann::ordered_json::array({nlohmann::ordered_json::binary(Core::ToByteArray(&weapon))}),
                         PlayerRemoteCalls::To::others, true);
    // The remote call skips this peer, so the weapon is set here directly, with or without a room.
    if (weaponManager) weaponManager->setChoose(weapon);
}

// Both branches end in _ChangeClothes with the same bytes, so the wearer passes the same checks as
// the copies.
void Player::ChangeClothes(int clothesSlot, const FastItem& item) {
    const Bytes bytes = Core::ToByteArray(&item);
    if (InRoom())
        remoteCalls.send("_ChangeClothes", nlohmann::ordered_json::array({clothesSlot, nlohmann::ordered_json::binary(bytes)}),
                         PlayerRemoteCalls::To::all, true);
    else _ChangeClothes(clothesSlot, bytes);
}

void Player::SetQuickSlot(const FastItem& item) {
    if (Core::hud) Core::hud->SetQuickSlot(item);
}


bool Player::_ChangeWeapon(const Bytes& bytes) {
    // The bytes come from another peer and must decode to a catalogue weapon; otherwise the
    // current weapon stays.
    auto item = ReadPeerItem(bytes, Catalogue(), TypeItem::weapon, true);
    if (!item) {
        log::Error("_ChangeWeapon ignored: {}", item.error());
        return false;
    }
    if (weaponManager) weaponManager->setChoose(*item);
    return true;
}

bool Player::_ChangeClothes(int id, const Bytes& bytes) {
    if (id < 0 || id >= int(clothes.size())) {
        log::Error("_ChangeClothes ignored: slot {} does not exist", id);
        return false;
    }
    auto item = ReadPeerItem(bytes, Catalogue(), TypeItem::clothes, true);
    const Clothes* kind = item && !item->IsNone() ? dynamic_cast<const Clothes*>(Catalogue().Find(item->index)) : nullptr;
    // clothesAll holds the slots one after another, kClothesPerSlot models each. With 4 per slot,
    // model 1 of slot 2 would be 2 * 4 + 1 = 9. -1 means nothing to wear.
    const int model = kind ? id * kClothesPerSlot + kind->IndexClothes : -1;
    // Bounding IndexClothes by the slot size matters because a larger index would land among the
    // next slot's models. All checks finish before anything is changed.
    if (item && kind &&
        (int(kind->TypeClothes) != id || kind->IndexClothes < 0 || kind->IndexClothes >= kClothesPerSlot ||
         model >= int(clothesAll.size())))
        item = Error{fmt::format("clothes {} do not fit slot {} or have no model", item->index, id)};
    if (!item) {
        log::Error("_ChangeClothes ignored: {}", item.error());
        return false;
    }
    // Hiding the old model also hides its sleeves and other pieces on the limbs, through
    // WornPieces. With no new item the slot simply ends up empty.
    if (clothes[size_t(id)]) clothes[size_t(id)]->SetActive(false);
    clothes[size_t(id)] = nullptr;
    if (kind) {
        clothes[size_t(id)] = clothesAll[size_t(model)];
        if (clothes[size_t(id)]) clothes[size_t(id)]->SetActive(true);
    }
    // The worn backpack affects the weight limit, and only the local player has an inventory to
    // update.
    if (id == int(TypeClothes::backpack) && typeNetwork == 0)
        if (PlayerInventory* inventory = Inventory()) inventory->UpdateMaxWeight();
    return true;
}

}  // namespace hd
