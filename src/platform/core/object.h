#pragma once
// Game objects, their transforms and components.
//
// A GameObject has a name, tag, layer (0-31), active flag, a Transform (parent/children)
// and components. Objects are created and destroyed through the Engine; destruction is
// deferred to the end of the frame. Ref<T> is a weak handle that reads as null once its
// object or component is gone.
#include "platform/core/component_index.h"
#include "platform/core/math.h"

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace hd {

class Engine;
class GameObject;
class Component;
class Collider;   // physics module
struct Collision; // physics module
struct RoutineState;
class Routine;
class RoutineHandle;

namespace detail {
/// Shared by an object or component and every Ref to it; `alive` drops when it is destroyed.
struct Lifetime {
    bool alive = true;
};
}  // namespace detail

/// Weak handle to a GameObject or Component. Reads as null once the target is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->lifetime() : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->lifetime() : nullptr) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a null or destroyed Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <typename U>
    bool operator==(const Ref<U>& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Lifetime> life_;
};

enum class Space { World, Self };

/// Position, rotation and scale of an object relative to its parent.
class Transform {
public:
    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat q);
    void SetLocalScale(Vec3 s);
    /// Local rotation as Euler degrees.
    Vec3 localEulerAngles() const { return math::ToEulerDegrees(localRotation_); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::EulerDegrees(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 eulerAngles() const { return math::ToEulerDegrees(rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(math::EulerDegrees(degrees)); }
    /// World scale, ignoring any shear from rotated parents.
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * math::Forward; }
    Vec3 right() const { return rotation() * math::Right; }
    Vec3 up() const { return rotation() * math::Up; }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 TransformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void LookAt(Vec3 target, Vec3 up = math::Up);

    Transform* parent() const { return parent_; }
    /// Reparents; with `worldPositionStays` the world pose is kept, else the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(size_t(index)); }
    /// Finds a descendant by a '/'-separated path of names ("Body/Hand").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    Transform& root();

    /// Bumped whenever the world pose of this transform changes (own or a parent's).
    /// Lets physics and rendering notice moves without callbacks.
    uint64_t version() const;
    /// Bumped whenever any transform's pose changes, so a system can tell that nothing moved
    /// since it last looked without visiting every transform (main thread only).
    static uint64_t anyChange() { return anyChange_; }
    /// Bumped whenever any transform changes parent (main thread only).
    static uint64_t anyParentChange() { return anyParentChange_; }

private:
    friend class GameObject;
    friend class Engine;
    void MarkDirty();
    /// Leaves the parent without touching the pose or activation (object teardown).
    void DetachFromParent();

    GameObject* owner_ = nullptr;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable Mat4 world_{1};
    mutable bool dirty_ = true;
    mutable uint64_t version_ = 1;
    static inline uint64_t anyChange_ = 0;
    static inline uint64_t anyParentChange_ = 0;
};

/// Base of every behaviour attached to a GameObject. The engine calls the hooks below.
class Component {
public:
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Lifecycle. Awake when first active; OnEnable/OnDisable around each enabled period;
    // Start before the first Update; OnDestroy once, at destruction.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    /// The window gained or lost the player's attention (focus lost, minimised).
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Physics callbacks, delivered after each fixed step.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    /// Starts a routine owned by this component; it runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    const std::shared_ptr<detail::Lifetime>& lifetime() const { return lifetime_; }

private:
    friend class GameObject;
    friend class Engine;
    friend struct RoutineState;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;
    bool destroyQueued_ = false;
    bool startQueued_ = false;
    uint8_t ownHooks_ = 0;  // SetBit of the per-frame hooks its class has of its own
    size_t slot_ = 0;  // index in the engine's component list
    std::shared_ptr<detail::Lifetime> lifetime_ = std::make_shared<detail::Lifetime>();
    std::vector<std::shared_ptr<RoutineState>> routines_;
};

namespace detail {
/// The per-frame hooks (Update, FixedUpdate, LateUpdate) that `T` or a base below Component
/// declares; the engine does not call the others. A hook it cannot see is taken as declared.
template <typename T>
constexpr uint8_t OwnHooks() {
    using Hook = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Hook>; })
        hooks |= SetBit(ComponentSet::Update);
    if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Hook>; })
        hooks |= SetBit(ComponentSet::FixedUpdate);
    if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Hook>; })
        hooks |= SetBit(ComponentSet::LateUpdate);
    return hooks;
}
inline constexpr uint8_t kAllHooks =
    SetBit(ComponentSet::Update) | SetBit(ComponentSet::FixedUpdate) | SetBit(ComponentSet::LateUpdate);
}  // namespace detail

/// A scene handle: which loaded level an object belongs to.
using SceneId = int;
inline constexpr SceneId kPersistentScene = 0;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    /// Bumped whenever any object's layer changes (main thread only).
    static uint64_t anyLayerChange() { return anyLayerChange_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    /// Level this object belongs to; kPersistentScene for objects kept across level changes.
    SceneId scene() const;
    /// True once Destroy was called on it or an ancestor (it goes at the end of the frame).
    bool destroyQueued() const { return destroyQueued_; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...), detail::OwnHooks<T>()));
    }
    /// `ownHooks`: which per-frame hooks its class declares (all, when unknown).
    Component& AddComponent(std::unique_ptr<Component> component, uint8_t ownHooks = detail::kAllHooks);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyQueued_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->destroyQueued_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Self first, then descendants depth-first; inactive objects are skipped unless asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    /// Self first, then ancestors.
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->transform_.parent() ? &o->transform_.parent()->gameObject() : nullptr)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::shared_ptr<detail::Lifetime>& lifetime() const { return lifetime_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    GameObject(Engine& engine, std::string name, SceneId scene);

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().template CollectInChildren<T>(out, includeInactive);
    }

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline uint64_t anyLayerChange_ = 0;
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
    SceneId scene_;
    size_t storageIndex_ = 0;  // index in the engine's object storage
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<detail::Lifetime> lifetime_ = std::make_shared<detail::Lifetime>();
};

}  // namespace hd
