/*
 * Gives the item kinds their behaviour: localised texts, new instances, the stat lines of the
 * information panel and the effect of being used. Using an item changes nothing in the kind
 * itself; it calls back into the ItemUser, which equips the instance or is handed it as a reading
 * or a recipe. Armour is worked out from the player's abilities on each call, so the panel follows
 * the ability as it grows.
 */
#include "items/item.h"

#include "core/localization.h"
#include "progression/abilities.h"

#include <fmt/format.h>

namespace hd {
namespace {

// Stat pictures shown beside the numbers of an item's information panel.
constexpr const char* kDamagePicture = "UI/Stats/Damage";
constexpr const char* kHealthPicture = "UI/Stats/Health";
constexpr const char* kFoodPicture = "UI/Stats/Food";
constexpr const char* kWaterPicture = "UI/Stats/Water";
constexpr const char* kArmorPicture = "UI/Stats/Armor";

/// A number right-aligned in at least four characters.
SimpleDescription Line(const char* picture, float value) { return {picture, fmt::format("{:>4}", value)}; }

}  // namespace

std::string Item::Name() const { return LocalizationManager::Localize(name); }
std::string Item::Description() const { return LocalizationManager::Localize(info); }

bool Item::Wears() const {
    const TypeItem t = GetTypeItem();
    return (t == TypeItem::weapon || t == TypeItem::clothes) && !StatusCount.infinity;
}

FastItem Item::GetFastItem(Random& random) const {
    const TypeItem t = GetTypeItem();
    const bool wearable = t == TypeItem::weapon || t == TypeItem::clothes;
    // Unlike Wears, this test ignores the infinity flag, so an infinite weapon also gets its
    // status from StatusCount.
    return FastItem(ID, int(t), 1, wearable ? float(GetRandomStatus(random)) : 100.0f);
}

std::vector<SimpleDescription> Weapon::GetDescription() const {
    // A lower damage bound of 3 with a curentBullet of 4 shows 12.
    return {Line(kDamagePicture, settingWeapon.damage.min * float(settingWeapon.curentBullet))};
}

void Weapon::Use(const FastItem& fitem, bool, ItemUser& user) const {
    // First empty weapon position; with both taken, the first one is replaced.
    int slot = equipment::kFirstWeapon;
    if (!user.EquippedAt(equipment::kFirstWeapon).IsNone() && user.EquippedAt(equipment::kSecondWeapon).IsNone())
        slot = equipment::kSecondWeapon;
    user.EquipAt(slot, fitem);
}

std::vector<SimpleDescription> Food::GetDescription() const {
    return {Line(kHealthPicture, AddHealth), Line(kFoodPicture, AddFood), Line(kWaterPicture, AddWater)};
}

// Only the instance is passed on; RecordAccess looks its kind up again to find the amounts.
void Food::Use(const FastItem& fitem, bool, ItemUser& user) const { user.AddReading(fitem); }

std::vector<SimpleDescription> Health::GetDescription() const { return {Line(kHealthPicture, AddHealth)}; }

void Health::Use(const FastItem& fitem, bool, ItemUser& user) const { user.AddReading(fitem); }

std::vector<SimpleDescription> Clothes::GetDescription() const { return {Line(kArmorPicture, GetArmor())}; }

// Slot shifts the clothing type past the two weapon positions: a jacket (2) goes to position 4.
void Clothes::Use(const FastItem& fitem, bool, ItemUser& user) const { user.EquipAt(Slot(), fitem); }

float Clothes::GetArmor() const {
    // The percent is taken of the base value: 20 armour with 15 percent gives 23.
    return Armor + Armor / 100.0f * float(PlayerAbilities().armorUpAbility.GetProcent());
}

void Recipe::Use(const FastItem& fitem, bool, ItemUser& user) const { user.AddRecipe(fitem); }

}  // namespace hd
