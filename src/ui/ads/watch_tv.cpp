/*
 * Turns a TV into a one-time gift. Use starts an advert, and only its successful end calls
 * GetGift, which marks the TV as spent, draws the items and puts them in the mail box. Update
 * keeps the reach registration and the highlight current.
 */
#include "ui/ads/watch_tv.h"

#include "core/core.h"
#include "core/localization.h"
#include "core/player_information_static.h"
#include "core/seved_object_inventory.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/template/template.h"

namespace hd {

void WatchTV::Awake() {
    // Entries already present win over the named table. A table that fails to load is logged and
    // leaves the list empty.
    if (!lootTable.empty() && itemConfig.empty()) {
        if (auto table = LootTable::Load(lootTable, Catalogue())) itemConfig = table->items;
        else log::Error("{}: {}", gameObject().name(), table.error());
    }
    Show(false);
}

// Reach is updated first even when spent, so a spent TV stays usable and answers with the alarm
// sound, but is not highlighted.
void WatchTV::Update() { Show(reach_.Update(*this, transform().position(), minDistance) && !spent); }

void WatchTV::OnDisable() {
    reach_.Leave(*this);
    Show(false);
}

void WatchTV::Show(bool value) {
    if (outline && outline->activeSelf() != value) outline->SetActive(value);
}

void WatchTV::Use() {
    // An advert closed early leaves spent false, so the player can try again.
    if (spent || video_.showing()) {
        if (SoundManager* sound = Core::sound.get()) sound->AudioAlarm();
        return;
    }
    if (SoundManager* sound = Core::sound.get()) sound->AudioTap();
    // The advert may end after the TV is destroyed; the Ref then reads as null and no gift is
    // made.
    Ref<WatchTV> self = this;
    video_.Show([self] {
        if (self) self->GetGift();
    });
}

std::vector<FastItem> WatchTV::GetItems(Random& random) {
    std::vector<FastItem> result;
    // The default range of 1 to 3 excludes its upper end, so it gives one or two draws.
    const int draws = count.GetInt(random);
    for (int i = 0; i < draws; ++i) {
        FastItem unit = DrawLoot(itemConfig, random);
        // An empty draw ends the loop, so the gift may hold fewer units than were asked for.
        if (unit.IsNone()) break;
        unit.count = 1;
        const Item* kind = Catalogue().GetItem(unit);
        bool stacked = false;
        // Two draws of the same Combine kind give one entry with count 2; a kind without Combine
        // gives two entries of 1.
        if (kind && kind->Combine)
            for (FastItem& entry : result)
                if (entry.index == unit.index) {
                    ++entry.count;
                    stacked = true;
                    break;
                }
        if (!stacked) result.push_back(unit);
    }
    return result;
}

void WatchTV::GetGift() {
    if (spent) return;
    // Set before the items are drawn, so a second call cannot pay again.
    spent = true;
    PlayerInformationStatic* pis = Core::pis.get();
    auto* mail = pis && pis->mail ? pis->mail->gameObject().GetComponent<ObjectInventory>() : nullptr;
    for (const FastItem& item : GetItems(engine().random())) {
        if (mail) mail->AddItem(item, true);
        log::Info("TV gift: {} x{} to the mail box", item.index, item.count);
    }
    if (GameHud* hud = Core::hud.get()) hud->ShowMessage(LocalizationManager::Localize("TV.Gift"), "");
}

void WatchTV::Register(Registry& r) {
    // The spent flag and itemConfig are not fields: templates name a table, and Awake fills the
    // list from it.
    r.Component<WatchTV>("WatchTV")
        .Field("count", &WatchTV::count)
        .Field("lootTable", &WatchTV::lootTable)
        .Field("minDistance", &WatchTV::minDistance)
        .Field("outline", &WatchTV::outline);
}

}  // namespace hd
