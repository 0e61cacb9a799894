#pragma once
// The game scene and a damage receiver that records what reaches it.
#include "combat/damage.h"
#include "combat/hit_box.h"
#include "platform/physics/rigidbody.h"
#include "support/game_scene.h"

#include <vector>

namespace hd::testing {

struct Hit {
    float damage;
    IDamage* killer;
    bool boom;
};

class Receiver : public Component, public IDamage, public IHealth {
public:
    std::vector<Hit> hits;
    int killedScore = 0;
    HitSource source = HitSource::world;
    void DamageMessage(float damage, KillerRef killer, bool boom) override {
        hits.push_back({damage, killer.get(), boom});
        health -= damage;
    }
    void Killed(int score) override { killedScore += score; }
    HitSource Source() const override { return source; }
    Transform& _transform() override { return transform(); }
};

class CombatTest : public GameScene {
protected:
    /// A character at `at` whose `parts` limbs each carry a kinematic body and a box.
    GameObject& Character(Vec3 at, int parts, Receiver** receiver = nullptr) {
        GameObject& root = engine.CreateObject("Character");
        root.transform().SetPosition(at);
        auto& r = root.AddComponent<Receiver>();
        if (receiver) *receiver = &r;
        for (int i = 0; i < parts; ++i) {
            GameObject& part = engine.CreateObject("Part" + std::to_string(i));
            part.transform().SetParent(&root.transform(), false);
            part.transform().SetLocalPosition({0, 0.1f * float(i), 0});
            part.AddComponent<Rigidbody>().SetIsKinematic(true);
            part.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
        }
        auto& ragdoll = root.AddComponent<RagdollHelper>();
        ragdoll.FindRagdolls();
        ragdoll.SettingRigidbody();
        return root;
    }
};

}  // namespace hd::testing
