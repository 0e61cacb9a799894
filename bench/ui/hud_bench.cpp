// A headless frame of the HUD with the inventory open on 200 entries: the toolkit's input,
// layout and draw-list work plus the ImGui painting of the null backend. Goal: 0.5 ms CPU.
#include "core/core.h"
#include "core/player_information_static.h"
#include "items/catalogue.h"
#include "items/inventory.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "ui/hud/game_ui.h"

#include <benchmark/benchmark.h>

namespace hd {
namespace {

void HudWithOpenInventory(benchmark::State& state) {
    Engine engine;
    engine.AddSystem<Input>();
    if (!Renderer::Create(engine, {.width = 1280, .height = 720, .headless = true})) {
        state.SkipWithError("no renderer");
        return;
    }
    auto& catalogue = engine.CreateObject("InventoryScript").AddComponent<InventoryScript>();
    if (!catalogue.Load()) {
        state.SkipWithError("no catalogue");
        return;
    }
    GameObject& record = engine.CreateObject("PlayerInformationStatic");
    auto& pis = record.AddComponent<PlayerInformationStatic>();
    auto& inventory = record.AddComponent<PlayerInventory>();
    pis.SetInventory(&inventory);
    Core::pis = &pis;
    for (int i = 0; i < 200; ++i)
        inventory.items.push_back(catalogue.GetFastItem(catalogue.allItems[size_t(i) % catalogue.allItems.size()]->ID,
                                                        engine.random()));
    auto& hud = engine.CreateObject("GameUI").AddComponent<GameUI>();
    hud.ShowInventory();
    engine.Frame();
    for (auto _ : state) engine.Frame();
    Core::Clear();
}
BENCHMARK(HudWithOpenInventory)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hd

BENCHMARK_MAIN();
