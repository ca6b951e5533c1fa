/*
 * Turns a JSON value into text and implements how values are built, looked up and edited. A value
 * is a variant, so the readers ask which alternative it holds and answer a wrong kind with
 * nothing, an empty list or a null, whereas `set` and `push_back` verify it. Lookup by key scans
 * the members from the front, so its cost grows with their number.
 */
#include "support/json.h"

#include "support/numbers.h"
#include "support/overloaded.h"
#include "support/utf8.h"
#include "support/verify.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace quorbin {

// Walks the value recursively: `write` picks the form, `write_list` calls `write` again for its
// entries, and all output is appended to the one `text_`.
class Json::Writer {
public:
    enum class Layout { Compact, Pretty };

    static std::string text_of(const Json& json, Layout layout) {
        Writer writer(layout);
        writer.write(json);
        return std::move(writer.text_);
    }

private:
    explicit Writer(Layout layout) : layout_(layout) {}

    void write(const Json& json) {
        // The integral case also takes bool, which fmt prints as true or false.
        match(
            json.value_, [&](std::nullptr_t) { text_ += "null"; },
            [&](std::integral auto value) { text_ += fmt::format("{}", value); },
            [&](double value) { write_double(value); }, [&](const std::string& text) { write_string(text); },
            [&](const Array& elements) { write_list('[', elements, ']'); },
            [&](const Object& members) { write_list('{', members, '}'); });
    }

    void write(const JsonMember& member) {
        write_string(member.key);
        text_ += layout_ == Layout::Pretty ? ": " : ":";
        write(member.value);
    }

    void write_double(double value) {
        if (!std::isfinite(value)) {
            text_ += "null";
            return;
        }
        const std::string digits = fmt::format("{}", value);
        text_ += digits;
        // A whole double prints without a point: 6.0 gives "6", which would read as an integer, so
        // ".0" is added. "1e+30" already shows its kind.
        if (digits.find_first_of(".e") == std::string::npos)
            text_ += ".0";
    }

    void write_string(std::string_view bytes) {
        constexpr std::string_view special = "\"\\\b\t\n\f\r";
        constexpr std::string_view escapes = "\"\\btnfr";
        text_ += '"';
        for (const char c : utf8::decode_lossy(bytes)) {
            // Where char is signed, the bytes of a multi-byte character are negative; without the
            // cast they would count as control characters.
            if (static_cast<unsigned char>(c) >= ' ' && c != '"' && c != '\\')
                text_ += c;
            else if (const size_t index = special.find(c); index != std::string_view::npos)
                text_ += {'\\', escapes[index]};
            else
                text_ += fmt::format("\\u{:04x}", static_cast<int>(c));
        }
        text_ += '"';
    }

    template <typename Entry>
    void write_list(char open, const std::vector<Entry>& entries, char close) {
        text_ += open;
        ++depth_;
        for (const Entry& entry : entries) {
            // Compares addresses, not values, so that equal entries, as in [1,1], still get their
            // comma.
            if (&entry != &entries.front())
                text_ += ',';
            start_line();
            write(entry);
        }
        --depth_;
        // The depth is already lowered, so the closing bracket aligns with the line that opened
        // the list. An empty list stays "[]" in both layouts.
        if (!entries.empty())
            start_line();
        text_ += close;
    }

    void start_line() {
        if (layout_ == Layout::Pretty)
            text_.append("\n").append(2 * depth_, ' ');
    }

    Layout layout_;
    size_t depth_ = 0;
    std::string text_;
};

Json::Json() = default;
Json::Json(std::nullptr_t) {}
Json::Json(double value) : value_(value) {}
// Goes through decimal digits because widening 0.1f directly would give 0.10000000149011612.
Json::Json(float value) : value_(parse_double(format_number(value)).value_or(value)) {}
Json::Json(std::string text) : value_(std::move(text)) {}
Json::Json(std::string_view text) : value_(std::string(text)) {}
// The pointer must not be null. Without this overload a literal would fit both string constructors
// equally well.
Json::Json(const char* text) : value_(std::string(text)) {}
Json::Json(Array elements) : value_(std::move(elements)) {}
Json::Json(Object members) : value_(std::move(members)) {}
Json::Json(std::in_place_t, Value value) : value_(std::move(value)) {}
Json::Json(const Json&) = default;
Json::Json(Json&&) noexcept = default;
Json::~Json() = default;

// By value, so that a value can be assigned one of its own members.
Json& Json::operator=(Json other) noexcept {
    value_ = std::move(other.value_);
    return *this;
}

Json Json::array(std::initializer_list<Json> elements) {
    return Array(elements);
}

// Unlike `Json()`, which is null, the result can be passed to `set`.
Json Json::object() {
    return Object();
}

Json Json::object(std::initializer_list<JsonMember> members) {
    return Object(members);
}

std::string Json::to_compact() const {
    return Writer::text_of(*this, Writer::Layout::Compact);
}

std::string Json::to_pretty() const {
    return Writer::text_of(*this, Writer::Layout::Pretty);
}

std::optional<bool> Json::as_bool() const {
    const bool* value = std::get_if<bool>(&value_);
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<double> Json::as_double() const {
    if (const auto* value = std::get_if<double>(&value_))
        return *value;
    // Non-negative integers are caught here and negative ones below. Above 2^53 the result may be
    // rounded: 9007199254740993 gives 9007199254740992.
    if (const auto value = as_integer<uint64_t>())
        return static_cast<double>(*value);
    return as_integer<int64_t>();
}

// The view points into this value and must not outlive or survive a change of its string.
std::optional<std::string_view> Json::as_string() const {
    const auto* text = std::get_if<std::string>(&value_);
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

const Json::Array& Json::elements() const {
    static const Array none;
    return is_array() ? *as_array() : none;
}

const Json::Object& Json::members() const {
    static const Object none;
    return is_object() ? *as_object() : none;
}

const Json* Json::find(std::string_view key) const {
    const auto member = std::ranges::find(members(), key, &JsonMember::key);
    return member == members().end() ? nullptr : &member->value;
}

const Json& Json::operator[](std::string_view key) const {
    static const Json null;
    const Json* value = find(key);
    return value ? *value : null;
}

// Appending may reallocate the members, so pointers from an earlier `find` must not be used
// afterwards.
Json& Json::set(std::string_view key, Json value) {
    VERIFY(is_object());
    auto& members = std::get<Object>(value_);
    if (const auto member = std::ranges::find(members, key, &JsonMember::key); member != members.end())
        member->value = std::move(value);
    else
        members.push_back({std::string(key), std::move(value)});
    return *this;
}

Json& Json::push_back(Json element) {
    VERIFY(is_array());
    std::get<Array>(value_).push_back(std::move(element));
    return *this;
}

// Objects and arrays are only named, since their text could be long; other values appear as
// written, so 6.0 keeps its ".0".
Error Json::type_error(std::string_view expected) const {
    const std::string found = is_object() ? "an object" : is_array() ? "an array" : to_compact();
    return Error(fmt::format("invalid type: {}, expected {}", found, expected));
}

// The alternatives must match before the contents are compared, so 6 and 6.0 differ.
bool Json::operator==(const Json& other) const {
    return value_ == other.value_;
}

std::ostream& operator<<(std::ostream& stream, const Json& json) {
    return stream << json.to_compact();
}

}  // namespace quorbin
