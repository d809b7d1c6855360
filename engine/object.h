// Scene objects and their transforms.
//
// Child iteration rule: children are an ordered list; code that walks them while the walk changes
// them reads the count again at each step (for (int i = 0; i < o.childCount(); ++i) o.child(i)):
// a child added during the walk is visited if it lands after the current index; a re-parented child
// shifts the later ones down. Destruction never removes a child before the end of the frame, so a
// walk that destroys children sees every child once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ops.h"

namespace eng {

class World;
class Object;

// Position, rotation and scale of an object relative to its parent, with world-space views.
class Transform {
  public:
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { localRotation = Quat::euler(deg); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    // Turns forward toward a world point. A target at the object's own position changes nothing.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());
    // Turns about the vertical axis only, looking at the target as if it stood at the object's height.
    void lookAtFlat(Vec3 target);
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void rotate(Vec3 eulerDeg) { localRotation = localRotation * Quat::euler(eulerDeg); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

    // Board coordinates: world x and z truncated toward zero.
    int tileX() const { return truncToInt(position().x); }
    int tileZ() const { return truncToInt(position().z); }

    Object& object() const { return *owner_; }

  private:
    friend class Object;
    explicit Transform(Object* o) : owner_(o) {}
    Object* owner_;
};

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Enabled/disabled hooks of this object and its children run inside this call.
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_ && !parent_->staging_ ? parent_ : nullptr; }
    // Appends as the last child of p (nullptr: a root). keepWorldPose keeps the world position,
    // rotation and scale; otherwise the local values stay and the world pose follows the new parent.
    void setParent(Object* p, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Object* child(int i) const; // nullptr when out of range
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(1 << 30); }
    bool isChildOf(const Object& ancestor) const; // true also for the object itself
    Object& root();

    // "A/B/C": each segment a direct child by name, the first of that name; active or inactive.
    Object* findChild(std::string_view path) const;
    // First descendant (any depth, tree order) with that name; active or inactive.
    Object* findDescendant(std::string_view name) const;
    // Descendants (any depth, tree order, active or inactive) with that tag.
    std::vector<Object*> childrenWithTag(std::string_view tag) const;
    // Path from the root: "Canvas/Panel/Ok".
    std::string path() const;

    // --- components ---
    template <class T, class... A> T& addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& r = *p;
        CloneFn clone = nullptr;
        if constexpr (std::is_copy_constructible_v<T>) {
            clone = [](const Component& c) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(c));
            };
        }
        attach(std::move(p), clone);
        return r;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then descendants in tree order; inactive objects only when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T> T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    int componentCount() const { return static_cast<int>(components_.size()); }
    Component* component(int i) const;
    // Deferred like destroy: hooks and removal at the end of the frame.
    void removeComponent(Component& c);

    // --- named operations ---
    // Runs `op` on every component of this object that has it, in component order (components of
    // any enabled state; the component count is read again at each step). Returns the number of
    // components that ran it. A call that finds no receiver is logged as an error: a misspelt name
    // or a hand-off to the wrong object would otherwise fail silently.
    int send(std::string_view op, const Arg& arg = {});
    // This object first, then each ancestor (an error when none of them has it).
    int sendUpwards(std::string_view op, const Arg& arg = {});
    // This object and every descendant, tree order (an error when none of them has it).
    int broadcast(std::string_view op, const Arg& arg = {});
    // As send, for a notice any component may take and most ignore (contact reports): no receiver is
    // no fault.
    int notify(std::string_view op, const Arg& arg = {});

    ObjectRef ref() const { return ObjectRef(this); }
    World& world() const { return *world_; }
    // Marked for destruction this frame (itself or an ancestor).
    bool destroyed() const;

  private:
    friend class World;
    friend class Component;
    friend detail::HandleBase detail::objectHandle(const Object*);
    Object(World& w, std::string name);
    void attach(std::unique_ptr<Component> c, CloneFn clone);
    // Whether a deactivation must visit it: some component still enabled or running routines.
    bool routinesOrLive() const {
        for (auto& c : components_)
            if (c->live_ || c->routineCount_ > 0) return true;
        return false;
    }
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_)
            ch->collectInChildren<T>(out, includeInactive);
    }

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_{this};
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t slot_ = 0, gen_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool markedDestroy_ = false;
    bool kept_ = false;
    bool staging_ = false; // the World's hidden holder of objects under construction
};

template <class T> T* getComponentOf(const ObjectRef& r) {
    return r ? r->getComponent<T>() : nullptr;
}

// Original objects of a copied tree and their copies, for Component::remapRefs.
class CloneMap {
  public:
    std::vector<std::pair<const Object*, Object*>> pairs;

    Object* copyOf(const Object* original) const {
        for (auto& [o, c] : pairs)
            if (o == original) return c;
        return nullptr;
    }
    ObjectRef map(const ObjectRef& r) const {
        Object* c = copyOf(r.get());
        return c ? ObjectRef(c) : r;
    }
    // The component at the same place on the copy of its object.
    template <class T> Ref<T> map(const Ref<T>& r) const {
        T* orig = r.get();
        if (!orig) return r;
        const Object& owner = static_cast<const Component*>(orig)->object();
        Object* c = copyOf(&owner);
        if (!c) return r;
        for (int i = 0; i < owner.componentCount(); ++i)
            if (owner.component(i) == static_cast<const Component*>(orig))
                if (auto* t = dynamic_cast<T*>(c->component(i))) return Ref<T>(t);
        return r;
    }
    Arg map(const Arg& a) const {
        if (auto* o = std::get_if<ObjectRef>(&a)) return map(*o);
        if (auto* c = std::get_if<ComponentRef>(&a)) return map(*c);
        return a;
    }
};

} // namespace eng
