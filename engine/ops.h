// Operations by name: each component class declares, in one table, the member functions that can be
// reached by name. The same table serves Object::send, delayed calls, animation events and UI events.
//
//   class BattleHub : public eng::Component {
//     public:
//       void attackStart();
//       void setValue(int v);
//       TT_OPS(BattleHub, eng::Component, TT_OP(attackStart), TT_OP(setValue))
//   };
//
// A derived class's table extends its base's (list the direct base as the second argument); list at
// least one operation. Accepted
// member functions take (), (int), (float), (bool), (std::string / const std::string& / string_view),
// (ObjectRef), (Object*), (Object&), (ComponentRef), (T*) for a component type T, or (const Arg&);
// the return value is ignored. An operation with no parameter ignores a given argument; a missing or
// mismatched argument for one that takes a parameter is logged as an error and the call is skipped.
// An int argument is accepted by a float parameter. Use TT_OP_AS("name", fn) when the name is not the
// member's name (or the member is overloaded).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/handle.h"

namespace eng {

// A value passed with a named operation.
using Arg = std::variant<std::monostate, int, float, bool, std::string, ObjectRef, ComponentRef>;

// "none", "int", "float", "bool", "text", "object", "component": for messages.
const char* argKindName(const Arg& a);

struct OpEntry;
using OpInvoker = bool (*)(Component& self, const Arg& arg);

struct OpEntry {
    std::string_view name;
    OpInvoker invoke;      // returns false when the argument does not fit
    const char* paramKind; // what the operation expects, for the error message
};

struct OpTable {
    const char* className;
    const OpTable* base;
    const OpEntry* entries;
    std::size_t count;

    // The entry of that name in this table or a base table (the most derived one wins).
    const OpEntry* find(std::string_view name) const;
};

namespace detail {

template <class F> struct OpTraits;
template <class C, class R> struct OpTraits<R (C::*)()> {
    using Cls = C;
    static constexpr int arity = 0;
    using Param = void;
};
template <class C, class R> struct OpTraits<R (C::*)() const> : OpTraits<R (C::*)()> {};
template <class C, class R, class A> struct OpTraits<R (C::*)(A)> {
    using Cls = C;
    static constexpr int arity = 1;
    using Param = A;
};
template <class C, class R, class A> struct OpTraits<R (C::*)(A) const> : OpTraits<R (C::*)(A)> {};

template <class D, class = void> struct ArgCast;

template <> struct ArgCast<int> {
    static constexpr const char* kind = "int";
    static bool ok(const Arg& a) { return std::holds_alternative<int>(a); }
    static int get(const Arg& a) { return std::get<int>(a); }
};
template <> struct ArgCast<float> {
    static constexpr const char* kind = "float";
    static bool ok(const Arg& a) {
        return std::holds_alternative<float>(a) || std::holds_alternative<int>(a);
    }
    static float get(const Arg& a) {
        return std::holds_alternative<float>(a) ? std::get<float>(a) : static_cast<float>(std::get<int>(a));
    }
};
template <> struct ArgCast<bool> {
    static constexpr const char* kind = "bool";
    static bool ok(const Arg& a) { return std::holds_alternative<bool>(a); }
    static bool get(const Arg& a) { return std::get<bool>(a); }
};
template <> struct ArgCast<std::string> {
    static constexpr const char* kind = "text";
    static bool ok(const Arg& a) { return std::holds_alternative<std::string>(a); }
    static const std::string& get(const Arg& a) { return std::get<std::string>(a); }
};
template <> struct ArgCast<std::string_view> : ArgCast<std::string> {};
template <> struct ArgCast<ObjectRef> {
    static constexpr const char* kind = "object";
    static bool ok(const Arg& a) { return std::holds_alternative<ObjectRef>(a); }
    static const ObjectRef& get(const Arg& a) { return std::get<ObjectRef>(a); }
};
template <> struct ArgCast<Object*> {
    static constexpr const char* kind = "object";
    static bool ok(const Arg& a) { return std::holds_alternative<ObjectRef>(a); }
    static Object* get(const Arg& a) { return std::get<ObjectRef>(a).get(); }
};
template <> struct ArgCast<const Object*> : ArgCast<Object*> {};
template <> struct ArgCast<Object&> {
    static constexpr const char* kind = "object";
    static bool ok(const Arg& a) {
        return std::holds_alternative<ObjectRef>(a) && std::get<ObjectRef>(a).get();
    }
    static Object& get(const Arg& a) { return *std::get<ObjectRef>(a).get(); }
};
template <> struct ArgCast<const Object&> : ArgCast<Object&> {};
template <> struct ArgCast<Arg> {
    static constexpr const char* kind = "any";
    static bool ok(const Arg&) { return true; }
    static const Arg& get(const Arg& a) { return a; }
};
template <class T> struct ArgCast<Ref<T>> {
    static constexpr const char* kind = "component";
    static bool ok(const Arg& a) { return std::holds_alternative<ComponentRef>(a); }
    static Ref<T> get(const Arg& a) { return std::get<ComponentRef>(a).template as<T>(); }
};
template <class T>
struct ArgCast<T*, std::enable_if_t<std::is_base_of_v<Component, std::remove_const_t<T>>>> {
    static constexpr const char* kind = "component";
    static bool ok(const Arg& a) { return std::holds_alternative<ComponentRef>(a); }
    static T* get(const Arg& a) {
        Component* c = std::get<ComponentRef>(a).get();
        return c ? dynamic_cast<T*>(c) : nullptr;
    }
};

template <auto F> bool invokeOp(Component& self, const Arg& arg) {
    using Tr = OpTraits<decltype(F)>;
    auto& obj = static_cast<typename Tr::Cls&>(self);
    if constexpr (Tr::arity == 0) {
        (void)arg;
        (obj.*F)();
        return true;
    } else {
        using D = std::conditional_t<std::is_same_v<std::remove_cvref_t<typename Tr::Param>, Object>,
                                     typename Tr::Param, std::remove_cvref_t<typename Tr::Param>>;
        using C = ArgCast<D>;
        if (!C::ok(arg)) return false;
        (obj.*F)(C::get(arg));
        return true;
    }
}

template <auto F> constexpr const char* paramKindOf() {
    using Tr = OpTraits<decltype(F)>;
    if constexpr (Tr::arity == 0) {
        return "none";
    } else {
        using D = std::conditional_t<std::is_same_v<std::remove_cvref_t<typename Tr::Param>, Object>,
                                     typename Tr::Param, std::remove_cvref_t<typename Tr::Param>>;
        return ArgCast<D>::kind;
    }
}

template <auto F> OpEntry makeOp(std::string_view name) {
    return OpEntry{name, &invokeOp<F>, paramKindOf<F>()};
}

} // namespace detail
} // namespace eng

#define TT_OPS(Cls, Base, ...)                                                                               \
  public:                                                                                                    \
    static const ::eng::OpTable& opTable() {                                                                 \
        using TtSelf = Cls;                                                                                  \
        static const ::eng::OpEntry entries[] = {__VA_ARGS__};                                               \
        static const ::eng::OpTable table{#Cls, &Base::opTable(), entries,                                   \
                                          sizeof(entries) / sizeof(entries[0])};                             \
        return table;                                                                                        \
    }                                                                                                        \
    const ::eng::OpTable* ops() const override {                                                             \
        return &opTable();                                                                                   \
    }

#define TT_OP(fn) ::eng::detail::makeOp<&TtSelf::fn>(#fn)
#define TT_OP_AS(name, fn) ::eng::detail::makeOp<&TtSelf::fn>(name)
