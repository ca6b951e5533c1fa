#pragma once

#include "support/result.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorbin {

struct JsonMember;

/// A JSON value. Objects keep their keys in order, integers are exact to 64 bits, and 6 is not 6.0.
///
///     auto json = TRY(Json::parse(text));
///     auto title = TRY(json.field<std::optional<std::string>>("title"));
///     auto text = Json::object({{"title", title}, {"pages", 12}}).to_pretty();
///
/// A type of your own converts through its `Json to_json() const` and `static Result<T> from_json(const
/// Json&)`.
class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<JsonMember>;

    Json();
    Json(std::nullptr_t);
    template <std::same_as<bool> Bool>
    Json(Bool value) : Json(std::in_place, value) {}
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool>)
    Json(Integer value) : Json(std::in_place, value < 0 ? Value(int64_t(value)) : Value(uint64_t(value))) {}
    Json(double value);
    /// Keeps the float's shortest digits: 0.1f is written as 0.1.
    Json(float value);
    Json(std::string text);
    Json(std::string_view text);
    Json(const char* text);
    Json(Array elements);
    /// The keys must differ.
    Json(Object members);
    template <typename T>
    Json(const std::optional<T>& value) : Json(value ? Json(*value) : Json()) {}
    template <typename T>
    Json(const std::vector<T>& elements) : Json(Array(elements.begin(), elements.end())) {}
    template <typename T>
        requires requires(const T& value) { value.to_json(); }
    Json(const T& value) : Json(value.to_json()) {}

    Json(const Json&);
    Json(Json&&) noexcept;
    Json& operator=(Json other) noexcept;
    ~Json();

    static Json array(std::initializer_list<Json> elements = {});
    static Json object();
    static Json object(std::initializer_list<JsonMember> members);

    /// Reads exactly one value. Comments, trailing commas, a key given twice, bytes that are not UTF-8 and
    /// nesting deeper than 128 are errors, which end in "at line 3 column 14".
    static Result<Json> parse(std::string_view text);

    /// Without any white space. Here as in `to_pretty`, a number that is not finite is written as null.
    std::string to_compact() const;
    /// One member or element a line, indented by two spaces, with no line end after the last.
    std::string to_pretty() const;

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(value_); }
    bool is_string() const { return std::holds_alternative<std::string>(value_); }
    bool is_array() const { return std::holds_alternative<Array>(value_); }
    bool is_object() const { return std::holds_alternative<Object>(value_); }

    std::optional<bool> as_bool() const;
    /// Only a number that was written without a fraction or an exponent, and that `Integer` can hold.
    template <std::integral Integer = int64_t>
    std::optional<Integer> as_integer() const;
    /// Any number.
    std::optional<double> as_double() const;
    std::optional<std::string_view> as_string() const;
    const Array* as_array() const { return std::get_if<Array>(&value_); }
    const Object* as_object() const { return std::get_if<Object>(&value_); }

    /// Empty unless this is an array.
    const Array& elements() const;
    /// Empty unless this is an object.
    const Object& members() const;

    /// Null if this is no object or lacks the key.
    const Json* find(std::string_view key) const;
    /// A JSON null if this is no object or lacks the key, so that lookups can be chained.
    const Json& operator[](std::string_view key) const;

    /// Replaces the key's value where it stands, or appends it. This must be an object.
    Json& set(std::string_view key, Json value);
    /// This must be an array.
    Json& push_back(Json element);

    /// This value as a bool, a number, a string, a `Json`, a type with `from_json`, or an optional (null is
    /// nothing) or a vector of those. Any other kind of value is an error.
    template <typename T>
    Result<T> read() const;
    /// Reads a member of this object. A missing one is an error, unless `T` is an optional.
    template <typename T>
    Result<T> field(std::string_view key) const;
    /// Reads a member of this object; a missing one gives `fallback`.
    template <typename T>
    Result<T> field_or(std::string_view key, T fallback) const;

    /// "invalid type: 6.5, expected {expected}", for `from_json` functions.
    Error type_error(std::string_view expected) const;

    /// Objects are equal only with their keys in the same order.
    bool operator==(const Json& other) const;

private:
    // An integer is an `int64_t` only when it is negative, so that equal numbers are equal values.
    using Value = std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string, Array, Object>;
    class Writer;

    Json(std::in_place_t, Value value);

    Value value_;
};

struct JsonMember {
    std::string key;
    Json value;

    bool operator==(const JsonMember&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Json& json);

namespace detail {

template <typename T, template <typename...> typename Template>
inline constexpr bool is_instance_of = false;
template <template <typename...> typename Template, typename... Args>
inline constexpr bool is_instance_of<Template<Args...>, Template> = true;

}  // namespace detail

template <std::integral Integer>
std::optional<Integer> Json::as_integer() const {
    if (const auto* value = std::get_if<uint64_t>(&value_); value && std::in_range<Integer>(*value))
        return static_cast<Integer>(*value);
    if (const auto* value = std::get_if<int64_t>(&value_); value && std::in_range<Integer>(*value))
        return static_cast<Integer>(*value);
    return std::nullopt;
}

template <typename T>
Result<T> Json::read() const {
    if constexpr (std::same_as<T, Json>) {
        return *this;
    } else if constexpr (requires { T::from_json(*this); }) {
        return T::from_json(*this);
    } else if constexpr (std::same_as<T, bool>) {
        if (const auto value = as_bool())
            return *value;
        return fail(type_error("a boolean"));
    } else if constexpr (std::integral<T>) {
        if (const auto value = as_integer<T>())
            return *value;
        using Limits = std::numeric_limits<T>;
        return fail(type_error(fmt::format("a whole number from {} to {}", Limits::min(), Limits::max())));
    } else if constexpr (std::floating_point<T>) {
        if (const auto value = as_double())
            return static_cast<T>(*value);
        return fail(type_error("a number"));
    } else if constexpr (detail::is_instance_of<T, std::optional>) {
        if (is_null())
            return T();
        return T(TRY(read<typename T::value_type>()));
    } else if constexpr (detail::is_instance_of<T, std::vector>) {
        if (!is_array())
            return fail(type_error("an array"));
        T values;
        for (const Json& element : elements())
            values.push_back(TRY(element.read<typename T::value_type>()));
        return values;
    } else {
        if (const auto text = as_string())
            return T(*text);
        return fail(type_error("a string"));
    }
}

template <typename T>
Result<T> Json::field(std::string_view key) const {
    if (!is_object())
        return fail(type_error("an object"));
    if (!detail::is_instance_of<T, std::optional> && !find(key))
        return fail("missing field `{}`", key);
    return with_context((*this)[key].read<T>(), "field `{}`", key);
}

template <typename T>
Result<T> Json::field_or(std::string_view key, T fallback) const {
    if (is_object() && !find(key))
        return fallback;
    return field<T>(key);
}

}  // namespace quorbin
