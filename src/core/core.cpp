/*
 * Drops each registry entry and lowers the loading flag; entries are weak handles or plain
 * pointers, so the objects they named are not destroyed here.
 */
#include "core/core.h"

namespace hd {

void Core::Clear() {
    gameManager = nullptr;
    enemies = nullptr;
    assetObjectsRoom = nullptr;
    inventory = nullptr;
    player = nullptr;
    pis = nullptr;
    proceduralGenerate = nullptr;
    hud = nullptr;
    sound = nullptr;
    online = nullptr;
    onlineGame = nullptr;
    tutorial = nullptr;
    social = nullptr;
    openWorldMap = nullptr;
    mapSerializable = nullptr;
    buildingSystem = nullptr;
    loading = false;
}

}  // namespace hd
