// Weak handles to objects and components. Every reference that code keeps to a scene object or a
// component is one of these: it reads empty (nullptr) once its target has been destroyed, and also
// after its World is gone. A handle is a slot index plus a generation; a slot is reused with a new
// generation, so an old handle never sees a newer occupant.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

class Object;
class Component;
class World;

namespace detail {

// The World's table of live objects and components. Handles share it (non-atomic count: a World and
// its handles belong to one thread), so it outlives the World when handles remain.
struct SlotTable {
    struct Slot {
        void* ptr = nullptr;
        uint32_t gen = 1;
    };
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
    long refs = 1;

    uint32_t alloc(void* p);
    void release(uint32_t index);
    // Drops one reference, deleting the table with the last. Out of line: with the delete in sight,
    // GCC's optimiser takes another handle's count of the same table for a use after free.
    static void unref(SlotTable* t);
    void* get(uint32_t index, uint32_t gen) const {
        return index < slots.size() && slots[index].gen == gen ? slots[index].ptr : nullptr;
    }
};

class HandleBase {
  public:
    HandleBase() = default;
    HandleBase(SlotTable* t, uint32_t index, uint32_t gen) : table_(t), index_(index), gen_(gen) {
        if (table_) ++table_->refs;
    }
    HandleBase(const HandleBase& o) : HandleBase(o.table_, o.index_, o.gen_) {}
    HandleBase(HandleBase&& o) noexcept : table_(o.table_), index_(o.index_), gen_(o.gen_) {
        o.table_ = nullptr;
    }
    HandleBase& operator=(const HandleBase& o) {
        if (this != &o) {
            HandleBase tmp(o);
            swap(tmp);
        }
        return *this;
    }
    HandleBase& operator=(HandleBase&& o) noexcept {
        HandleBase tmp(std::move(o));
        swap(tmp);
        return *this;
    }
    ~HandleBase() { drop(); }

    void reset() {
        drop();
        index_ = gen_ = 0;
    }
    bool sameTarget(const HandleBase& o) const {
        return table_ == o.table_ && index_ == o.index_ && gen_ == o.gen_;
    }

  protected:
    void* raw() const { return table_ ? table_->get(index_, gen_) : nullptr; }

  private:
    void swap(HandleBase& o) noexcept {
        std::swap(table_, o.table_);
        std::swap(index_, o.index_);
        std::swap(gen_, o.gen_);
    }
    void drop() {
        if (table_) SlotTable::unref(table_);
        table_ = nullptr;
    }
    SlotTable* table_ = nullptr;
    uint32_t index_ = 0, gen_ = 0;
};

HandleBase objectHandle(const Object* o);
HandleBase componentHandle(const Component* c);

} // namespace detail

// Weak handle to an Object.
class ObjectRef : public detail::HandleBase {
  public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const Object* o) : HandleBase(o ? detail::objectHandle(o) : HandleBase()) {}
    ObjectRef(const Object& o) : HandleBase(detail::objectHandle(&o)) {}

    Object* get() const { return static_cast<Object*>(raw()); }
    Object* operator->() const { return get(); }
    Object& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const Object* o) const { return get() == o; }
};

// Weak handle to a component of type T.
template <class T> class Ref : public detail::HandleBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<std::remove_const_t<U>*, T*>>>
    Ref(U* c) : HandleBase(c ? detail::componentHandle(static_cast<const Component*>(c)) : HandleBase()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<std::remove_const_t<U>*, T*>>>
    Ref(U& c) : HandleBase(detail::componentHandle(static_cast<const Component*>(&c))) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<std::remove_const_t<U>*, T*>>>
    Ref(const Ref<U>& o) : HandleBase(o) {}

    T* get() const {
        void* p = raw();
        return p ? static_cast<T*>(static_cast<Component*>(p)) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return raw() != nullptr; }
    template <class U> bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
    }
    bool operator==(const T* p) const { return get() == p; }

    // The same target seen as another type; empty when it is not one.
    template <class U> Ref<U> as() const {
        T* p = get();
        return Ref<U>(p ? dynamic_cast<U*>(p) : nullptr);
    }
};

using ComponentRef = Ref<Component>;

} // namespace eng
