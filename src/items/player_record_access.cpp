/*
 * Equips the player record's object with its inventory, an optional mail box and the access other
 * code uses to reach the record. The holder component publishes that access on waking and
 * withdraws it when destroyed.
 */
#include "items/player_record_access.h"

#include "items/container.h"
#include "items/inventory.h"
#include "platform/core/engine.h"

namespace hd {
namespace {

/// Keeps the record access alive as long as the record's object.
class RecordAccessHolder : public Component {
public:
    explicit RecordAccessHolder(PlayerInformationStatic& record) : access(record) {}
    RecordAccess access;
    void Awake() override { SetCurrentPlayerRecord(&access); }
    void OnDestroy() override {
        // Clears the pointer only if it is still this one, so a record that has since taken over
        // stays current.
        if (CurrentPlayerRecord() == &access) SetCurrentPlayerRecord(nullptr);
    }
};

}  // namespace

void RecordAccess::AddReading(const FastItem& item) {
    const Item* kind = Catalogue().GetItem(item);
    // A cast of a null kind gives null, so an item without a kind changes nothing.
    if (const auto* food = dynamic_cast<const Food*>(kind)) record_.AddReading(food->AddHealth, food->AddFood, food->AddWater);
    else if (const auto* health = dynamic_cast<const Health*>(kind)) record_.AddReading(health->AddHealth, 0, 0);
}

void CompletePlayerRecord(PlayerInformationStatic& record) {
    GameObject& object = record.gameObject();
    auto& inventory = object.AddComponent<PlayerInventory>();
    inventory.nameShow = "Inventory";
    record.SetInventory(&inventory);
    inventory.UpdateMaxWeight();
    if (record.mail) {
        // The mail box is read from menus, never used in the world.
        auto& mail = object.AddComponent<ObjectInventory>();
        mail.nameShow = "Mail";
        mail.visible = false;
        mail.use = true;
    }
    // Added last, so the inventory is already set when the access is published.
    object.AddComponent<RecordAccessHolder>(record);
}

}  // namespace hd
