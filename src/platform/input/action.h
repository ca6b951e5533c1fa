#pragma once

#include "platform/entity/type_id.h"
#include "support/result.h"

#include <concepts>
#include <memory>
#include <span>
#include <string_view>

/// Declares an action without data: `QUORBIN_ACTION(input, Copy);` is named "input::Copy".
#define QUORBIN_ACTION(space, Name)                                 \
    struct Name {                                                   \
        static constexpr std::string_view name = #space "::" #Name; \
    }

/// The same with a sentence that says what the action does.
#define QUORBIN_DOCUMENTED_ACTION(space, Name, sentence)            \
    struct Name {                                                   \
        static constexpr std::string_view name = #space "::" #Name; \
        static constexpr std::string_view documentation = sentence; \
    }

namespace quorbin {

class Json;

/// Something that a key or a menu item asks for: a struct with a static `name`. One that has data needs
/// `operator==`, and a `static Result<A> from_json(const Json&)` if it can be built by name.
template <typename A>
concept Action = requires {
    requires std::same_as<decltype(A::name), const std::string_view>;
    std::string_view(A::name);
} && std::is_class_v<A>;

/// Bound to a key, it hides the bindings that would otherwise apply.
QUORBIN_ACTION(keymap, NoAction);

class AnyAction;

/// What is known of a type of action.
struct ActionType {
    TypeId id;
    std::string_view name;
    std::string_view documentation;
    bool (*equal)(const void*, const void*);
    Result<AnyAction> (*build)(const Json&);
};

template <Action A>
const ActionType& action_type();

/// An action of any type. Copies share it. May be empty.
class AnyAction {
public:
    AnyAction() = default;
    template <Action A>
    AnyAction(A action) : type_(&action_type<A>()) {
        if constexpr (!std::is_empty_v<A>)
            value_ = std::make_shared<const A>(std::move(action));
    }

    explicit operator bool() const { return type_ != nullptr; }
    TypeId type() const { return type_ ? type_->id : nullptr; }
    std::string_view action_name() const { return type_ ? type_->name : ""; }

    template <Action A>
    bool is() const {
        return type() == type_id<A>();
    }
    /// Null if it is of another type.
    template <Action A>
    const A* as() const {
        if constexpr (std::is_empty_v<A>) {
            static constexpr A only{};
            return is<A>() ? &only : nullptr;
        } else {
            return is<A>() ? static_cast<const A*>(value_.get()) : nullptr;
        }
    }

    bool operator==(const AnyAction& other) const {
        return type_ == other.type_ && (!value_ || type_->equal(value_.get(), other.value_.get()));
    }

private:
    const ActionType* type_ = nullptr;
    std::shared_ptr<const void> value_;
};

namespace detail {

Error action_cannot_be_built(std::string_view name);

template <typename A>
Result<AnyAction> build_action(const Json& data) {
    if constexpr (std::is_empty_v<A>)
        return A{};
    else if constexpr (requires { A::from_json(data); })
        return TRY(A::from_json(data));
    else
        return fail(action_cannot_be_built(A::name));
}

}  // namespace detail

template <Action A>
const ActionType& action_type() {
    static constexpr ActionType type{
        type_id<A>(),
        A::name,
        [] {
            if constexpr (requires { A::documentation; })
                return A::documentation;
            else
                return std::string_view();
        }(),
        [](const void* a, const void* b) {
            if constexpr (std::is_empty_v<A>)
                return a == b;
            else
                return *static_cast<const A*>(a) == *static_cast<const A*>(b);
        },
        &detail::build_action<A>,
    };
    return type;
}

/// Makes a type known by its name, for the whole process. Doing so again changes nothing.
void register_action(const ActionType& type);

template <Action... A>
void register_actions() {
    (register_action(action_type<A>()), ...);
}

/// Sorted by name.
std::span<const ActionType* const> registered_actions();
Result<AnyAction> build_action(std::string_view name, const Json& data);

}  // namespace quorbin
