#include "support/html_tree.h"

#include "support/ascii.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <gumbo.h>

#include <chrono>
#include <csetjmp>
#include <memory_resource>
#include <span>

namespace quorbin::html {

namespace {

/// One run of the tree builder. The standard's algorithm is quadratic in time and memory for hostile nesting,
/// and the library frees its tree by recursion: so it gets an arena with a budget, and is left by `longjmp`
/// when that is spent.
class TreeBuilder {
public:
    /// Null if the budget does not suffice. The tree lasts as long as this builder.
    const GumboOutput* parse(std::string_view text) {
        GumboOptions options = kGumboDefaultOptions;
        options.allocator = [](void* self, size_t size) {
            return static_cast<TreeBuilder*>(self)->allocate(size);
        };
        options.deallocator = [](void*, void*) {};
        options.userdata = this;
        options.max_errors = 0;
        if (setjmp(escape_) != 0)
            return nullptr;
        return gumbo_parse_with_options(&options, text.data(), text.size());
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t memory_budget = size_t{256} << 20;
    static constexpr std::chrono::seconds time_budget{2};

    void* allocate(size_t size) {
        used_ += size;
        if (used_ > memory_budget || (++allocations_ % 1024 == 0 && Clock::now() > deadline_))
            std::longjmp(escape_, 1);
        return arena_.allocate(std::max<size_t>(size, 1));
    }

    std::pmr::monotonic_buffer_resource arena_;
    size_t used_ = 0;
    size_t allocations_ = 0;
    Clock::time_point deadline_ = Clock::now() + time_budget;
    std::jmp_buf escape_{};
};

template <typename T>
std::span<T* const> items(const GumboVector& vector) {
    return {reinterpret_cast<T* const*>(vector.data), vector.length};
}

bool is_element(const GumboNode& node) {
    return node.type == GUMBO_NODE_ELEMENT;
}

/// The text in and below `root`, at any depth.
std::string text_below(const GumboNode& root) {
    std::string text;
    std::vector<const GumboNode*> pending{&root};
    while (!pending.empty()) {
        const GumboNode& node = *pending.back();
        pending.pop_back();
        if (is_element(node)) {
            const auto children = items<const GumboNode>(node.v.element.children);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        } else if (node.type != GUMBO_NODE_COMMENT && node.type != GUMBO_NODE_TEMPLATE) {
            text += node.v.text.text;
        }
    }
    return text;
}

std::string name_of(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    auto tag = trim_start({element.original_tag.data, element.original_tag.length}, "</>");
    tag = slice_to(tag, tag.find_first_of(" \t\n\f\r/>"));
    return tag.empty() ? "span" : ascii::to_lower(tag);
}

Node convert(const GumboElement& element, size_t depth) {
    Node node{.name = name_of(element)};
    for (const auto* attribute : items<const GumboAttribute>(element.attributes))
        node.attributes.emplace_back(attribute->name, attribute->value);
    for (const auto* child : items<const GumboNode>(element.children)) {
        if (is_element(*child) && depth < max_nesting)
            node.children.push_back(convert(child->v.element, depth + 1));
        else if (!node.children.empty() && node.children.back().is_text())
            node.children.back().text += text_below(*child);
        else if (auto text = text_below(*child); !text.empty())
            node.children.push_back({.text = std::move(text)});
    }
    return node;
}

/// The library aborts on some misnestings of these elements. None has a look of its own in rich text, so they
/// lose their special parsing rules by a change of name.
std::string without_fragile_elements(std::string_view text) {
    std::string safe;
    for (size_t at = text.find('<'); at != text.npos; at = text.find('<')) {
        const size_t start = at + (text.substr(at).starts_with("</") ? 2 : 1);
        const size_t end = utf8::skip_while(text, start, ascii::is_alpha);
        safe += text.substr(0, end);
        if (is_one_of(ascii::to_lower(slice(text, {start, end})), "svg math select isindex frameset"))
            safe += '-';
        text.remove_prefix(end);
    }
    return safe.append(text);
}

}  // namespace

std::optional<std::string_view> Node::attribute(std::string_view wanted) const {
    for (const auto& [key, value] : attributes) {
        if (key == wanted)
            return value;
    }
    return std::nullopt;
}

Result<Node> parse_tree(std::string_view text) {
    const std::string safe = without_fragile_elements(utf8::decode_lossy(text));
    TreeBuilder builder;
    const GumboOutput* output = builder.parse(safe);
    if (!output)
        return fail("the HTML is too complex");
    return convert(output->root->v.element, 0);
}

std::optional<std::string> named_character_reference(std::string_view name) {
    // In an attribute, a name that only starts like a known one is left alone.
    const std::string reference = fmt::format("&{};", name);
    const std::string tag = fmt::format("<html a=\"{}\">", reference);
    TreeBuilder builder;
    const GumboOutput* output = builder.parse(tag);
    const auto* value = output ? gumbo_get_attribute(&output->root->v.element.attributes, "a") : nullptr;
    return value && value->value != reference ? std::optional<std::string>(value->value) : std::nullopt;
}

bool is_one_of(std::string_view name, std::string_view names) {
    for (size_t start = 0; start < names.size();) {
        const size_t end = std::min(names.find(' ', start), names.size());
        if (slice(names, {start, end}) == name)
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace quorbin::html
