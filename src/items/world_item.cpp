/*
 * Runs a pick-up from its creation to its collection. CreateWorldItem builds the object and hands
 * it the item, Update then keeps it registered with a player in reach, and Use sends the player
 * walking to it. On arrival GradItem moves the item into the inventory and removes the object.
 * PackItems is the other way items arrive: straight to the mail box, without a world object.
 */
#include "items/world_item.h"

#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/primitives.h"
#include "platform/resources/resources.h"
#include "platform/template/template.h"

namespace hd {

void ContainerItem::DropItem(const FastItem& value) {
    item = value;
    visible = true;
}

void ContainerItem::Update() {
    // `visible` starts false, so an object whose item has not been set by DropItem is not offered
    // to the player.
    if (visible) reach_.Update(*this, transform().position(), minDistance);
}

void ContainerItem::OnDestroy() {
    // Without this the player would keep a reference to a destroyed object.
    reach_.Leave(*this);
}

void ContainerItem::Use() {
    UsablePlayer* player = CurrentUsablePlayer();
    if (!player) return;
    // The walk takes time and the item may be destroyed meanwhile, so the callback holds a Ref and
    // tests it instead of using a bare `this`.
    Ref<ContainerItem> self = this;
    player->SetMoveTarget(transform(), 1, [self] {
        if (self) self->GradItem();
    });
}

void ContainerItem::Show(bool value) {
    if (outline && outline->IsOn() != value) outline->SetOn(value);
}

void ContainerItem::GradItem() {
    if (added) return;
    auto* inventory = engine().FindComponent<PlayerInventory>();
    // A refusal returns before `added` is set, so the player can try again later. Once it is set,
    // a second arrival cannot add the same item twice.
    if (!inventory || !inventory->AddItem(item, true)) return;
    added = true;
    if (Core::sound) Core::sound->PlayOneShot(SoundBank::Get().pickUp);
    if (PlayerRecord* record = CurrentPlayerRecord()) record->CountPickedItem();
    DestroyItem();
}

void ContainerItem::DestroyItem() {
    if (destroyThroughRoom) return destroyThroughRoom();
    engine().Destroy(gameObject());
}

namespace {

Color TintOf(TypeItem type) {
    switch (type) {
        case TypeItem::weapon: return {0.55f, 0.55f, 0.6f, 1};
        case TypeItem::food: return {0.85f, 0.6f, 0.25f, 1};
        case TypeItem::health: return {0.85f, 0.25f, 0.25f, 1};
        case TypeItem::clothes: return {0.3f, 0.45f, 0.7f, 1};
        case TypeItem::coin: return {0.95f, 0.8f, 0.2f, 1};
        default: return {0.6f, 0.5f, 0.35f, 1};
    }
}

GameObject& GenericPickUp(Engine& engine, const FastItem& item) {
    // Each crate gets a material of its own, so its tint does not recolour other pick-ups.
    auto material = std::make_shared<Material>();
    material->name = "PickUp";
    material->color = TintOf(TypeItem(item.type));
    GameObject& object = CreatePrimitive(engine, PrimitiveType::Cube, material, "PickUp");
    object.transform().SetLocalScale(Vec3(0.5f));
    object.AddComponent<BoxCollider>();
    return object;
}

}  // namespace

GameObject& CreateWorldItem(Engine& engine, const FastItem& item, Vec3 position, Quat rotation) {
    const Item* kind = Catalogue().GetItem(item);
    GameObject* object = nullptr;
    if (kind && !kind->Piece.empty() && resources::Locate(kind->Piece)) {
        auto made = Instantiate(engine, kind->Piece, Placement{nullptr, position, rotation});
        if (made) object = *made;
        else log::Error("{}", made.error());
    }
    // Reached with null when the kind is unknown, has no template, or its template failed to load;
    // the item still appears in the world.
    if (!object) object = &GenericPickUp(engine, item);
    object->transform().SetPositionAndRotation(position, rotation);
    auto* body = object->GetComponent<Rigidbody>();
    if (!body) body = &object->AddComponent<Rigidbody>();
    body->SetIsKinematic(false);  // it falls
    auto* pickUp = object->GetComponent<ContainerItem>();
    // A template may already carry a body or a pick-up component; these are reused so that the
    // object does not end up with two.
    if (!pickUp) pickUp = &object->AddComponent<ContainerItem>();
    pickUp->DropItem(item);
    return *object;
}

void PackItems::AddPack(BaseInventory* mail, PlayerRecord& record) const {
    if (!mail) return;
    for (const FastItem& item : fastItems) {
        const TypeItem type = TypeItem(item.type);
        // Coins and revival items are added to the record by their count and take no place in the
        // mail box.
        if (type == TypeItem::coin) record.AddCoins(item.count);
        else if (type == TypeItem::defibrillator) record.AddDefibrillators(item.count);
        else mail->AddItem(item.CloneWithOtherId(), true);
    }
}

}  // namespace hd
