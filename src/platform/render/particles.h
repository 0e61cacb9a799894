#pragma once
// A simple particle system: points emitted from the object in a cone around its forward,
// moving in a straight line under gravity, fading from the start to the end colour. With
// `collision` on, particles stop at the first collider of the physics world in their way and
// the contact listeners hear which objects they touched.
// Drawn as camera-facing round sprites. Simulated in Update with a random source of its own,
// so effects never shift the game's own random draws.
#include "platform/core/object.h"
#include "platform/core/random.h"

#include <functional>
#include <map>
#include <vector>

namespace hd {

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;
};

/// Where a particle touched a collider.
struct ParticleContact {
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 velocity{0};
};

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool loop = true;
    float duration = 1;        ///< seconds of emission per cycle
    float emissionRate = 20;   ///< particles per second while playing
    float startLifetime = 1;
    float startSpeed = 3;
    float startSize = 0.2f;
    float endSize = 0.05f;
    float coneAngle = 25;      ///< degrees around forward; 180 emits in every direction
    float gravity = 0;         ///< multiples of 9.81 m/s² downward
    Color startColor{1, 0.8f, 0.4f, 1};
    Color endColor{1, 0.3f, 0.1f, 0};
    int maxParticles = 256;
    bool collision = false;                ///< particles stop at colliders and report contacts
    uint32_t collidesWith = ~(1u << 2);    ///< layer mask; layer 2 is ignored by rays

    /// Called once per simulation step for each object particles touched, with every contact on it.
    using ContactListener = std::function<void(GameObject& other, const std::vector<ParticleContact>& contacts)>;
    int AddContactListener(ContactListener listener);
    void RemoveContactListener(int id);

    void Awake() override;
    void Update() override;

    void Play();
    /// Stops emitting; live particles run out their lives.
    void Stop();
    /// Emits `count` particles at once (bursts: blood, sparks, dust).
    void Emit(int count);
    /// The same from `from` instead of the object's place (one system serving many places).
    void Emit(int count, Vec3 from);
    /// Advances the simulation by `dt` seconds (Update calls it with the frame time).
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Colour and size of a particle at its age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

private:
    void MoveWithContacts(float dt);

    std::vector<Particle> particles_;
    std::map<int, ContactListener> contactListeners_;
    int nextListenerId_ = 1;
    Random random_;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;  // fractional particles owed to the emission rate
};

}  // namespace hd
