/*
 * Runs the frame and owns the objects, systems and routines. Frame goes through fixed stages and
 * ends with the queued destroys, so an object destroyed mid-frame stays in memory until then.
 * Flags on each component decide which hooks it gets, and Track copies them into the index the
 * loops walk, so it must follow a change to those flags. Destroy only marks and queues;
 * DestroyQueued runs the last hooks and frees. Routines are resumed at set points between the
 * stages, according to what they wait for.
 */
#include "platform/core/engine.h"

#include "platform/core/log.h"

#include <algorithm>

namespace hd {
namespace {
constexpr SceneId kAllLevels = -2;  // every level object, not the persistent ones

template <typename T>
void EraseValue(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(options),
      clock_(options.headless ? std::unique_ptr<Clock>(new VirtualClock) : std::unique_ptr<Clock>(new RealClock)),
      random_(options.seed),
      scenes_(*this) {
    // The first frame's delta is measured from this reading.
    lastNow_ = clock_->Now();
}

Engine::~Engine() {
    // Destroy every object while the systems they talk to still exist.
    for (auto& object : objects_)
        if (object && !object->transform().parent()) Destroy(*object);
    DestroyQueued();
    // Systems go after the objects, and from the back of the list, the reverse of the order in
    // which Frame calls them.
    objects_.clear();
    while (!systems_.empty()) systems_.pop_back();
}

void Engine::SetClock(std::unique_ptr<Clock> clock) {
    clock_ = std::move(clock);
    // Two clocks need not share a zero, so the next delta must start from the new clock's reading.
    lastNow_ = clock_->Now();
}

// --- objects -------------------------------------------------------------------------

SceneId Engine::SceneForNewObject() const {
    SceneId building = scenes_.sceneBeingBuilt();
    return building >= 0 ? building : scenes_.activeScene().id;
}

GameObject& Engine::CreateObject(std::string name) {
    std::unique_ptr<GameObject> object(new GameObject(*this, std::move(name), SceneForNewObject()));
    // Must always match the object's place in objects_; FreeObjects uses it to remove without
    // searching.
    object->storageIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    ++objectCount_;
    return *objects_.back();
}

void Engine::Destroy(GameObject& object, float delaySeconds) {
    if (object.destroyQueued_) return;
    if (delaySeconds > 0) {
        // Nothing is marked yet: the object lives on as normal until its time comes, and the Ref
        // lets DestroyQueued skip one that went earlier.
        delayedDestroys_.push_back({Ref<GameObject>(object), time_.time + delaySeconds});
        return;
    }
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // A child may already have been destroyed on its own, so only newly marked objects lower
        // the count.
        if (!o->destroyQueued_) --objectCount_;
        o->destroyQueued_ = true;
        for (auto& c : o->components_) {
            c->destroyQueued_ = true;
            // Clears the component's bits, so even a walk already under way passes it over.
            Track(*c);
        }
        for (Transform* child : o->transform_.children()) stack.push_back(&child->gameObject());
    }
    // Only the top object is queued; RetireSubtree finds the rest.
    destroyQueue_.push_back(Ref<GameObject>(object));
}

void Engine::Destroy(Component& component) {
    if (component.destroyQueued_) return;
    component.destroyQueued_ = true;
    Track(component);
    componentDestroyQueue_.push_back(Ref<Component>(component));
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    // Marking the root is enough, because DestroyLevelObjects looks only at roots.
    object.transform().root().gameObject().scene_ = kPersistentScene;
}

// When several objects share a name, the first in objects_ wins. That need not be the oldest,
// because FreeObjects fills gaps from the end of the list.
GameObject* Engine::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyQueued_ && o->name() == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroyQueued_ && o->tag() == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyQueued_ && o->tag() == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::objects() const {
    std::vector<GameObject*> out;
    out.reserve(objectCount_);
    for (const auto& o : objects_)
        if (!o->destroyQueued_) out.push_back(o.get());
    return out;
}

void Engine::DestroyLevelObjects(SceneId scene) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        // Children go with their root. Destroy only queues, so objects_ does not shrink during
        // this loop.
        if (o.transform().parent() || o.destroyQueued_) continue;
        const bool match = scene == kAllLevels ? o.scene_ != kPersistentScene : o.scene_ == scene;
        if (match) Destroy(o);
    }
}

// --- component lifecycle ----------------------------------------------------------------

void Engine::RegisterComponent(Component& component) {
    // The slot comes first, because Track writes the bits at slot_.
    component.slot_ = components_.Add(component);
    Track(component);
    // On an active object Awake and OnEnable run inside this call, while Start waits for
    // RunPendingStarts.
    if (component.owner_->activeInHierarchy() && !component.owner_->destroyQueued_) ActivateComponent(component);
}

