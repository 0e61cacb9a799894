/*
 * Loads the daily packs and keeps two small records in the preferences: which pack is due on which
 * day, and how often the rating question has been considered. Both checks write as they read, so
 * each call counts and should be made once per start.
 */
#include "ui/menus/daily_gift.h"

#include "items/catalogue.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/resources/resources.h"

#include <chrono>

namespace hd {
namespace {

constexpr const char* kTimeGift = "TimeGift";
constexpr const char* kCurrentGift = "CurrentGift";
constexpr const char* kRateUs = "RateUs";

// Cuts the time of day off, so that gifts go by calendar day and not by 24-hour spans.
std::chrono::local_days Day(DateTime t) { return std::chrono::floor<std::chrono::days>(t); }

}  // namespace

// One unknown item name fails the whole load, so pack numbers never shift because of a skipped
// entry.
Result<std::vector<PackItems>> DailyGift::LoadPacks(const InventoryScript& catalogue) {
    auto json = resources::LoadJson("Gifts/DailyPacks");
    if (!json) return Error{json.error()};
    std::vector<PackItems> packs;
    if (!json->contains("packs") || !(*json)["packs"].is_array()) return Error{"Gifts/DailyPacks: expected a \"packs\" array"};
    Random random(1);
    for (const auto& pack : (*json)["packs"]) {
        PackItems items;
        for (const auto& entry : pack.value("items", nlohmann::ordered_json::array())) {
            const std::string name = entry.value("item", std::string());
            const Item* kind = catalogue.FindByName(name);
            if (!kind) return Error{"Gifts/DailyPacks: no item \"" + name + "\" in the catalogue"};
            FastItem item = kind->GetFastItem(random);
            // A count of zero or less becomes 1.
            item.count = std::max(1, entry.value("count", 1));
            items.fastItems.push_back(item);
        }
        packs.push_back(std::move(items));
    }
    return packs;
}

// The stored date is the day the next gift falls due, not the day of the last one. A first run
// gives pack 0 and stores tomorrow with pack 1; asking again today finds a later date and gives
// nothing; tomorrow the days match and pack 1 is given. After a missed day the stored date is past
// and the streak restarts at pack 0.
std::optional<int> DailyGift::CheckDate(DateTime now, int packCount) {
    if (packCount <= 0) return std::nullopt;
    PrefStore& prefs = Prefs();
    DateTime timeLast = MinDateTime();
    int currentPack = 0;
    if (prefs.HasKey(kTimeGift)) {
        const auto parsed = ParseDateTime(prefs.GetString(kTimeGift));
        currentPack = prefs.GetInt(kCurrentGift, 0);
        if (!parsed || currentPack < 0 || currentPack >= packCount) {
            log::Error("Daily gift: stored date \"{}\" or pack {} is unusable; starting at pack 0",
                       prefs.GetString(kTimeGift), currentPack);
            timeLast = MinDateTime();
            currentPack = 0;
        } else {
            timeLast = *parsed;
        }
    }
    // MinDateTime stands for an unknown time, which must give nothing; without this test it would
    // match the initial timeLast.
    const bool known = now != MinDateTime();
    int give = 0;
    if (known && Day(timeLast) == Day(now)) {
        give = currentPack;  // the streak goes on
    } else if (!known || Day(timeLast) >= Day(now)) {
        prefs.SetString(kTimeGift, FormatShortDate(timeLast));
        prefs.SetInt(kCurrentGift, currentPack);
        return std::nullopt;
    }
    const DateTime next = now + std::chrono::days(1);
    prefs.SetString(kTimeGift, FormatShortDate(next));
    // After the last pack the streak wraps: with 7 packs, 6 is followed by 0.
    prefs.SetInt(kCurrentGift, (give + 1) % packCount);
    return give;
}

// The first call only creates the counter. The tenth call after it reaches 10 and asks, and later
// calls go on asking until an answer resets the counter.
bool RateUs::CheckRateUs() {
    PrefStore& prefs = Prefs();
    if (!prefs.HasKey(kRateUs)) {
        prefs.SetInt(kRateUs, 0);
        return false;
    }
    const int v = prefs.GetInt(kRateUs, 0);
    if (v < 0) return false;  // never ask: stops before counting
    prefs.SetInt(kRateUs, v + 1);
    return v + 1 > 9;
}

void RateUs::ClickSure() {
    store.ClickURL();
    Prefs().SetInt(kRateUs, -1);
}
// From 6 the next three calls reach 7, 8 and 9 and stay quiet; the fourth asks again.
void RateUs::ClickNotRightNow() { Prefs().SetInt(kRateUs, 6); }
void RateUs::ClickDontAskAgain() { Prefs().SetInt(kRateUs, -1); }

}  // namespace hd
