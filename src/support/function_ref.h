#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace quorbin {

template <typename Signature>
class FunctionRef;

/// A callback parameter that borrows its lambda: it allocates nothing, and must not be kept after the call.
template <typename Return, typename... Args>
class FunctionRef<Return(Args...)> {
public:
    template <typename Function>
        requires(!std::is_same_v<std::remove_cvref_t<Function>, FunctionRef> &&
                 std::is_invocable_r_v<Return, Function&, Args...>)
    FunctionRef(Function&& function)
        : function_((void*)std::addressof(function)), call_([](void* erased, Args... args) {
              auto& target = *reinterpret_cast<std::add_pointer_t<Function>>(erased);
              return static_cast<Return>(target(std::forward<Args>(args)...));
          }) {}

    Return operator()(Args... args) const { return call_(function_, std::forward<Args>(args)...); }

private:
    void* function_;
    Return (*call_)(void*, Args...);
};

}  // namespace quorbin
