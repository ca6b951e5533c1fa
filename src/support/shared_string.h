/*
 * Holds a constant string behind a shared pointer, where null alone stands for empty text. Reads,
 * ordering and hashing go through view(), which hides the null.
 */
#pragma once

#include <compare>
#include <concepts>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace quorbin {

/// An immutable string whose copies share its bytes, on any thread. Views of it last while any copy does.
class SharedString {
public:
    SharedString() = default;
    SharedString(std::string text);
    SharedString(std::string_view text);
    SharedString(const char* text);

    const std::string& str() const;
    // The literal gives the empty string a real address with a NUL behind it, as data() promises;
    // a default view would hold a null pointer.
    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(""); }
    operator std::string_view() const { return view(); }

    /// Ends in a NUL.
    const char* data() const { return view().data(); }
    size_t size() const { return view().size(); }
    bool empty() const { return !text_; }

    template <std::convertible_to<std::string_view> Text>
    bool operator==(const Text& other) const {
        return view() == std::string_view(other);
    }
    template <std::convertible_to<std::string_view> Text>
    std::strong_ordering operator<=>(const Text& other) const {
        return view() <=> std::string_view(other);
    }

    // Copies are told equal by their pointer, without a look at the bytes; strings built apart are
    // compared in full.
    bool operator==(const SharedString& other) const {
        return text_ == other.text_ || view() == other.view();
    }
    std::strong_ordering operator<=>(const SharedString& other) const { return view() <=> other.view(); }

private:
    std::shared_ptr<const std::string> text_;  // Null for the empty string.
};

std::ostream& operator<<(std::ostream& stream, const SharedString& text);

}  // namespace quorbin

template <>
struct std::hash<quorbin::SharedString> {
    // Hashes the bytes and not the pointer, so equal strings in different buffers hash alike.
    size_t operator()(const quorbin::SharedString& text) const { return std::hash<std::string_view>()(text); }
};
