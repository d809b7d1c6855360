// Operation names from the members themselves: a button, a field or a delayed call that names what it
// runs through opName<&Class::member>() cannot be misspelt (a wrong member fails to compile), and a
// member left out of its class's TT_OPS table gives an empty name, which the engine reports as a call
// with no receiver. inParent does the same for a button's tap that runs a member of a component found
// above the button.
//
// A hand-off to a component in a folder above the sender (which cannot name its members) is declared
// once in the sender's folder as a HandOff<Param>; the receiver lists its member for it with
// TT_OP_FOR(handOff, member) in its TT_OPS table, which fails to compile when the member's parameter
// is not Param, and the sender sends it with ui::send. Both sides name the constant, so a misspelling
// fails to compile, and a receiver that does not list it is a call with no receiver (an error).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/ops.h"
#include "engine/world.h"

namespace ui {

template <auto F> std::string_view opName() {
    using C = typename eng::detail::OpTraits<decltype(F)>::Cls;
    for (const eng::OpTable* t = &C::opTable(); t; t = t->base)
        for (std::size_t i = 0; i < t->count; ++i)
            if (t->entries[i].invoke == &eng::detail::invokeOp<F>) return t->entries[i].name;
    return {};
}

// A button's tap that runs the member F on the nearest component of F's class in the button's parents:
// the buttons of a template, whose component is found at tap time. None there is a wiring fault and is
// logged as an error, like a named call that finds no receiver.
template <auto F> std::function<void(eng::Object&)> inParent() {
    return [](eng::Object& b) {
        using C = typename eng::detail::OpTraits<decltype(F)>::Cls;
        if (C* c = b.getComponentInParent<C>())
            (c->*F)();
        else
            b.world().log().error("\"" + b.name() + "\" has no " + C::opTable().className +
                                  " in its parents");
    };
}

// A named operation handed to a component the sender cannot name; Param is what it takes (void: none).
template <class Param = void> struct HandOff { std::string_view name; };

// Runs the hand-off on `to` (an error when nothing there lists it); the number of components that ran it.
inline int send(eng::Object& to, const HandOff<>& h) {
    return to.send(h.name);
}
template <class Param> int send(eng::Object& to, const HandOff<Param>& h, std::type_identity_t<Param> value) {
    if constexpr (std::is_pointer_v<Param>)
        return to.send(h.name, eng::ObjectRef(value));
    else
        return to.send(h.name, eng::Arg(value));
}

namespace detail {
template <auto F, class Param> eng::OpEntry handOffOp(const HandOff<Param>& h) {
    using Tr = eng::detail::OpTraits<decltype(F)>;
    if constexpr (std::is_void_v<Param>)
        static_assert(Tr::arity == 0, "the hand-off takes no value");
    else
        static_assert(Tr::arity == 1 && std::is_same_v<std::remove_cvref_t<typename Tr::Param>, Param>,
                      "the member's parameter is not the hand-off's");
    return eng::detail::makeOp<F>(h.name);
}
} // namespace detail

} // namespace ui

// In a TT_OPS table: the member that receives a hand-off.
#define TT_OP_FOR(handOff, fn) ::ui::detail::handOffOp<&TtSelf::fn>(handOff)
