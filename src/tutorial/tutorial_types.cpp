/*
 * Gathers the registration of the tutorial's controller, objects and enemies into one call, so a
 * caller needs only this function.
 */
#include "tutorial/tutorial_types.h"

#include "tutorial/tutorial_controller.h"
#include "tutorial/tutorial_enemies.h"
#include "tutorial/tutorial_objects.h"

namespace hd {

void RegisterTutorialTypes(Registry& registry) {
    TutorialController::Register(registry);
    RegisterTutorialObjects(registry);
    RegisterTutorialEnemies(registry);
}

}  // namespace hd
