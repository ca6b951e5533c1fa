#pragma once

#include "support/result.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorbin {

/// What an element tells key bindings about itself: names and settings, as in "Input mode=editor".
class KeyContext {
public:
    KeyContext() = default;
    KeyContext(std::string_view entries) : entries_(entries) {}
    KeyContext(const char* entries) : entries_(entries) {}

    KeyContext& add(std::string_view name);
    KeyContext& set(std::string_view key, std::string_view value);

    bool empty() const { return entries_.empty(); }
    bool contains(std::string_view name) const { return get(name).has_value(); }
    /// Empty for a plain name.
    std::optional<std::string_view> get(std::string_view key) const;

private:
    std::string entries_;
};

/// The contexts from the window's root down to the focused element.
using KeyContextPath = std::span<const KeyContext>;

/// Where a binding applies: "Input", "mode == editor", "Dialog > Input" (at any depth below), "Select &&
/// !Input", with "||", "!=" and parentheses. A "!" looks at the whole path.
class KeyContextPredicate {
public:
    /// Applies everywhere, as if it named the innermost context.
    KeyContextPredicate() = default;

    static Result<KeyContextPredicate> parse(std::string_view source);

    /// The length of the longest start of `path` at whose end it holds.
    std::optional<std::size_t> depth_in(KeyContextPath path) const;

    /// As it was written.
    const std::string& source() const { return source_; }

private:
    struct Node;
    class Parser;

    std::string source_;
    std::shared_ptr<const Node> root_;
};

}  // namespace quorbin