// Works out the whole mask from the flags instead of toggling single bits, so it can be called
// after any change. The update bits need both an enable and a start, which keeps Update from
// running before Start.
void Engine::Track(Component& c) {
    uint8_t sets = 0;
    if (!c.destroyQueued_) {
        if (c.owner_->activeInHierarchy()) sets |= SetBit(ComponentSet::Active);
        if (c.onEnableCalled_) sets |= SetBit(ComponentSet::Enabled);
        if (c.onEnableCalled_ && c.started_) sets |= c.ownHooks_;
    }
    components_.Assign(c.slot_, sets);
}

void Engine::ActivateComponent(Component& c) {
    if (!c.awoken_) {
        // Set before the hook, so activating the component again from inside Awake does not run
        // Awake twice.
        c.awoken_ = true;
        c.Awake();
        // Awake may have destroyed or deactivated its own object, and then OnEnable must not
        // follow.
        if (c.destroyQueued_ || !c.owner_->activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.onEnableCalled_) {
        c.onEnableCalled_ = true;
        Track(c);
        c.OnEnable();
        // A component switched off and on again before its Start is queued only once.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStart_.emplace_back(&c);
        }
    }
}

void Engine::DeactivateComponent(Component& c) {
    // Keeps the hooks paired: OnDisable runs only after an OnEnable, and once for each.
    if (!c.onEnableCalled_) return;
    c.onEnableCalled_ = false;
    Track(c);
    StopRoutinesOf(c);
    c.OnDisable();
}

void Engine::OnHierarchyActiveChanged(GameObject& object, bool wasActive) {
    const bool active = object.activeInHierarchy();
    // An object switched on or off under an inactive parent has the same state before and after,
    // so no hooks run.
    if (active != wasActive && !object.destroyQueued_) PropagateActive(object, active, true);
}

void Engine::PropagateActive(GameObject& object, bool active, bool isRoot) {
    if (!isRoot && !object.activeSelf_) return;  // its subtree stays inactive either way
    // The whole subtree's membership first, so a hook run below finds the objects further
    // down as they already are.
    if (isRoot) TrackSubtree(object);
    // Hooks may add components, so the walk uses a copy. The pointers stay valid because destroyed
    // components are not freed until DestroyQueued.
    std::vector<Component*> components;
    for (auto& c : object.components_) components.push_back(c.get());
    for (Component* c : components) {
        if (c->destroyQueued_) continue;
        if (active)
            ActivateComponent(*c);
        else
            DeactivateComponent(*c);
    }
    // Copied after this object's hooks, so a child they attached is walked too; activating
    // something already active does nothing.
    std::vector<Transform*> children = object.transform_.children();
    for (Transform* child : children) PropagateActive(child->gameObject(), active, false);
}

// Children switched off themselves are left out with all below them: they were inactive before the
// change and still are.
void Engine::TrackSubtree(GameObject& object) {
    for (auto& c : object.components_) Track(*c);
    for (Transform* child : object.transform_.children())
        if (child->owner_->activeSelf_) TrackSubtree(*child->owner_);
}

void Engine::RunPendingStarts() {
    // Start may enable more components, so batches are taken until none are waiting. Swapping lets
    // pendingStart_ grow while the batch is walked.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;  // destroyed before its first frame
            // Cleared even when Start is skipped below, so a component disabled in the meantime is
            // queued again at its next enable.
            c->startQueued_ = false;
            if (c->onEnableCalled_ && !c->started_ && !c->destroyQueued_) {
                c->started_ = true;
                Track(*c);
                c->Start();
            }
        }
    }
}

// Runs the last hooks and empties the index slot, but leaves the memory to the caller. A component
// that never awoke gets no OnDestroy.
void Engine::DestroyComponentNow(Component& c) {
    DeactivateComponent(c);
    // The call above does nothing for a disabled component and stops routines before OnDisable, so
    // any still listed are stopped here.
    StopRoutinesOf(c);
    if (c.awoken_) c.OnDestroy();
    StopRoutinesOf(c);  // OnDestroy may have started one
    c.lifetime_->alive = false;
    components_.Remove(c.slot_);
}

