#pragma once
// The relayed-call table: call name -> handler, with the handler's argument types checked against the
// received arguments before it runs. A call whose arguments do not fit is dropped (and logged by the
// caller of invoke).
//
// Handlers take, in order, any of int, float, bool, const std::string& / std::string / std::string_view,
// optionally preceded by rooms::Sender (the stamped player number of the sender):
//
//   void BattleHub::MovingToy(const std::string& tile, const std::string& toy, int price);
//   void ZeroM::checkLuckyCard(rooms::Sender from, int wpl, int first, int second);
//
// A component declares its table once per class (immutable, shared by all instances):
//
//   class BattleHub : public eng::Component, public rooms::Relayed {
//       const rooms::CallTable& relayedCalls() const override {
//           static const rooms::CallTable table = rooms::CallTable{}
//               .add("MovingToy", &BattleHub::MovingToy)
//               .add("sendTarget", &BattleHub::sendTarget);
//           return table;
//       }
//   };

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/rooms/room_types.h"

namespace rooms {

// Implemented by components that answer relayed calls arriving at the RoomView on their object.
class Relayed {
  public:
    virtual const class CallTable& relayedCalls() const = 0;

  protected:
    Relayed() = default;
    Relayed(const Relayed&) = default;
    Relayed& operator=(const Relayed&) = default;
    ~Relayed() = default;
};

namespace detail {

template <class P> struct ArgTraits; // which Value alternative a handler parameter takes
template <> struct ArgTraits<int> {
    using Stored = int;
    static constexpr ValueKind kind = ValueKind::Int;
};
template <> struct ArgTraits<float> {
    using Stored = float;
    static constexpr ValueKind kind = ValueKind::Float;
};
template <> struct ArgTraits<bool> {
    using Stored = bool;
    static constexpr ValueKind kind = ValueKind::Bool;
};
template <> struct ArgTraits<std::string> {
    using Stored = std::string;
    static constexpr ValueKind kind = ValueKind::Text;
};
template <> struct ArgTraits<std::string_view> {
    using Stored = std::string;
    static constexpr ValueKind kind = ValueKind::Text;
};

template <class P> using Bare = std::remove_cvref_t<P>;

template <class... P> struct Params {
    static std::vector<ValueKind> kinds() { return {ArgTraits<Bare<P>>::kind...}; }
};

template <class P> decltype(auto) argAt(const Args& a, std::size_t i) {
    return std::get<typename ArgTraits<Bare<P>>::Stored>(a[i]);
}

// Calls f with the arguments converted to the parameter types P (already checked by the caller).
template <class... P, class F, std::size_t... I>
void applyArgs(F&& f, const Args& a, std::index_sequence<I...>) {
    f(argAt<P>(a, I)...);
}

} // namespace detail

// "int, text, bool" (or "no arguments") for log lines.
std::string describe(const Args& args);

class CallTable {
  public:
    enum class Result { Done, NoHandler, BadArgs };

    // A member function of a class T that implements Relayed.
    template <class T, class R, class... P> CallTable& add(std::string name, R (T::*fn)(P...)) {
        static_assert(std::is_base_of_v<Relayed, T>, "the handler's class must implement rooms::Relayed");
        return addImpl<P...>(std::move(name), [fn](Relayed* self, auto&&... a) {
            (static_cast<T*>(self)->*fn)(std::forward<decltype(a)>(a)...);
        });
    }

    // A free callable (lambda, function); used by RoomView::on. It must not outlive what it captures.
    template <class F> CallTable& add(std::string name, F fn) {
        return addCallable(std::move(name), std::move(fn), &F::operator());
    }

    // Runs the handler of `name` with `args` (checked against its parameter types) on `self`.
    Result invoke(Relayed* self, std::string_view name, const Args& args, Sender from) const;
    bool has(std::string_view name) const;
    // "int, text, bool" for a log line; empty when the name is unknown.
    std::string signature(std::string_view name) const;

  private:
    struct Entry {
        std::vector<ValueKind> kinds;
        std::function<void(Relayed*, const Args&, Sender)> run;
    };

    template <class... P, class G> CallTable& addImpl(std::string name, G call) {
        Entry e;
        if constexpr (sizeof...(P) > 0 && (std::is_same_v<detail::Bare<P>, Sender> || ...)) {
            addWithSender<P...>(e, std::move(call));
        } else {
            e.kinds = detail::Params<P...>::kinds();
            e.run = [call](Relayed* self, const Args& a, Sender) mutable {
                detail::applyArgs<P...>([&](auto&&... v) { call(self, v...); }, a,
                                        std::index_sequence_for<P...>{});
            };
        }
        table_[std::move(name)] = std::move(e);
        return *this;
    }

    template <class First, class... P, class G> void addWithSender(Entry& e, G call) {
        static_assert(std::is_same_v<detail::Bare<First>, Sender>,
                      "rooms::Sender must be the first parameter");
        e.kinds = detail::Params<P...>::kinds();
        e.run = [call](Relayed* self, const Args& a, Sender from) mutable {
            detail::applyArgs<P...>([&](auto&&... v) { call(self, from, v...); }, a,
                                    std::index_sequence_for<P...>{});
        };
    }

    template <class F, class C, class R, class... P>
    CallTable& addCallable(std::string name, F fn, R (C::*)(P...) const) {
        return addImpl<P...>(std::move(name),
                             [fn](Relayed*, auto&&... a) { fn(std::forward<decltype(a)>(a)...); });
    }
    template <class F, class C, class R, class... P>
    CallTable& addCallable(std::string name, F fn, R (C::*)(P...)) {
        return addImpl<P...>(std::move(name),
                             [fn](Relayed*, auto&&... a) mutable { fn(std::forward<decltype(a)>(a)...); });
    }

    std::unordered_map<std::string, Entry> table_;
};

} // namespace rooms
