#pragma once

#include "pdf/geometry.h"
#include "pdf/page_image.h"
#include "support/result.h"

#include <optional>
#include <span>
#include <variant>

namespace quorbin::pdf {

/// A place in the same document, `y` points below the top of a page.
struct PageTarget {
    size_t page = 0;
    float y = 0;

    bool operator==(const PageTarget&) const = default;
};

/// A web or mail address that is safe to hand to the system.
struct UrlTarget {
    std::string text;

    bool operator==(const UrlTarget&) const = default;
};

struct RefusedTarget {
    std::string text;
    std::string reason;

    /// What the user is told on clicking it.
    std::string notice() const;

    bool operator==(const RefusedTarget&) const = default;
};

using Target = std::variant<PageTarget, UrlTarget, RefusedTarget>;

/// The text of a link's tooltip.
std::string describe(const Target& target);

/// Whether an address is opened, and if not, why. Never a `PageTarget`.
Target classify_uri(std::string_view bytes);

struct Link {
    Target target;
    Rect rect;
};

using PageLinks = std::vector<Link>;

/// The links of every page, without those that lead nowhere. It blocks, and may run on any thread.
Result<std::vector<PageLinks>> extract_links(const Bytes& bytes);

struct LinkId {
    size_t page = 0;
    size_t index = 0;

    bool operator==(const LinkId&) const = default;
};

/// The first link that holds `point`.
std::optional<LinkId> link_at(std::span<const PageLinks> pages, PagePoint point);

}  // namespace quorbin::pdf
