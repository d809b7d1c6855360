// Operation names from the members themselves: a button, a field or a delayed call that names what it
// runs through opName<&Class::member>() cannot be misspelt (a wrong member fails to compile), and a
// member left out of its class's TT_OPS table gives an empty name, which the engine reports as a call
// with no receiver. inParent does the same for a button's tap that runs a member of a component found
// above the button.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/log.h"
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

} // namespace ui