void Engine::RetireSubtree(GameObject& root, std::vector<GameObject*>& dying) {
    // Every object of the subtree, parents before children; parts already retired are skipped.
    const size_t first = dying.size();
    dying.push_back(&root);
    for (size_t i = first; i < dying.size(); ++i)
        for (Transform* child : dying[i]->transform_.children())
            if (child->owner_->lifetime_->alive) dying.push_back(child->owner_);
    // Separate passes over the subtree: every OnDisable runs before the first OnDestroy, and the
    // objects are marked dead only after all hooks, so a hook never meets a half-retired relative.
    for (size_t i = first; i < dying.size(); ++i)
        for (auto& c : dying[i]->components_) DeactivateComponent(*c);
    for (size_t i = first; i < dying.size(); ++i)
        for (auto& c : dying[i]->components_) DestroyComponentNow(*c);
    for (size_t i = first; i < dying.size(); ++i) dying[i]->lifetime_->alive = false;
}

void Engine::FreeObjects(const std::vector<GameObject*>& dying) {
    // Children before parents, so no transform points at a freed parent.
    for (auto it = dying.rbegin(); it != dying.rend(); ++it) {
        const size_t index = (*it)->storageIndex_;
        // Held until the end of the iteration, so the object is freed only once objects_ is in
        // order again.
        std::unique_ptr<GameObject> owned = std::move(objects_[index]);
        // The last object fills the gap: freeing index 2 of 5 moves the one at 4 to 2 and corrects
        // its stored index.
        if (index + 1 != objects_.size()) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->storageIndex_ = index;
        }
        objects_.pop_back();
    }
}

void Engine::DestroyObjects(const std::vector<Ref<GameObject>>& roots) {
    std::vector<GameObject*> dying;
    std::vector<Transform*> parents;
    for (const Ref<GameObject>& ref : roots) {
        GameObject* root = ref.get();  // null when it went with an ancestor
        if (!root) continue;
        // Noted before retiring. A parent that dies in the same round can still be used below,
        // because memory is freed only at the end.
        if (Transform* parent = root->transform_.parent_) parents.push_back(parent);
        RetireSubtree(*root, dying);
    }
    // Each parent drops all its departing children in one pass, so removing many children
    // of one parent stays linear.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* parent : parents)
        std::erase_if(parent->children_, [](Transform* child) { return !child->owner_->lifetime_->alive; });
    FreeObjects(dying);
}

void Engine::DestroyQueued() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        GameObject* o = delayedDestroys_[i].object.get();
        if (!o || time_.time >= delayedDestroys_[i].at) {
            // Queues the object for the loop below, so it goes within this same call.
            if (o) Destroy(*o);
            // The last entry takes this place and i stays put, so the moved entry is checked next.
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    // OnDestroy may queue more; keep going until nothing is left.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> components;
        // Swapped out so hooks can queue more without disturbing the walk; those are handled in
        // the next round.
        components.swap(componentDestroyQueue_);
        for (Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject& owner = *c->owner_;
            if (owner.destroyQueued_) continue;  // goes with its object
            DestroyComponentNow(*c);
            auto& list = owner.components_;
            // Dropping the owning pointer frees the component, which has already left the index.
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
        }
        std::vector<Ref<GameObject>> objects;
        objects.swap(destroyQueue_);
        DestroyObjects(objects);
    }
}

void Engine::ForEachComponent(ComponentSet set, void (Component::*hook)()) {
    components_.VisitUntil(set, [hook](Component& c) {
        if (c.started_ && c.onEnableCalled_ && !c.destroyQueued_) (c.*hook)();
        // Returning false tells the walk to go on to the next component.
        return false;
    });
}

void Engine::ForEachEnabledComponent(const std::function<void(Component&)>& visit) {
    components_.VisitUntil(ComponentSet::Enabled, [&](Component& c) {
        if (c.onEnableCalled_ && !c.destroyQueued_) visit(c);
        return false;
    });
}

// --- frame ---------------------------------------------------------------------------

