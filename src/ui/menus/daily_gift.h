#pragma once
// The daily gift: one pack a day in a row, starting over at the first pack after the last one
// or after a missed day. "TimeGift" holds the date of the next gift (on network time) and
// "CurrentGift" the pack it brings. Without a known network time there is no gift.
#include "items/world_item.h"
#include "persistence/date_text.h"
#include "platform/core/result.h"
#include "ui/menus/menu_pieces.h"

#include <optional>
#include <vector>

namespace hd {

class InventoryScript;

class DailyGift {
public:
    /// The authored packs ("Gifts/DailyPacks"): item names and counts of the catalogue.
    static Result<std::vector<PackItems>> LoadPacks(const InventoryScript& catalogue);

    /// Decides today's gift at `now` (network time; the smallest date when unknown) among
    /// `packCount` packs, and stores the next gift's date and pack. Returns the pack to give,
    /// or nothing. A corrupt date or pack number in the preferences gives pack 0 (logged).
    static std::optional<int> CheckDate(DateTime now, int packCount);
};

/// The rating prompt's start counter "RateUs" (−1: never ask again).
class RateUs {
public:
    /// Counts a HUD start; true when the prompt is to be shown.
    static bool CheckRateUs();
    /// The store page "Sure" opens (a setting; empty by default, so nothing opens).
    static inline URLButton store;
    static void ClickSure();         ///< opens the store page; never asked again
    static void ClickNotRightNow();  ///< asked again four starts later
    static void ClickDontAskAgain();
};

}  // namespace hd
