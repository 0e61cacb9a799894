#pragma once
// The enemy catalogue (`Core.enemies`): every enemy template of content/Enemy/, found by the
// template's object name.
#include "platform/core/engine.h"
#include "platform/core/result.h"
#include "platform/template/template.h"

#include <map>
#include <string>
#include <vector>

namespace hd {

class AssetBundleEnemy : public Component {
public:
    /// Where the templates are read from.
    static constexpr const char* kFolder = "Enemy";

    std::vector<TemplateRef> enemies;
    std::map<std::string, TemplateRef> enemiesByName;

    /// Drops the "(Clone)" suffix of its object and indexes `enemies` by name.
    void Awake() override;
    /// Reads every template under "Enemy/"; a broken file or a name used twice is refused with
    /// a message naming it, and nothing is kept.
    Result<void> Load();
    /// Indexes `enemies`; a name given twice is an error.
    Result<void> Index();
    /// The template of `name`; a missing name logs "ERROR! Item with name {0} no found".
    const Template* GetEntry(const std::string& name) const;
};

namespace enemies {
/// A new enemy from the catalogue's template `name` under `parent`; null (logged) when the
/// catalogue is missing, the name unknown or the copy fails.
GameObject* CreateEnemy(Engine& engine, const std::string& name, Vec3 position, Quat rotation, GameObject* parent);
}  // namespace enemies

}  // namespace hd