void Engine::Frame() {
    ++time_.frameCount;
    clock_->BeginFrame(time_);
    const double now = clock_->Now();
    // A clock that steps back gives a delta of 0, so time never runs backwards.
    time_.unscaledDeltaTime = float(std::max(0.0, now - lastNow_));
    lastNow_ = now;
    time_.unscaledTime += time_.unscaledDeltaTime;
    // The cap applies before the scale: a 2 s stall with a maximum of 0.1 and a scale of 0.5
    // advances the game by 0.05 s, while unscaled time takes the full 2 s.
    const float frameDelta = std::min(time_.unscaledDeltaTime, time_.maximumDeltaTime) * time_.timeScale;
    time_.deltaTime = frameDelta;
    time_.time += frameDelta;

    // 1. frame start
    mainQueue_.Drain();
    scenes_.AdvanceAsyncLoads();
    for (auto& s : systems_) s->BeginFrame();

    // 2. fixed steps
    fixedAccumulator_ += frameDelta;
    const double step = time_.fixedDeltaTime;
    // The remainder carries over: a 0.05 s frame with 0.02 s steps runs two and keeps 0.01 s. The
    // tolerance lets a step run when rounding leaves the sum just short, and a step of 0 is
    // refused because the loop would not end.
    while (time_.timeScale > 0 && step > 0 && fixedAccumulator_ >= step - 1e-9) {
        fixedAccumulator_ -= step;
        time_.inFixedStep = true;
        // Hooks and systems in this stage read the step as deltaTime; the frame's own value is put
        // back below.
        time_.deltaTime = float(step);
        time_.fixedTime += step;
        // Repeated for each step, so a component enabled during the previous one is started and
        // takes part in this one.
        RunPendingStarts();
        ForEachComponent(ComponentSet::FixedUpdate, &Component::FixedUpdate);
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(float(step));
        // Raised before the resume, because a routine waiting for a fixed step goes on only when
        // its recorded count is below this one.
        ++fixedStepCount_;
        ResumeWaiting(WaitKind::FixedStep);
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }

    // 3. update and routines
    RunPendingStarts();
    ForEachComponent(ComponentSet::Update, &Component::Update);
    ResumeWaiting(WaitKind::Frame);

    // 4. animation. A stage may add a system (a component's first enable can), so the stages
    // walk the list by index.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Animate(frameDelta);

    // 5. late update
    ForEachComponent(ComponentSet::LateUpdate, &Component::LateUpdate);

    // 6. network
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Network();

    // 7. render, then end-of-frame routines
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render();
    ResumeWaiting(WaitKind::EndOfFrame);

    // 8. destroys, starts, housekeeping
    DestroyQueued();
    // Components enabled since the update stage get their Start now, ahead of the next frame.
    RunPendingStarts();
    // Compaction moves slots, so it waits until no walk is under way. slot_ must follow the move,
    // or a later Track would write another component's bits.
    components_.CompactIfSparse([](Component& c, size_t slot) { c.slot_ = slot; });
    // Ended routines stay listed, only flagged, until here, so the positions ResumeWaiting walks
    // by do not shift during a pass.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const auto& r) { return r->done || r->stopped; }),
                    routines_.end());
    for (auto& s : systems_) s->EndFrame();
    clock_->Pace(time_);
}

void Engine::Pause(bool paused) {
    ForEachEnabledComponent([paused](Component& c) { c.OnApplicationPause(paused); });
    for (auto& s : systems_) s->ApplicationPause(paused);
}

void Engine::Focus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    ForEachEnabledComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Engine::Quit() {
    // Set before the hooks run, so a hook that calls Quit again does not start a second round.
    if (quitDone_) return;
    quitDone_ = true;
    ForEachEnabledComponent([](Component& c) { c.OnApplicationQuit(); });
    for (auto& s : systems_) s->Shutdown();
}

// --- systems ---------------------------------------------------------------------------

void Engine::AddSystem(std::type_index type, std::unique_ptr<EngineSystem> system) {
    assert(!systemsByType_.count(type) && "one system per type");
    systemsByType_[type] = system.get();
    // A new system goes after those of equal order, so ties run in the order they were added.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), system->order(),
                               [](int order, const auto& s) { return order < s->order(); });
    systems_.insert(at, std::move(system));
}

// --- routines ----------------------------------------------------------------------------

std::shared_ptr<RoutineState> Engine::StartRoutine(Component& owner, Routine routine) {
    auto handle = routine.Release();
    std::shared_ptr<RoutineState> state = handle.promise().state;
    state->owner = &owner;
    // A refused routine still returns a state, marked stopped. A routine waiting on it then goes
    // on, since ResumeWaiting treats stopped as finished.
    if (!owner.isActiveAndEnabled()) {
        log::Error("routine not started: component on \"{}\" is inactive or disabled", owner.gameObject().name());
        handle.destroy();
        state->handle = nullptr;
        state->stopped = true;
        return state;
    }
    // Listed twice: with the owner so it can be stopped with the component, and with the engine so
    // it can be resumed.
    owner.routines_.push_back(state);
    routines_.push_back(state);
    // Runs at once, inside the caller's own call, up to the first wait.
    Resume(state);
    return state;
}

std::shared_ptr<RoutineState> Engine::FindRoutine(const RoutineState& state) const {
    for (const auto& r : state.owner->routines_)
        if (r.get() == &state) return r;
    return nullptr;
}

