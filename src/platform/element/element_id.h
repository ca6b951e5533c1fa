#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace quorbin {

/// Names an element among those below the same nearest named ancestor. It is a 64-bit digest of what it was
/// made from, so that making, copying and comparing one never allocates. The default is no id.
class ElementId {
public:
    constexpr ElementId() = default;
    constexpr ElementId(std::string_view name) : digest_(digest_of(name)) {}
    constexpr ElementId(const char* name) : ElementId(std::string_view(name)) {}
    ElementId(const std::string& name) : ElementId(std::string_view(name)) {}
    template <std::integral Number>
    constexpr ElementId(Number number) : digest_(mix(number_seed, static_cast<std::uint64_t>(number))) {}
    /// `{"row", index}`: the same as `parent.child(name)`.
    constexpr ElementId(ElementId parent, ElementId name) : digest_(mix(parent.digest_, name.digest_)) {}

    /// An id for the place in the code that calls this, or that is handed on to it.
    static ElementId here(std::source_location where = std::source_location::current()) {
        return ElementId(where.file_name(), where.line()).child(where.column());
    }

    constexpr ElementId child(ElementId name) const { return {*this, name}; }

    constexpr explicit operator bool() const { return digest_ != 0; }
    constexpr std::uint64_t digest() const { return digest_; }
    constexpr auto operator<=>(const ElementId&) const = default;

private:
    static constexpr std::uint64_t number_seed = 0x2545f4914f6cdd1d;

    static constexpr std::uint64_t scramble(std::uint64_t x) {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
        x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
        return x ^ (x >> 31);
    }
    static constexpr std::uint64_t mix(std::uint64_t first, std::uint64_t second) {
        return scramble(scramble(first + 0x9e3779b97f4a7c15) + second);
    }
    static constexpr std::uint64_t digest_of(std::string_view name) {
        std::uint64_t digest = 0xcbf29ce484222325;
        for (char byte : name)
            digest = (digest ^ static_cast<unsigned char>(byte)) * 0x100000001b3;
        return digest;
    }

    std::uint64_t digest_ = 0;
};

/// An element's id under those of all its ancestors: the same from frame to frame, and unique in its window.
using GlobalElementId = ElementId;

}  // namespace quorbin

template <>
struct std::hash<quorbin::ElementId> {
    std::size_t operator()(quorbin::ElementId id) const noexcept { return id.digest(); }
};
