#pragma once

#include "platform/entity/handed_back.h"
#include "platform/entity/invoke.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace quorbin {

namespace detail {

struct CallableBody {
    virtual ~CallableBody() = default;
    unsigned owners = 1;
};

/// A type-erased callable, shared by the copies of a handler.
class SharedCallable {
public:
    using Body = CallableBody;

    SharedCallable() = default;
    explicit SharedCallable(Body* body) : body_(body) {}
    SharedCallable(const SharedCallable& other) : body_(other.body_) {
        if (body_)
            ++body_->owners;
    }
    SharedCallable(SharedCallable&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
    SharedCallable& operator=(SharedCallable other) noexcept {
        std::swap(body_, other.body_);
        return *this;
    }
    ~SharedCallable() {
        if (!body_)
            return;
        if (handed_back) [[unlikely]]
            handed_back->callables.push_back(body_);
        else if (--body_->owners == 0)
            delete body_;
    }

    Body* get() const { return body_; }

private:
    Body* body_ = nullptr;
};

}  // namespace detail

/// What to do when something happens in a window. Made from `context.listener(...)` or from any callable that
/// takes `(args..., context)`, `(args...)`, `(context)` or `()`. Copies are cheap and share the callable; an
/// empty handler does nothing; a handler may be dropped from inside its own call. Main thread only.
template <typename... Args>
class Handler {
public:
    Handler() = default;
    Handler(std::nullptr_t) {}

    template <typename F>
        requires(!std::same_as<F, Handler> && detail::TakesSomeOf<F, const Args...>)
    Handler(F f) : callable_(is_empty(f) ? nullptr : new Holder<F>(std::move(f))) {}

    void operator()(const Args&... args, Context& context) const {
        if (auto keep = callable_; keep.get())
            static_cast<Callable*>(keep.get())->call(args..., context);
    }

    explicit operator bool() const { return callable_.get() != nullptr; }

private:
    struct Callable : detail::SharedCallable::Body {
        virtual void call(const Args&..., Context&) = 0;
    };

    template <typename F>
    struct Holder final : Callable {
        explicit Holder(F&& callable) : f(std::move(callable)) {}
        void call(const Args&... args, Context& context) override {
            (void)detail::call_with_some(f, context, args...);
        }
        F f;
    };

    template <typename F>
    static bool is_empty(const F& f) {
        if constexpr (requires { f.operator bool(); })
            return !f;
        else
            return false;
    }

    detail::SharedCallable callable_;
};

}  // namespace quorbin
