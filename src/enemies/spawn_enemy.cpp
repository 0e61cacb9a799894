/*
 * Places countEnemy enemies around its spawn points, on the simulating peer only. Template, point,
 * offset and yaw are drawn anew for each enemy, so kinds and points may repeat.
 */
#include "enemies/spawn_enemy.h"

#include "enemies/enemy_network.h"
#include "platform/core/log.h"

namespace hd {

void SpawnEnemy::Register(Registry& r) {
    r.Component<SpawnEnemy>("SpawnEnemy")
        .Field("enemyes", &SpawnEnemy::enemyes)
        .Field("PointSpawnEnemy", &SpawnEnemy::PointSpawnEnemy)
        .Field("countEnemy", &SpawnEnemy::countEnemy);
}

void SpawnEnemy::Spawn() {
    if (countEnemy <= 0 || !SimulatesLevel()) return;
    // Empty references are erased from the fields themselves, so the draws below can dereference
    // what they pick.
    std::erase_if(enemyes, [](const TemplateRef& t) { return !t; });
    std::erase_if(PointSpawnEnemy, [](const Ref<GameObject>& p) { return !p; });
    if (enemyes.empty() || PointSpawnEnemy.empty()) {
        log::Error("{}: a spawner needs enemy templates and spawn points", gameObject().name());
        return;
    }
    Random& random = engine().random();
    for (int k = 0; k < countEnemy; ++k) {
        const Template& t = *enemyes[size_t(random.Range(0, int(enemyes.size())))];
        const GameObject& point = *PointSpawnEnemy[size_t(random.Range(0, int(PointSpawnEnemy.size())))];
        // Whole-number offsets from -4 to 3, as the upper end is excluded: a point at x = 10 gives
        // 6 to 13.
        const Vec3 at = point.transform().position() + Vec3(float(random.Range(-4, 4)), 0, float(random.Range(-4, 4)));
        const Quat yaw = math::EulerDegrees({0, random.Range(0.0f, 360.0f), 0});
        if (EnemiesOnline()) {
            EnemyNetwork::Current()->InstantiateSceneObject("Enemy/" + t.name(), at, yaw);
            continue;
        }
        // A failed enemy is logged and the others are still made.
        if (auto made = t.Instantiate(engine(), at, yaw, &transform()); !made)
            log::Error("{}: {}", gameObject().name(), made.error());
    }
}

}  // namespace hd
