#pragma once
// Fills a hand-built area with a fixed number of enemies when its level starts.
#include "platform/core/engine.h"
#include "platform/template/template.h"

#include <vector>

namespace hd {

class Registry;

class SpawnEnemy : public Component {
public:
    std::vector<TemplateRef> enemyes;
    std::vector<Ref<GameObject>> PointSpawnEnemy;
    int countEnemy = 0;

    static void Register(Registry& registry);
    void Start() override { Spawn(); }
    /// Offline, locally under the spawner; on the master of a room, as shared "Enemy/" objects;
    /// other peers get the master's. Nothing without templates or points (logged).
    void Spawn();
};

}  // namespace hd
