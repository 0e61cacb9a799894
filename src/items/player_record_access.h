#pragma once
// Connects the item subsystem to the live player record: the player's inventory takes over
// the record's item lists, the mail box becomes a container, and inventories reach the
// record's money, revival items and readings.
#include "core/player_information_static.h"
#include "items/usable.h"

namespace hd {

/// What inventories change on the live record.
class RecordAccess final : public PlayerRecord {
public:
    explicit RecordAccess(PlayerInformationStatic& record) : record_(record) {}
    int Coins() const override { return record_.coins.Value(); }
    void AddCoins(int amount) override { record_.coins = record_.coins + amount; }
    void AddDefibrillators(int amount) override { record_.defibrillator += amount; }
    void CountPickedItem() override { ++record_.countItems; }
    /// Food and medical items: their values go to health, food and water.
    void AddReading(const FastItem& item) override;

private:
    PlayerInformationStatic& record_;
};

/// Adds the inventory and the mail box's container to the record's object.
void CompletePlayerRecord(PlayerInformationStatic& record);

}  // namespace hd
