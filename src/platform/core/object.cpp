/*
 * Holds the parts of components and game objects that need the full Engine. Flags are kept here,
 * while the engine is told of changes in activity, new components and routines. An object counts
 * as active only if it and all its ancestors are, which is worked out by walking up the parents on
 * each query.
 */
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace hd {

// --- Component -------------------------------------------------------------------

Component::~Component() { lifetime_->alive = false; }

Transform& Component::transform() const { return owner_->transform(); }

Engine& Component::engine() const { return owner_->engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyQueued_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is kept even under an inactive object, but the engine hears of it only when the
    // component's effective state changes.
    if (destroyQueued_ || !owner_->activeInHierarchy()) return;
    if (enabled)
        engine().ActivateComponent(*this);
    else
        engine().DeactivateComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return RoutineHandle(engine().StartRoutine(*this, std::move(routine)));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle.state()) engine().StopRoutine(handle.state());
}

void Component::StopAllRoutines() { engine().StopRoutinesOf(*this); }

// --- GameObject ------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string name, SceneId scene)
    : engine_(&engine), name_(std::move(name)), scene_(scene) {
    transform_.owner_ = this;
}

// Runs before the members are destroyed, so a Ref to this object already reads null while its
// components are torn down.
GameObject::~GameObject() { lifetime_->alive = false; }

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Error("object '{}': layer {} is outside 0-31, kept {}", name_, layer, layer_);
        return;
    }
    if (layer_ != layer) ++anyLayerChange_;
    layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes, because activeInHierarchy depends on that flag.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    engine_->OnHierarchyActiveChanged(*this, wasActive);
}

SceneId GameObject::scene() const {
    // The root's scene decides for the whole tree; a child's own scene_ is not consulted.
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    return t->gameObject().scene_;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component, uint8_t ownHooks) {
    Component& c = *component;
    // transform() and engine() go through owner_, so they cannot be used in a component's
    // constructor, which has already run by now.
    c.owner_ = this;
    c.ownHooks_ = ownHooks;
    components_.push_back(std::move(component));
    engine_->RegisterComponent(c);
    return c;
}

}  // namespace hd
