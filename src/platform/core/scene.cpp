/*
 * Turns level names into objects by running the builder registered under the name. Immediate and
 * asynchronous loads both end in Build, which gives the level a fresh id and exposes it as the
 * level being built while the builder runs. Asynchronous requests wait in a queue until
 * AdvanceAsyncLoads has counted them through two calls.
 */
#include "platform/core/scene.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"

#include <algorithm>

namespace hd {

void SceneManager::Register(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

std::vector<std::string> SceneManager::registeredNames() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : builders_) names.push_back(name);
    return names;
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!IsRegistered(name)) {
        log::Error("Level \"{}\" is not registered", name);
        return false;
    }
    Build(name, mode);
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    operation->sceneName = name;
    if (!IsRegistered(name)) {
        log::Error("Level \"{}\" is not registered", name);
        operation->isDone = true;
        operation->failed = true;
        return operation;
    }
    pending_.push_back({operation, mode, 0});
    return operation;
}

void SceneManager::AdvanceAsyncLoads() {
    // A load is announced on the frame after the call and built on the one after that,
    // so callers always see at least one frame of progress.
    std::vector<PendingLoad> loads;
    // Emptying the queue first lets a builder request further loads during the loop: they land in
    // pending_ and are first counted on the next call.
    loads.swap(pending_);
    for (PendingLoad& load : loads) {
        // A request enters with 0. The first call makes it 1 and reports half progress, the second
        // makes it 2 and builds.
        if (++load.framesWaited < 2) {
            load.operation->progress = 0.5f;
            pending_.push_back(load);
            continue;
        }
        Build(load.operation->sceneName, load.mode);
        load.operation->progress = 1.0f;
        load.operation->isDone = true;
    }
}

void SceneManager::Build(const std::string& name, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        engine_.DestroyLevelObjects(-2);
        loaded_.clear();
    }
    // Ids are not reused, so loading one name twice additively gives two separate entries.
    LoadedScene scene{nextId_++, name};
    loaded_.push_back(scene);
    if (mode == LoadSceneMode::Single) active_ = scene;
    // A builder may itself load a level, so the outer id is put back after the inner build.
    const SceneId previous = building_;
    building_ = scene.id;
    // Copy: a builder may register levels.
    SceneBuilder builder = builders_.at(name);
    builder(engine_);
    building_ = previous;
}

bool SceneManager::UnloadScene(const std::string& name) {
    // If one name is loaded several times, the oldest copy is the one unloaded.
    auto it = std::find_if(loaded_.begin(), loaded_.end(), [&](const LoadedScene& s) { return s.name == name; });
    if (it == loaded_.end()) return false;
    engine_.DestroyLevelObjects(it->id);
    if (active_.id == it->id) active_ = {};
    loaded_.erase(it);
    return true;
}

bool SceneManager::IsLoaded(const std::string& name) const {
    return std::any_of(loaded_.begin(), loaded_.end(), [&](const LoadedScene& s) { return s.name == name; });
}

}  // namespace hd
