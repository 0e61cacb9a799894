#include "combat/find_enemy.h"

#include "combat/hit_box.h"
#include "platform/physics/colliders.h"

namespace hd {
namespace {
GameObject* EnemyOf(Collider& other) {
    if (other.gameObject().layer() != combat_layers::kEnemyHitBox) return nullptr;
    auto* box = other.gameObject().GetComponent<HitBox>();
    return box ? box->root.get() : nullptr;
}
}  // namespace

void FindEnemy::Awake() {
    if (player) return;
    for (Transform* t = &transform(); t && !player; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if ((player = WeakInterface<ITargetsOwner>::Of(c.get()))) break;
}

void FindEnemy::OnTriggerEnter(Collider& other) {
    if (GameObject* enemy = EnemyOf(other); enemy && player) player->AddTarget(*enemy);
}

void FindEnemy::OnTriggerExit(Collider& other) {
    if (GameObject* enemy = EnemyOf(other); enemy && player) player->RemoveTarget(*enemy);
}

}  // namespace hd
