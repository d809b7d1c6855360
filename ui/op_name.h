// Operation names from the members themselves: a button, a field or a delayed call that names what it
// runs through opName<&Class::member>() cannot be misspelt (a wrong member fails to compile), and a
// member left out of its class's TT_OPS table gives an empty name, which the engine reports as a call
// with no receiver.
#pragma once

#include <string_view>

#include "engine/ops.h"

namespace ui {

template <auto F> std::string_view opName() {
    using C = typename eng::detail::OpTraits<decltype(F)>::Cls;
    for (const eng::OpTable* t = &C::opTable(); t; t = t->base)
        for (std::size_t i = 0; i < t->count; ++i)
            if (t->entries[i].invoke == &eng::detail::invokeOp<F>) return t->entries[i].name;
    return {};
}

} // namespace ui
