// The navigation system's frame step for 100 walking agents against bare dtCrowd::update on
// the same crowd, measured alternately in one run. The glue (parameters in, poses out) should
// cost at most a quarter on top of the crowd's own step. Prints both and the ratio.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/navigation/navigation.h"

#include <DetourCrowd.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

hd::NavGeometry Floor() {
    hd::NavGeometry g;
    g.AddBox(glm::translate(hd::Mat4(1), hd::Vec3(0, -0.25f, 0)), {80, 0.5f, 80});
    for (int i = -2; i <= 2; ++i) g.AddBox(glm::translate(hd::Mat4(1), hd::Vec3(i * 12.0f, 1.5f, 0)), {1, 3, 30});
    return g;
}

}  // namespace

int main() {
    hd::log::SetStderr(false);
    hd::Engine engine;
    auto& nav = hd::NavigationSystem::Of(engine);
    if (!nav.Build(Floor(), {}, "bench").ok()) return 1;
    std::vector<hd::NavMeshAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        hd::GameObject& o = engine.CreateObject("agent");
        o.transform().SetPosition({float(i % 10) * 1.5f - 30, 0, float(i / 10) * 1.5f - 7});
        agents.push_back(&o.AddComponent<hd::NavMeshAgent>());
    }
    dtCrowd* crowd = nav.crowdForMeasuring();
    if (!crowd) return 1;
    constexpr float dt = 1.0f / 60;
    constexpr int kRounds = 40, kSteps = 50;
    double glue = 0, bare = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Fresh destinations across the walls every round, so the agents keep walking.
        for (size_t i = 0; i < agents.size(); ++i)
            agents[i]->SetDestination({(round % 2 ? -30.0f : 30.0f) + float(i % 10), 0, float(i / 10) - 5});
        nav.Animate(dt);
        auto t0 = Clock::now();
        for (int s = 0; s < kSteps; ++s) nav.Animate(dt);
        auto t1 = Clock::now();
        for (int s = 0; s < kSteps; ++s) crowd->update(dt, nullptr);
        auto t2 = Clock::now();
        glue += std::chrono::duration<double, std::micro>(t1 - t0).count();
        bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double steps = double(kRounds * kSteps);
    std::printf("navigation step for 100 agents: %.1f us; bare dtCrowd::update: %.1f us; ratio %.3f (goal <= 1.25)\n",
                glue / steps, bare / steps, glue / bare);
    return glue / bare <= 1.25 ? 0 : 1;
}
