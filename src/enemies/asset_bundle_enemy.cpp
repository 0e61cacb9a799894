/*
 * Keeps the enemy templates in a list with an index by name, and makes enemies from them. Load
 * fills the list from the template folder and has Index rebuild the map; Awake runs Index again
 * over whatever the list then holds. CreateEnemy reaches the catalogue through Core, looks the
 * name up with GetEntry and instantiates the template it gets.
 */
#include "enemies/asset_bundle_enemy.h"

#include "core/core.h"
#include "core/game_manager.h"
#include "platform/core/log.h"
#include "platform/resources/resources.h"

#include <fmt/format.h>

namespace hd {

void AssetBundleEnemy::Awake() {
    std::string name = gameObject().name();
    constexpr std::string_view kClone = "(Clone)";
    if (name.ends_with(kClone)) gameObject().SetName(name.substr(0, name.size() - kClone.size()));
    if (auto indexed = Index(); !indexed) log::Error("The enemy catalogue: {}", indexed.error());
}

Result<void> AssetBundleEnemy::Index() {
    std::map<std::string, TemplateRef> byName;
    for (const TemplateRef& t : enemies) {
        if (!t) continue;
        if (!byName.emplace(t->name(), t).second)
            return Error{fmt::format("two enemy templates are named \"{}\" ({})", t->name(), t->source())};
    }
    // Replaced only once the whole list has passed, so a duplicate name leaves the previous index
    // as it was.
    enemiesByName = std::move(byName);
    return Ok();
}

Result<void> AssetBundleEnemy::Load() {
    std::vector<TemplateRef> loaded;
    std::string errors;
    for (const std::string& path : resources::List(kFolder)) {
        auto t = Template::Load(path);
        if (!t) {
            errors += t.error() + "\n";
            continue;
        }
        loaded.push_back(*t);
    }
    // Errors are gathered over the whole folder, so one run names each broken file, and `enemies`
    // is still untouched here.
    if (!errors.empty()) return Error{errors};
    std::swap(enemies, loaded);
    if (auto indexed = Index(); !indexed) {
        // Puts the old list back; the failed Index did not change `enemiesByName`, so the two
        // still match.
        std::swap(enemies, loaded);
        return indexed;
    }
    return Ok();
}

const Template* AssetBundleEnemy::GetEntry(const std::string& name) const {
    const TemplateRef* entry = GameManager::GetTemplate(enemiesByName, name);
    return entry ? entry->get() : nullptr;
}

namespace enemies {

GameObject* CreateEnemy(Engine& engine, const std::string& name, Vec3 position, Quat rotation, GameObject* parent) {
    AssetBundleEnemy* catalogue = Core::enemies.get();
    if (!catalogue) {
        log::Error("No enemy catalogue: \"{}\" is not created", name);
        return nullptr;
    }
    const Template* entry = catalogue->GetEntry(name);
    if (!entry) return nullptr;
    auto enemy = entry->Instantiate(engine, position, rotation, parent ? &parent->transform() : nullptr);
    if (!enemy) {
        log::Error("Enemy \"{}\" cannot be made: {}", name, enemy.error());
        return nullptr;
    }
    log::Info("Made enemy {}", name);
    return *enemy;
}

}  // namespace enemies
}  // namespace hd
