#include "combat/effects.h"

#include "core/core.h"
#include "core/sound_manager.h"
#include "platform/render/particles.h"

namespace hd {
namespace {
struct BurstLook {
    int count;
    float speed, life, size, cone, gravity;
    Color start, end;
};

BurstLook LookOf(Burst kind) {
    switch (kind) {
    case Burst::blood: return {18, 3, 0.6f, 0.12f, 70, 1, {0.6f, 0.02f, 0.02f, 1}, {0.3f, 0, 0, 0}};
    case Burst::spark: return {12, 5, 0.3f, 0.06f, 80, 0.5f, {1, 0.9f, 0.5f, 1}, {1, 0.4f, 0.1f, 0}};
    case Burst::muzzle: return {8, 6, 0.08f, 0.15f, 15, 0, {1, 0.95f, 0.6f, 1}, {1, 0.5f, 0.1f, 0}};
    case Burst::fire: return {60, 7, 0.5f, 0.35f, 180, 0, {1, 0.7f, 0.2f, 1}, {0.4f, 0.1f, 0.05f, 0}};
    case Burst::smoke: return {30, 1.5f, 1.2f, 0.4f, 40, -0.05f, {0.5f, 0.5f, 0.5f, 0.7f}, {0.3f, 0.3f, 0.3f, 0}};
    case Burst::none: break;
    }
    return {0, 0, 0, 0, 0, 0, {}, {}};
}
}  // namespace

void SpawnBurst(Engine& engine, Burst kind, Vec3 position) {
    const BurstLook look = LookOf(kind);
    if (look.count == 0) return;
    GameObject& o = engine.CreateObject("Burst");
    o.transform().SetPosition(position);
    o.transform().SetRotation(math::EulerDegrees({-90, 0, 0}));  // forward points up
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.loop = false;
    ps.startSpeed = look.speed;
    ps.startLifetime = look.life;
    ps.startSize = look.size;
    ps.endSize = look.size * 0.3f;
    ps.coneAngle = look.cone;
    ps.gravity = look.gravity;
    ps.startColor = look.start;
    ps.endColor = look.end;
    ps.Emit(look.count);
    engine.Destroy(o, look.life + 0.1f);
}

const CombatSounds& CombatSounds::Get() {
    static const CombatSounds sounds = [] {
        CombatSounds s;
        s.shot.shotAudio = {synth::Noise("Shot", 0.18f, 3, 18), synth::Noise("Shot2", 0.2f, 5, 16)};
        s.shotgun.shotAudio = {synth::Noise("Shotgun", 0.35f, 7, 9)};
        s.swing.shotAudio = {synth::Sweep("Swing", 900, 250, 0.15f), synth::Sweep("Swing2", 800, 200, 0.17f)};
        s.hit.shotAudio = {synth::Noise("Hit", 0.08f, 13, 30), synth::Tone("Hit2", 140, 0.1f, 25)};
        s.explosion.shotAudio = {synth::Noise("Explosion", 0.9f, 17, 4)};
        s.reload.shotAudio = {synth::Notes("Reload", {1400, 900}, 0.06f)};
        s.step.shotAudio = {synth::Noise("Step", 0.06f, 19, 40), synth::Noise("Step2", 0.06f, 23, 40)};
        s.hurt.shotAudio = {synth::Sweep("Hurt", 420, 180, 0.2f)};
        return s;
    }();
    return sounds;
}

void PlayCombatSound(const AudioMix& mix) {
    if (Core::sound) Core::sound->PlayOneShot(mix);
}

}  // namespace hd
