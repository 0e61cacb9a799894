#pragma once
// The engine: owns the objects, the clock, the routines, the levels and the systems
// (physics, animation, rendering, network...) and runs one frame at a time:
//
//  1. frame start: main-thread queue drained, systems' BeginFrame (window events, input)
//  2. fixed steps while the accumulator holds one: FixedUpdate, systems' FixedStep
//     (physics and its callbacks), then routines waiting for a fixed step
//  3. Update of every started component, then routines (frames, seconds, conditions)
//  4. systems' Animate (animation controllers and their events)
//  5. LateUpdate (cameras follow here)
//  6. systems' Network (incoming messages applied, outgoing streams sent)
//  7. systems' Render (null renderer headless), then end-of-frame routines
//  8. queued destroys, then Start of components created this frame
#include "platform/core/component_index.h"
#include "platform/core/main_queue.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hd {

/// An engine-wide service that takes part in the frame (physics world, renderer, network...).
/// Override the stages it needs. Systems run in ascending `order()` within each stage.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int order() const { return 0; }
    virtual void BeginFrame() {}
    virtual void FixedStep(float /*dt*/) {}
    virtual void Animate(float /*dt*/) {}
    virtual void Network() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    /// Called when the application is paused or resumed, after components' OnApplicationPause.
    virtual void ApplicationPause(bool /*paused*/) {}
    /// Called once when the application quits, after components' OnApplicationQuit.
    virtual void Shutdown() {}
};

struct EngineOptions {
    bool headless = true;   ///< virtual clock; systems should use null backends
    uint64_t seed = 1;      ///< seed of the engine's random source
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineOptions& options() const { return options_; }
    bool headless() const { return options_.headless; }

    // --- objects ---------------------------------------------------------------
    /// Creates an active object in the level being built, or else the active level.
    GameObject& CreateObject(std::string name = "GameObject");
    /// Destroys the object, its children and components at the end of the frame
    /// (after `delaySeconds` of scaled time if given).
    void Destroy(GameObject& object, float delaySeconds = 0);
    void Destroy(Component& component);
    /// Keeps a root object (and its children) across level changes.
    void DontDestroyOnLoad(GameObject& object);

    /// First active object with this name / tag, or null.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    /// Every live component of type T on active objects.
    template <typename T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        components_.VisitUntil(ComponentSet::Active, [&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
            return false;
        });
        return out;
    }
    template <typename T>
    T* FindComponent() const {
        T* found = nullptr;
        components_.VisitUntil(ComponentSet::Active, [&](Component& c) { return (found = dynamic_cast<T*>(&c)) != nullptr; });
        return found;
    }
    /// Calls `visit(T&)` for every enabled component of type T on an active object, in
    /// creation order. Walks only the enabled members of T's family, not every component.
    template <typename T, typename Visit>
    void ForEachEnabled(Visit&& visit) const {
        const size_t family = components_.FamilyOf(
            typeid(T), [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
        components_.VisitFamilyUntil(family, ComponentSet::Enabled, [&](Component& c) {
            visit(static_cast<T&>(c));
            return false;
        });
    }
    /// Every object not yet destroyed (any level, active or not).
    std::vector<GameObject*> objects() const;
    size_t objectCount() const { return objectCount_; }

    // --- frame -----------------------------------------------------------------
    /// Runs one whole frame.
    void Frame();
    /// Calls OnApplicationPause on every component (and flushes systems' state through them).
    void Pause(bool paused);
    /// Calls OnApplicationFocus on every component when the focus changes (a repeated report
    /// of the same state, as minimising gives with focus loss, does nothing).
    void Focus(bool focused);
    bool focused() const { return focused_; }
    /// Calls OnApplicationQuit on every component, then systems' Shutdown. Idempotent.
    void Quit();
    /// Asks the main loop to stop after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Clock& clock() { return *clock_; }
    void SetClock(std::unique_ptr<Clock> clock);

    Random& random() { return random_; }
    MainThreadQueue& mainQueue() { return mainQueue_; }
    SceneManager& scenes() { return scenes_; }

    // --- systems -----------------------------------------------------------------
    /// Adds a system; the engine owns it. One system per type.
    template <typename T, typename... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        AddSystem(std::type_index(typeid(T)), std::move(system));
        return ref;
    }
    template <typename T>
    T* FindSystem() const {
        auto it = systemsByType_.find(std::type_index(typeid(T)));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // --- routines (used by Component) ---------------------------------------------
    std::shared_ptr<RoutineState> StartRoutine(Component& owner, Routine routine);
    void StopRoutine(const std::shared_ptr<RoutineState>& state);
    void StopRoutinesOf(Component& owner);
    size_t runningRoutineCount() const;
    /// Physics steps run since start (what Wait::FixedStep counts).
    int64_t fixedStepCount() const { return fixedStepCount_; }
    /// The shared record of a routine known by its raw state (nested routines link to parents).
    std::shared_ptr<RoutineState> FindRoutine(const RoutineState& state) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;
    friend class SceneManager;

    void AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system);
    void RegisterComponent(Component& component);
    void ActivateComponent(Component& component);    // Awake/OnEnable as the hierarchy allows
    void DeactivateComponent(Component& component);  // OnDisable and routines stopped
    void OnHierarchyActiveChanged(GameObject& object, bool wasActive);
    void PropagateActive(GameObject& object, bool active, bool isRoot);
    void DestroyQueued();
    /// Destroy hooks of a subtree; appends its objects (parents first) to `dying`.
    void RetireSubtree(GameObject& root, std::vector<GameObject*>& dying);
    void FreeObjects(const std::vector<GameObject*>& dying);
    void DestroyObjects(const std::vector<Ref<GameObject>>& roots);
    void DestroyComponentNow(Component& component);
    /// Puts the component in the sets its state gives (see ComponentSet).
    void Track(Component& component);
    /// Track for an object and the descendants whose activity follows it.
    void TrackSubtree(GameObject& object);
    void ForEachComponent(ComponentSet set, void (Component::*hook)());
    void ForEachEnabledComponent(const std::function<void(Component&)>& visit);
    void RunPendingStarts();
    void Resume(const std::shared_ptr<RoutineState>& state);
    void ResumeWaiting(WaitKind kind);
    void FinishRoutine(const std::shared_ptr<RoutineState>& state);
    void DestroyRoutine(const std::shared_ptr<RoutineState>& state);
    void DestroyLevelObjects(SceneId scene);
    SceneId SceneForNewObject() const;

    EngineOptions options_;
    Time time_;
    std::unique_ptr<Clock> clock_;
    double lastNow_ = 0;
    double fixedAccumulator_ = 0;
    Random random_;
    MainThreadQueue mainQueue_;
    SceneManager scenes_;

    std::vector<std::unique_ptr<GameObject>> objects_;  // every object, owned here
    size_t objectCount_ = 0;  // objects not queued for destruction
    int64_t fixedStepCount_ = 0;
    ComponentIndex components_;  // creation (update) order; empty slots compacted at frame end
    std::vector<Ref<Component>> pendingStart_;  // refs: a destroyed entry reads null, no search
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::shared_ptr<RoutineState>> routines_;

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemsByType_;
    bool quitRequested_ = false;
    bool quitDone_ = false;
    bool focused_ = true;
};

}  // namespace hd
