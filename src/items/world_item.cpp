#include "items/world_item.h"

#include "platform/core/engine.h"

namespace hd {

void ContainerItem::DropItem(const FastItem& value) {
    item = value;
    visible = true;
}

void ContainerItem::Update() {
    UsablePlayer* player = CurrentUsablePlayer();
    if (!player || !visible) return;
    const bool near = glm::distance(player->Position(), transform().position()) <= minDistance;
    if (near && !registered_) player->AddObjects(*this);
    if (!near && registered_) player->RemoveObjects(*this);
    registered_ = near;
}

void ContainerItem::OnDestroy() {
    if (UsablePlayer* player = CurrentUsablePlayer(); player && registered_) player->RemoveObjects(*this);
    registered_ = false;
}

void ContainerItem::Use() {
    UsablePlayer* player = CurrentUsablePlayer();
    if (!player) return;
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
    if (!inventory || !inventory->AddItem(item, true)) return;
    added = true;
    if (PlayerRecord* record = CurrentPlayerRecord()) record->CountPickedItem();
    DestroyItem();
}

void ContainerItem::DestroyItem() { engine().Destroy(gameObject()); }

void PackItems::AddPack(BaseInventory* mail, PlayerRecord& record) const {
    if (!mail) return;
    for (const FastItem& item : fastItems) {
        const TypeItem type = TypeItem(item.type);
        if (type == TypeItem::coin) record.AddCoins(item.count);
        else if (type == TypeItem::defibrillator) record.AddDefibrillators(item.count);
        else mail->AddItem(item.CloneWithOtherId(), true);
    }
}

}  // namespace hd
