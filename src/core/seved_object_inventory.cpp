/*
 * Links a saved container to the stored game state: it fetches contents by id at start, decides
 * whether they are due for renewal, and hands them back when the game is saved. The contents live
 * in `items` until a SavedContents component is bound, and in that component afterwards.
 */
#include "core/seved_object_inventory.h"

#include "core/fresh_random.h"
#include "core/player_information_static.h"

#include <algorithm>

namespace hd {

void SevedObjectInventory::Awake() {
    if (!contents)
        if (auto* container = gameObject().GetComponent<SavedContents>()) Bind(container);
}

void SevedObjectInventory::Bind(SavedContents* container) {
    contents = container;
    if (container) container->Restore(std::move(items), idObject);
    // The bound container now holds the contents, so no second copy stays behind.
    items.clear();
}

void SevedObjectInventory::RestoreItems(std::vector<FastItem> stored) {
    if (contents) contents->Restore(std::move(stored), idObject);
    else items = std::move(stored);
}

void SevedObjectInventory::Start() {
    if (!waitStart) WaitStart();
}

void SevedObjectInventory::WaitStart() {
    const auto& state = PlayerInformationStatic::gameState;
    // Without a loaded state the container is not registered either, so SaveObjects will skip it.
    if (!state) return;
    state->GetSevedObjectInventory(*this);
    if (std::find(sevedObjects.begin(), sevedObjects.end(), this) == sevedObjects.end()) sevedObjects.push_back(this);
    // The stored record must be loaded first, because it brings the saved timeLast; a container
    // with no record still has the smallest date and is due at once. With timeLast on the 4th and
    // network time on the 5th at 10:00, the next renewal becomes the 6th at 10:00 and initGenerate
    // turns false.
    if (updateTime && timeLast <= TimeManager::DataNet) {
        timeLast = TimeManager::DataNet + std::chrono::days{1};
        SetInitGenerate(false);
    } else {
        SetInitGenerate(true);
    }
}

void SevedObjectInventory::SetInitGenerate(bool generated) {
    initGenerate = generated;
    if (contents) contents->SetInitGenerate(generated);
}

// The list holds raw pointers, so a destroyed container has to leave it before the next
// SaveObjects.
void SevedObjectInventory::OnDestroy() { std::erase(sevedObjects, this); }

void SevedObjectInventory::SaveObjects() {
    auto& state = PlayerInformationStatic::gameState;
    if (!state) return;
    for (SevedObjectInventory* container : sevedObjects)
        if (container) state->AddObjectStatic(ObjectsStatic::From(*container));
}

void SevedObjectInventory::SetIDObject(int buildIndex) {
    idObject = std::to_string(buildIndex) + "_" + std::to_string(FreshRandom(0, 1000));
}

}  // namespace hd