void Engine::Resume(const std::shared_ptr<RoutineState>& state) {
    if (state->done || state->stopped || state->running) return;
    // Resumes nest when one routine starts another, so the outer one is put back as current
    // afterwards.
    RoutineState* previous = detail::CurrentRoutine();
    detail::SetCurrentRoutine(state.get());
    // The old wait is cleared before the routine runs, because it may set a new one before control
    // returns here.
    state->wait = WaitKind::None;
    state->condition = nullptr;
    state->awaited.reset();
    state->running = true;
    state->handle.resume();
    state->running = false;
    detail::SetCurrentRoutine(previous);
    if (state->done)
        FinishRoutine(state);
    else if (state->stopped)
        DestroyRoutine(state);
}

void Engine::FinishRoutine(const std::shared_ptr<RoutineState>& state) {
    // Copied first, because DestroyRoutine clears the link to the parent.
    std::shared_ptr<RoutineState> parent = state->parent;
    DestroyRoutine(state);
    // A parent waiting on this nested routine carries on in the same frame.
    if (parent && !parent->running && parent->wait == WaitKind::Routine && parent->awaited == state) Resume(parent);
}

void Engine::DestroyRoutine(const std::shared_ptr<RoutineState>& state) {
    if (state->handle) {
        state->handle.destroy();
        state->handle = nullptr;
    }
    // A parent and its nested routine hold shared pointers to each other; clearing this one lets
    // both be freed.
    state->parent.reset();
    if (state->owner) EraseValue(state->owner->routines_, state);
}

void Engine::StopRoutine(const std::shared_ptr<RoutineState>& state) {
    if (state->done || state->stopped) return;
    state->stopped = true;
    // Its nested routine belongs to it.
    if (state->wait == WaitKind::Routine && state->awaited && state->awaited->parent == state)
        StopRoutine(state->awaited);
    state->awaited.reset();
    // A routine that stops itself is still executing, and its frame cannot be destroyed under it.
    // It is only marked here, and Resume destroys it once control comes back.
    if (!state->running) DestroyRoutine(state);
}

void Engine::StopRoutinesOf(Component& owner) {
    // Copied because stopping a routine erases it from the owner's list.
    std::vector<std::shared_ptr<RoutineState>> routines = owner.routines_;
    for (auto& r : routines) StopRoutine(r);
}

size_t Engine::runningRoutineCount() const {
    return size_t(std::count_if(routines_.begin(), routines_.end(),
                                [](const auto& r) { return !r->done && !r->stopped; }));
}

void Engine::ResumeWaiting(WaitKind phase) {
    // Routines started while resuming wait for a later pass.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        // Held by value, because resuming may start routines and move the vector's storage.
        std::shared_ptr<RoutineState> r = routines_[i];
        if (r->done || r->stopped || r->running) continue;
        // Like updates, routines of a component queued for destruction no longer run.
        if (r->owner && r->owner->destroyQueued_) continue;
        bool ready = false;
        switch (r->wait) {
            case WaitKind::FixedStep: ready = phase == WaitKind::FixedStep && r->suspendedFrame < fixedStepCount_; break;
            case WaitKind::EndOfFrame: ready = phase == WaitKind::EndOfFrame; break;
            // A wait recorded in frame 10 ends in frame 11 at the earliest, so a routine that
            // waits again during this pass is not resumed twice in one frame.
            case WaitKind::Frame: ready = phase == WaitKind::Frame && r->suspendedFrame < time_.frameCount; break;
            case WaitKind::Seconds:
                ready = phase == WaitKind::Frame && r->suspendedFrame < time_.frameCount && time_.time >= r->resumeAt;
                break;
            // Measured on the unscaled clock, so it runs out even while timeScale is 0, when the
            // Seconds wait above stands still.
            case WaitKind::RealSeconds:
                ready = phase == WaitKind::Frame && r->suspendedFrame < time_.frameCount &&
                        time_.unscaledTime >= r->resumeAt;
                break;
            case WaitKind::Until:
                // The condition is called last, only in the frame phase and once the frame check
                // has passed.
                ready = phase == WaitKind::Frame && r->suspendedFrame < time_.frameCount && r->condition && r->condition();
                break;
            case WaitKind::Routine:
                // A nested routine that finishes normally resumes its parent through
                // FinishRoutine; this also covers one that was stopped or refused.
                ready = phase == WaitKind::Frame && (!r->awaited || r->awaited->done || r->awaited->stopped);
                break;
            case WaitKind::None: break;
        }
        if (ready) Resume(r);
    }
}

}  // namespace hd
