#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

namespace quorbin {
class Context;
}

/// Callbacks declare only the parameters they use. These find the form that a callback has.
namespace quorbin::detail {

template <typename F, typename... Args>
concept CallableWith = requires(F& f, Args&... args) { f(args...); };

template <typename F, typename... Args>
concept TakesSomeOf = CallableWith<F, Args..., Context> || CallableWith<F, Args...> ||
                      CallableWith<F, Context> || CallableWith<F>;

/// Calls the first that fits of `f(args..., context)`, `f(args...)`, `f(context)` and `f()`.
template <typename F, typename... Args>
decltype(auto) call_with_some(F& f, Context& context, Args&... args) {
    if constexpr (CallableWith<F, Args..., Context>)
        return f(args..., context);
    else if constexpr (CallableWith<F, Args...>)
        return f(args...);
    else if constexpr (CallableWith<F, Context>)
        return f(context);
    else
        return f();
}

/// `f` as a member of `self`, or with `self` as its first argument.
template <typename T, typename F>
struct BoundTo {
    T& self;
    F& f;

    template <typename... Args, typename Member = F>
    auto operator()(Args&... args) const -> decltype((self.*std::declval<Member&>())(args...)) {
        return (self.*f)(args...);
    }
    template <typename... Args>
    auto operator()(Args&... args) const -> decltype(f(self, args...)) {
        return f(self, args...);
    }
};

/// `call_with_some` for a member of `self`, a callable that takes `self` first, or one that has captured it.
template <typename T, typename F, typename... Args>
decltype(auto) call_on_with_some(T& self, F& f, Context& context, Args&... args) {
    if constexpr (TakesSomeOf<BoundTo<T, F>, Args...>) {
        BoundTo<T, F> bound{self, f};
        return call_with_some(bound, context, args...);
    } else {
        return call_with_some(f, context, args...);
    }
}

/// The same without a window: `args` are passed if `f` takes them.
template <typename T, typename F, typename... Args>
decltype(auto) call_on(T& self, F& f, Args&... args) {
    if constexpr (CallableWith<BoundTo<T, F>, Args...>)
        return BoundTo<T, F>{self, f}(args...);
    else if constexpr (CallableWith<BoundTo<T, F>>)
        return BoundTo<T, F>{self, f}();
    else if constexpr (CallableWith<F, Args...>)
        return f(args...);
    else
        return f();
}

}  // namespace quorbin::detail
