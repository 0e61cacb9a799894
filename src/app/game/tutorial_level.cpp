/*
 * Registers a builder that the engine's scene list runs for the level "Tutorial". The builder
 * instantiates the level document first, because the later steps fill its containers and look up
 * its children by name. It then adds the sun and sets the rendering and ambient sound. If the
 * document cannot be made, it logs the error and leaves the rest undone.
 */
#include "app/game/tutorial_level.h"

#include "app/game/shelter_loot.h"
#include "core/core.h"
#include "core/sound_manager.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/crafting.h"
#include "items/loot.h"
#include "platform/core/log.h"
#include "platform/core/engine.h"
#include "platform/render/lighting.h"
#include "platform/render/renderer.h"
#include "platform/template/template.h"

namespace hd::app {
void RegisterTutorialLevel(Engine& engine) {
    engine.scenes().Register("Tutorial", [](Engine& e) {
        auto level = Instantiate(e, "Tutorial/Tutorial");
        if (!level) {
            log::Error("The tutorial level cannot be made: {}", level.error());
            return;
        }
        FillShelterContainers(e);
        // A new character's coins always reach the tutorial trader's stock of basics.
        if (Transform* trader = (*level)->transform().Find("Trader")) MakeTrader(trader->gameObject(), "TutorialTrader");
        if (Transform* bench = (*level)->transform().Find("Workbench")) bench->gameObject().AddComponent<Workbench>();
        GameObject& sun = e.CreateObject("Sun");
        // As a child of the level's root, the sun goes away together with the level.
        sun.transform().SetParent(&(*level)->transform(), false);
        sun.transform().SetLocalRotation(math::EulerDegrees({50, 30, 0}));
        sun.AddComponent<DirectionalLight>().shadowDistance = 60;
        // The renderer outlives a level, so settings changed by the one before would otherwise
        // carry over.
        if (Renderer* renderer = e.FindSystem<Renderer>()) renderer->settings = RenderSettings{};
        // An open-air course under the sun: the world's day bed, not the last level's.
        if (Core::sound) Core::sound->SetAmbient(AmbientKind::worldDay);
    });
}

}  // namespace hd::app
