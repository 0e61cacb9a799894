/*
 * Synthesises the game's sound effects from seeded noise and simple waves, and finds them by name
 * or by surface. Make builds the whole bank from a few recipes: MakeBurst for steps, hits and
 * shots, Whoosh for swings and sliding, MakeCall for voices, Chirp for short tones, and Layer to
 * combine finished clips. Variants and Calls run a recipe several times with small random changes,
 * so one mix holds several different takes. One random generator runs through all of it, so the
 * order of the calls is part of the result.
 */
#include "core/sound_bank.h"

#include "platform/audio/synth_tools.h"

#include <cmath>
#include <string>
#include <utility>

namespace hd {
namespace {

using synth::Generate;
using synth::Hit;
using synth::HighPass;
using synth::kTwoPi;
using synth::LowPass;
using synth::Rng;

// Ringing partials (Hz, relative level) of struck metal or wood.
struct Partial {
    float frequency, level;
};

// Each partial fades faster than the one before it, at decay times its position, so the list
// should run from low to high. With kMetalRing and a decay of 14, the 420 Hz partial fades at 14
// per second and the 2650 Hz one at 56; after 0.05 s they are at about 50% and 6% of their levels.
float Partials(const std::vector<Partial>& partials, float t, float decay) {
    float s = 0;
    for (size_t i = 0; i < partials.size(); ++i)
        s += partials[i].level * std::sin(kTwoPi * partials[i].frequency * t) * std::exp(-decay * float(i + 1) * t);
    return s;
}

// A burst of filtered noise with a thump under it: the body of steps, hits and shots.
struct Burst {
    float seconds;
    float lowCut, highCut;  ///< band of the noise (Hz)
    float noiseDecay;       ///< per second
    float thump, thumpDecay;  ///< pitch (Hz) and fall of the low body; 0 for none
    float level;
};

ClipRef MakeBurst(std::string name, Rng& rng, Burst b, std::vector<Partial> ring = {}, float ringDecay = 0) {
    LowPass low(b.highCut);
    HighPass high(b.lowCut);
    // The clip's noise gets its own generator, so the shared one advances by the same two calls
    // however long the clip is.
    Rng noise(rng.Next());
    const float detune = rng.Range(0.94f, 1.06f);
    // `ring` is this call's own copy, so the detuning does not build up in the shared tables. The
    // thump uses the same factor, which keeps the body and the ring in tune with each other.
    for (Partial& p : ring) p.frequency *= detune;
    return Generate(std::move(name), b.seconds, [&](float t) {
        float s = high(low(noise.White())) * Hit(t, 0.002f, b.noiseDecay);
        // The factor (1 - 0.3t) makes the thump fall in pitch: its momentary frequency is the
        // start pitch times (1 - 0.6t). The shotgun's 75 Hz is down to about 43 Hz at 0.7 s.
        // Beyond roughly 1.67 s the pitch would start rising again, and the longest burst here is
        // 1.6 s.
        if (b.thump > 0) s += 0.8f * std::sin(kTwoPi * b.thump * detune * t * (1 - 0.3f * t)) * Hit(t, 0.003f, b.thumpDecay);
        // Partials already contains the fade, so the envelope is given a decay of 0.
        if (!ring.empty()) s += Partials(ring, t, ringDecay) * Hit(t, 0.001f, 0);
        return b.level * s;
    });
}

AudioMix Variants(const std::string& name, Rng& rng, int count, Burst b, std::vector<Partial> ring = {}, float ringDecay = 0) {
    AudioMix mix;
    for (int i = 0; i < count; ++i) {
        // Each take starts again from the base recipe, so the random changes do not add up from
        // one take to the next.
        Burst v = b;
        v.highCut *= rng.Range(0.85f, 1.15f);
        v.noiseDecay *= rng.Range(0.9f, 1.1f);
        mix.shotAudio.push_back(MakeBurst(name + std::to_string(i + 1), rng, v, ring, ringDecay));
    }
    return mix;
}

// Noise rising and falling through a band: swings, rolls, sliding doors.
ClipRef Whoosh(std::string name, Rng& rng, float seconds, float fromCut, float toCut, float level) {
    LowPass low(fromCut);
    HighPass high(120);
    Rng noise(rng.Next());
    return Generate(std::move(name), seconds, [&](float t) {
        const float x = t / seconds;
        // The cutoff slides in a straight line from start to end: a sweep from 700 to 3200 Hz
        // stands at 1950 Hz halfway. The half sine below is zero at both ends and highest in the
        // middle, so the noise starts and stops without a click.
        low.SetCutoff(fromCut + (toCut - fromCut) * x);
        return level * high(low(noise.White())) * std::sin(std::numbers::pi_v<float> * x);
    });
}

// A throat: a buzzing source at a wandering pitch through a moving low-pass, with breath.
struct Throat {
    float seconds, pitch, pitchSwing, wobble;  ///< Hz, relative swing over the call, vibrato Hz
    float brightness;                          ///< low-pass cutoff (Hz)
    float breath, level;
};

ClipRef MakeCall(std::string name, Rng& rng, Throat c) {
    LowPass formant(c.brightness);
    LowPass body(c.brightness * 0.4f);
    Rng noise(rng.Next());
    // Moves the moment at which the pitch swing peaks: at 0.6 it comes about 31% into the call, at
    // 1.4 about 61%.
    const float shape = rng.Range(0.6f, 1.4f);
    float phase = 0;
    return Generate(std::move(name), c.seconds, [&](float t) {
        const float x = t / c.seconds;
        // The swing is relative, and a negative one dips. Before detuning, the mutant's 320 Hz
        // with 0.6 peaks at 512 Hz, and the player's 190 Hz with -0.25 drops to about 143 Hz.
        const float contour = 1 + c.pitchSwing * std::sin(std::numbers::pi_v<float> * std::pow(x, shape));
        const float f = c.pitch * contour * (1 + 0.04f * std::sin(kTwoPi * c.wobble * t));
        // The phase is summed sample by sample, because computing it as f times t would make it
        // jump whenever the pitch moves. This, like the filters, needs the samples to be produced
        // once each and in time order.
        phase += f / synth::kSampleRate;
        phase -= std::floor(phase);
        const float saw = 2 * phase - 1 + 0.3f * noise.White() * c.breath;
        const float voiced = formant(saw) * 0.7f + body(saw) * 0.6f;
        // The factor 1.15 ends the half sine early, at about 87% of the call, and the rest is
        // silent: a call of 1 s has faded out by 0.87 s.
        const float envelope = std::sin(std::numbers::pi_v<float> * std::min(1.f, x * 1.15f));
        return c.level * (voiced + c.breath * 0.25f * noise.White()) * envelope;
    });
}

AudioMix Calls(const std::string& name, Rng& rng, int count, Throat c) {
    AudioMix mix;
    for (int i = 0; i < count; ++i) {
        Throat v = c;
        v.seconds *= rng.Range(0.85f, 1.2f);
        v.pitch *= rng.Range(0.85f, 1.15f);
        mix.shotAudio.push_back(MakeCall(name + std::to_string(i + 1), rng, v));
    }
    return mix;
}

// Short tones one after another: pick-ups and interface sounds.
ClipRef Chirp(std::string name, Rng& rng, const std::vector<float>& notes, float noteSeconds, float decay, float level) {
    const float pitch = rng.Range(0.97f, 1.03f);
    // `notes` must not be empty, as size() - 1 below would wrap round. The extra 0.05 s lets the
    // last note ring on.
    return Generate(std::move(name), noteSeconds * float(notes.size()) + 0.05f, [&](float t) {
        // The clamp keeps the tail on the last note. For two notes of 0.07 s the clip lasts 0.19
        // s, and at 0.15 s the index would be 2 but stays 1. The envelope runs on the time within
        // the note, so each note is struck anew.
        const size_t n = std::min(notes.size() - 1, size_t(t / noteSeconds));
        const float local = t - float(n) * noteSeconds;
        const float f = notes[n] * pitch;
        return level * (std::sin(kTwoPi * f * t) + 0.3f * std::sin(kTwoPi * 2 * f * t)) * Hit(local, 0.002f, decay);
    });
}

// A clip made of others laid over each other at the given start times.
ClipRef Layer(std::string name, const std::vector<std::pair<float, ClipRef>>& parts) {
    float seconds = 0;
    // The clip lasts until its latest part ends: for the closing door, a slide of 0.45 s and a
    // thunk of 0.25 s starting at 0.4 s give 0.65 s.
    for (const auto& [at, clip] : parts) seconds = std::max(seconds, at + clip->length());
    return Generate(std::move(name), seconds, [&](float t) {
        float s = 0;
        for (const auto& [at, clip] : parts) {
            const long i = long((t - at) * synth::kSampleRate);
            // The sign is checked before the cast, since a negative index turned into size_t would
            // become huge. Parts that have not begun or have already ended add nothing.
            if (i >= 0 && size_t(i) < clip->samples.size()) s += clip->samples[size_t(i)];
        }
        return s;
    });
}

const std::vector<Partial> kMetalRing = {{420, 0.5f}, {1130, 0.35f}, {1870, 0.25f}, {2650, 0.15f}};
const std::vector<Partial> kWoodRing = {{190, 0.5f}, {470, 0.3f}, {890, 0.12f}};

}  // namespace

SoundBank SoundBank::Make(uint32_t seed) {
    // Every recipe draws from this one generator, so adding, removing or moving a call changes the
    // sounds made after it, even if their own numbers stay the same.
    Rng rng(seed);
    SoundBank b;
    // Steps: soft, short, a body per surface.
    b.steps[size_t(Surface::concrete)] = Variants("Step.Concrete", rng, 3, {0.09f, 200, 1600, 55, 95, 45, 0.45f});
    b.steps[size_t(Surface::tiles)] = Variants("Step.Tiles", rng, 3, {0.08f, 900, 4200, 70, 140, 60, 0.4f});
    b.steps[size_t(Surface::metal)] =
        Variants("Step.Metal", rng, 3, {0.22f, 300, 3000, 60, 110, 45, 0.35f}, kMetalRing, 14);
    // The burst values follow the field order of Burst. A thump of 0 leaves the low body out; here
    // the wood partials take its place.
    b.steps[size_t(Surface::wood)] = Variants("Step.Wood", rng, 3, {0.12f, 150, 1200, 50, 0, 0, 0.35f}, kWoodRing, 28);
    b.steps[size_t(Surface::soil)] = Variants("Step.Soil", rng, 3, {0.12f, 80, 700, 32, 70, 35, 0.5f});
    b.steps[size_t(Surface::grass)] = Variants("Step.Grass", rng, 3, {0.16f, 1800, 6500, 22, 0, 0, 0.45f});

    b.hits[size_t(HitMaterial::flesh)] = Variants("Hit.Flesh", rng, 3, {0.16f, 60, 900, 30, 105, 26, 0.7f});
    b.hits[size_t(HitMaterial::metal)] =
        Variants("Hit.Metal", rng, 3, {0.6f, 800, 6000, 50, 0, 0, 0.4f}, kMetalRing, 6);
    b.hits[size_t(HitMaterial::concrete)] = Variants("Hit.Concrete", rng, 3, {0.25f, 400, 5000, 28, 120, 40, 0.55f});
    b.hits[size_t(HitMaterial::wood)] = Variants("Hit.Wood", rng, 3, {0.2f, 200, 2500, 45, 0, 0, 0.45f}, kWoodRing, 20);

    b.shots[size_t(ShotKind::pistol)] = Variants("Shot.Pistol", rng, 3, {0.3f, 150, 7000, 16, 150, 30, 0.8f});
    b.shots[size_t(ShotKind::rifle)] = Variants("Shot.Rifle", rng, 2, {0.55f, 100, 9000, 10, 110, 16, 0.9f});
    b.shots[size_t(ShotKind::smg)] = Variants("Shot.Smg", rng, 3, {0.18f, 250, 6500, 26, 170, 40, 0.7f});
    b.shots[size_t(ShotKind::shotgun)] = Variants("Shot.Shotgun", rng, 2, {0.7f, 60, 4500, 7, 75, 9, 1.f});
    b.shots[size_t(ShotKind::launcher)] = Variants("Shot.Launcher", rng, 2, {0.4f, 60, 1400, 14, 95, 10, 0.9f});
    for (int i = 0; i < 3; ++i)
        b.shots[size_t(ShotKind::melee)].shotAudio.push_back(
            Whoosh("Shot.Melee" + std::to_string(i + 1), rng, rng.Range(0.16f, 0.24f), 700, 3200, 1.2f));

    b.roll.shotAudio = {Whoosh("Roll1", rng, 0.45f, 300, 900, 1.4f), Whoosh("Roll2", rng, 0.5f, 260, 800, 1.4f)};
    // Made once and used by both doors, so opening and closing share the same latch sound.
    const ClipRef thunk = MakeBurst("Thunk", rng, {0.25f, 60, 900, 25, 70, 18, 0.8f}, kMetalRing, 16);
    b.doorOpen.shotAudio = {Layer("Door.Open", {{0, thunk}, {0.05f, Whoosh("Slide", rng, 0.55f, 400, 1800, 0.9f)}})};
    b.doorClose.shotAudio = {Layer("Door.Close", {{0, Whoosh("Slide", rng, 0.45f, 1600, 500, 0.9f)}, {0.4f, thunk}})};
    const ClipRef click = MakeBurst("Click", rng, {0.05f, 2000, 9000, 120, 0, 0, 0.5f}, kMetalRing, 40);
    b.reload.shotAudio = {Layer("Reload", {{0, click}, {0.18f, click}, {0.42f, MakeBurst("Rack", rng, {0.12f, 800, 6000, 45, 0, 0, 0.6f}, kMetalRing, 30)}})};
    // Low noise decay rates, about 3 per second against 16 for the pistol, give the explosions
    // their long tail.
    b.explosion.shotAudio = {MakeBurst("Explosion1", rng, {1.6f, 25, 1800, 2.8f, 48, 3, 1.f}),
                             MakeBurst("Explosion2", rng, {1.4f, 25, 1500, 3.2f, 42, 3.5f, 1.f})};
    b.pickUp.shotAudio = {Chirp("PickUp", rng, {660, 990}, 0.07f, 30, 0.3f)};
    b.uiClick.shotAudio = {Chirp("Tap", rng, {1800}, 0.03f, 120, 0.3f)};
    b.uiBack.shotAudio = {Chirp("Ui.Back", rng, {900, 700}, 0.04f, 80, 0.3f)};

    b.zombieGroan = Calls("Zombie.Groan", rng, 4, {1.1f, 85, 0.25f, 4, 650, 0.5f, 0.6f});
    b.mutantScream = Calls("Mutant.Scream", rng, 3, {0.8f, 320, 0.6f, 11, 2600, 0.8f, 0.55f});
    b.raiderShout = Calls("Raider.Shout", rng, 3, {0.35f, 150, 0.3f, 6, 1400, 0.3f, 0.5f});
    b.playerHurt = Calls("Player.Hurt", rng, 2, {0.25f, 190, -0.25f, 7, 1500, 0.35f, 0.5f});
    return b;
}

Surface StepSurfaceOf(SurfaceKind kind, Surface fallback) {
    switch (kind) {
    case SurfaceKind::concrete:
    case SurfaceKind::asphalt: return Surface::concrete;
    case SurfaceKind::tiles: return Surface::tiles;
    case SurfaceKind::paintedMetal:
    case SurfaceKind::rustedMetal: return Surface::metal;
    case SurfaceKind::wood: return Surface::wood;
    // Rugs, bodies and earth all give the same muffled thud.
    case SurfaceKind::fabric:
    case SurfaceKind::skin:
    case SurfaceKind::soil: return Surface::soil;
    case SurfaceKind::grass: return Surface::grass;
    case SurfaceKind::none:
    case SurfaceKind::count: break;
    }
    // Reached for none and count, and for a kind that has no case above; the caller's surface then
    // decides the step.
    return fallback;
}

// Hits are grouped more coarsely than steps: tiles count as concrete, and soil or grass as flesh.
// A kind without a case of its own ends up as concrete.
HitMaterial HitMaterialOf(SurfaceKind kind) {
    switch (kind) {
    case SurfaceKind::paintedMetal:
    case SurfaceKind::rustedMetal: return HitMaterial::metal;
    case SurfaceKind::wood: return HitMaterial::wood;
    // Soft things swallow a shot with a dull thump.
    case SurfaceKind::fabric:
    case SurfaceKind::skin:
    case SurfaceKind::soil:
    case SurfaceKind::grass: return HitMaterial::flesh;
    case SurfaceKind::concrete:
    case SurfaceKind::tiles:
    case SurfaceKind::asphalt:
    case SurfaceKind::none:
    case SurfaceKind::count: break;
    }
    return HitMaterial::concrete;
}

const SoundBank& SoundBank::Get() {
    // Built on the first call, which therefore pays for synthesising the whole bank. The fixed
    // seed gives the same takes in every run.
    static const SoundBank bank = Make(0x50d5u);
    return bank;
}

const AudioMix* SoundBank::Find(std::string_view name) const {
    // A name's position is used directly as the index into the matching mix array, so these three
    // lists must keep the order of the Surface, HitMaterial and ShotKind enumerators.
    static constexpr std::string_view kSurfaces[] = {"Concrete", "Tiles", "Metal", "Wood", "Soil", "Grass"};
    static constexpr std::string_view kMaterials[] = {"Flesh", "Metal", "Concrete", "Wood"};
    static constexpr std::string_view kShots[] = {"Pistol", "Rifle", "Smg", "Shotgun", "Launcher", "Melee"};
    auto pick = [&](std::string_view prefix, const auto& names, const auto& mixes) -> const AudioMix* {
        if (!name.starts_with(prefix)) return nullptr;
        // The rest of the name must match exactly: "Step.Tiles" leaves "Tiles", position 1, and
        // returns steps[1]. A numbered take such as "Step.Tiles1" finds nothing.
        for (size_t i = 0; i < std::size(names); ++i)
            if (name.substr(prefix.size()) == names[i]) return &mixes[i];
        return nullptr;
    };
    if (auto* m = pick("Step.", kSurfaces, steps)) return m;
    if (auto* m = pick("Hit.", kMaterials, hits)) return m;
    if (auto* m = pick("Shot.", kShots, shots)) return m;
    // These keys name mixes and are independent of the clip names given in Make: "Ui.Click"
    // returns the mix whose clip is called "Tap". The returned pointer refers into this bank and
    // is valid only as long as the bank is.
    const std::pair<std::string_view, const AudioMix*> named[] = {
        {"Roll", &roll}, {"Door.Open", &doorOpen}, {"Door.Close", &doorClose}, {"Reload", &reload},
        {"Explosion", &explosion}, {"PickUp", &pickUp}, {"Ui.Click", &uiClick}, {"Ui.Back", &uiBack},
        {"Zombie.Groan", &zombieGroan}, {"Mutant.Scream", &mutantScream}, {"Raider.Shout", &raiderShout},
        {"Player.Hurt", &playerHurt}};
    for (const auto& [key, mix] : named)
        if (name == key) return mix;
    return nullptr;
}

}  // namespace hd
