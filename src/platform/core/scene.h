#pragma once
// Levels registered by name as builders, loaded singly (replacing the current level)
// or additively (on top), at once or asynchronously with progress.
#include "platform/core/object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hd {

enum class LoadSceneMode { Single, Additive };

/// Builds a level's objects. Objects it creates belong to the level being loaded.
using SceneBuilder = std::function<void(Engine&)>;

/// Progress of an asynchronous level load. `progress` goes 0 to 1; `isDone` on a later frame.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool failed = false;  ///< the level is not registered; isDone is set so waiters go on
    std::string sceneName;
};

struct LoadedScene {
    SceneId id = -1;
    std::string name;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    /// Registers (or replaces) a level builder under `name`.
    void Register(std::string name, SceneBuilder builder);
    bool IsRegistered(const std::string& name) const { return builders_.count(name) != 0; }
    std::vector<std::string> registeredNames() const;

    /// Loads now: with Single, the objects of every loaded level (not the persistent ones)
    /// are destroyed first. Returns false (and logs) for an unknown name.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads over the next frames; the level is built on a later frame than the call.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    /// Destroys the objects of an additively loaded level. Returns false if it is not loaded.
    bool UnloadScene(const std::string& name);

    /// The level new objects go into outside of a builder (the last single-loaded one).
    const LoadedScene& activeScene() const { return active_; }
    SceneId sceneBeingBuilt() const { return building_; }
    /// True if a level with this name is loaded.
    bool IsLoaded(const std::string& name) const;
    const std::vector<LoadedScene>& loaded() const { return loaded_; }

    /// Engine hook: advances asynchronous loads once a frame.
    void AdvanceAsyncLoads();

private:
    struct PendingLoad {
        std::shared_ptr<AsyncOperation> operation;
        LoadSceneMode mode;
        int framesWaited = 0;
    };
    void Build(const std::string& name, LoadSceneMode mode);

    Engine& engine_;
    std::map<std::string, SceneBuilder> builders_;
    std::vector<LoadedScene> loaded_;
    LoadedScene active_;
    SceneId nextId_ = 1;
    SceneId building_ = -1;
    std::vector<PendingLoad> pending_;
};

}  // namespace hd
