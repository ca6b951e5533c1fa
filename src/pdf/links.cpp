/*
 * Reads the link annotations of a document and decides where each leads: to a page, to an address,
 * or to a refusal with its reason. `Resolver` first indexes the pages by object number and the
 * named destinations by name, then walks the annotations of each page against those tables.
 * `classify_uri` judges addresses from their text alone. `link_at` works on the finished lists and
 * needs no document.
 */
#include "pdf/links.h"

#include "pdf/engine/document.h"
#include "support/ascii.h"
#include "support/overloaded.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace quorbin::pdf {
namespace {

/// How far chains of destinations and name trees are followed: either may be a loop.
constexpr int max_depth = 8;

/// The names that a node of a name tree says it holds.
struct Limits {
    std::string_view low;
    std::optional<std::string_view> high;

    // Without limits, `low` is empty and `high` is unset, which admits every name.
    bool admit(std::string_view name) const { return low <= name && (!high || name <= *high); }

    // Intersects the node's own limits with those inherited: "b" to "m" narrowed by "a" to "f" is
    // "b" to "f". Limits that are missing or not strings leave the inherited ones as they are.
    Limits narrowed(const Object& limits) const {
        const auto first = limits.at(0).string();
        const auto last = limits.at(1).string();
        if (!first || !last)
            return *this;
        return {std::max(low, *first), std::min(high.value_or(*last), *last)};
    }
};

class Resolver {
public:
    explicit Resolver(const Document& document) : pages_(document.pages()) {
        for (size_t index = 0; index < pages_.size(); ++index) {
            // A page without an object number gets no entry and cannot be the target of a
            // destination. If one object serves as several pages, the last index stays.
            if (const auto reference = pages_[index].dictionary.reference())
                page_of_reference_[*reference] = index;
        }
        // A book has thousands of links and of names, so the names are read once. The first of two wins.
        const Object catalog = document.catalog();
        // The dictionary is read before the name tree, and `emplace` keeps an existing entry, so
        // its names take precedence.
        const Object dictionary = catalog["Dests"];
        for (const auto& [name, place] : dictionary.entries())
            named_.emplace(name, place);
        add_name_tree(catalog["Names"]["Dests"], {}, 0);
    }

    std::vector<PageLinks> links() const {
        std::vector<PageLinks> all;
        all.reserve(pages_.size());
        for (const PageFrame& page : pages_)
            all.push_back(page_links(page));
        return all;
    }

private:
    void add_name_tree(const Object& node, const Limits& limits, int depth) {
        // A node reached a second time by reference is skipped, which ends loops and reads shared
        // nodes once. The depth bounds the recursion for nodes without a number too; the root is
        // 0, so nine levels are read.
        if (depth > max_depth || (node.reference() && !visited_.insert(*node.reference()).second))
            return;
        const Object names = node["Names"];
        // Names and their values alternate. The loop ends at the first name that is not a string,
        // which includes the end of the array.
        for (size_t i = 0; const auto name = names.at(i).string(); i += 2) {
            if (limits.admit(*name))
                named_.emplace(*name, names.at(i + 1));
        }
        const Object kids = node["Kids"];
        if (kids.reference() && !visited_.insert(*kids.reference()).second)
            return;
        for (size_t i = 0; i < kids.size(); ++i) {
            const Object kid = kids.at(i);
            // The narrowed limits are views into this array, so it has to live until the recursive
            // call returns.
            const Object kid_limits = kid["Limits"];
            add_name_tree(kid, limits.narrowed(kid_limits), depth + 1);
        }
    }

    PageLinks page_links(const PageFrame& page) const {
        PageLinks found;
        const Object annotations = page.dictionary["Annots"];
        for (size_t i = 0; i < annotations.size(); ++i) {
            const Object link = annotations.at(i);
            const auto rect = link["Rect"].rect();
            // A missing subtype compares unequal to "Link", so such an annotation is skipped too.
            if (link["Subtype"].name() != "Link" || !rect)
                continue;
            // An action dictionary takes precedence, and `Dest` is read only without one. Mapping
            // takes the hull of all four corners, so the result is ordered even if the file's
            // corners are not.
            if (auto target = link["A"].is_dictionary() ? action(link["A"]) : destination(link["Dest"], 0))
                found.push_back({std::move(*target), page.transform.map(*rect)});
        }
        return found;
    }

    // Kinds of action not handled here give nothing, and the link is left out. Links to other
    // files are kept as refusals, so that the user can be told why.
    std::optional<Target> action(const Object& action) const {
        const auto type = action["S"].name();
        if (type == "GoTo")
            return destination(action["D"], 0);
        // `F` may be something other than a string, in which case the general wording stands in
        // for the file name.
        if (type == "GoToR" || type == "Launch")
            return RefusedTarget{utf8::decode_lossy(action["F"].string().value_or("another file")),
                                 "links to other files are not opened"};
        const Object uri = action["URI"];
        if (type == "URI" && uri.string())
            return classify_uri(*uri.string());
        return std::nullopt;
    }

    // An array is the final form; a dictionary or a name leads on to another place. Each such hop
    // adds to `depth`, so a name that stands for itself ends in nothing instead of recursing
    // forever.
    std::optional<Target> destination(const Object& place, int depth) const {
        if (depth > max_depth)
            return std::nullopt;
        if (place.is_array())
            return explicit_destination(place);
        if (place.is_dictionary())
            return destination(place["D"], depth + 1);
        // Strings and names are looked up in the same table, whichever of its two sources an entry
        // came from.
        const auto name = place.string() ? place.string() : place.name();
        const auto found = name ? named_.find(std::string(*name)) : named_.end();
        return found == named_.end() ? std::nullopt : destination(found->second, depth + 1);
    }

    /// An array of a page, a way to fit it into the view, and that way's numbers.
    std::optional<Target> explicit_destination(const Object& place) const {
        // Pages are recognised by object number, so an array that starts with a plain page number
        // leads nowhere.
        const auto reference = place.at(0).reference();
        const auto found = reference ? page_of_reference_.find(*reference) : page_of_reference_.end();
        const auto fit = place.at(1).name();
        if (found == page_of_reference_.end() || !fit)
            return std::nullopt;

        // Counts from 1 after the page and the fit: for "XYZ" the top is argument 2, at index 3 of
        // the array; for "FitR" it is argument 4, at index 5.
        const auto argument = [&](size_t number) { return place.at(1 + number).number(); };
        std::optional<float> left;
        std::optional<float> top;
        if (fit == "XYZ" || fit == "FitR") {
            left = argument(1);
            top = argument(fit == "XYZ" ? 2 : 4);
        } else if (fit == "FitH" || fit == "FitBH") {
            top = argument(1);
        }
        const PageFrame& page = pages_[found->second];
        // `left` matters because on a rotated page the displayed y depends on the file's x. With b
        // = 0, d = -1 and f = 792, a top of 700 gives 92. Without a top, the target is the top of
        // the page.
        const double y = top ? page.transform.y_of(left.value_or(0), *top) : 0;
        // Keeps the target on the page. `fmax` ignores a NaN operand, so that becomes 0 as well.
        return PageTarget{found->second, static_cast<float>(std::fmin(std::fmax(y, 0), page.size.height))};
    }

    std::vector<PageFrame> pages_;
    std::unordered_map<int, size_t> page_of_reference_;
    std::unordered_map<std::string, Object> named_;
    std::unordered_set<int> visited_;
};

// The first character must be a letter, so an empty text or one that starts with a digit is no
// scheme.
bool is_scheme(std::string_view text) {
    return !text.empty() && ascii::is_alpha(text[0]) && utf8::all_of(text, [](char32_t c) {
        return ascii::is_alphanumeric(c) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

std::string RefusedTarget::notice() const {
    return "Not opened: " + describe(*this);
}

std::string describe(const Target& target) {
    return match(
        target, [](const PageTarget& place) { return fmt::format("Go to page {}", place.page + 1); },
        [](const UrlTarget& url) { return url.text; },
        [](const RefusedTarget& refused) { return fmt::format("{} ({})", refused.text, refused.reason); });
}

// The checks run from general to specific, and the first that fails gives the reason. "C:\notes"
// has a valid scheme, `c`, and is refused as one that is not opened; "see p. 3: notes" has spaces
// before the colon and so no scheme.
Target classify_uri(std::string_view bytes) {
    const std::string text(trim(utf8::decode_lossy(bytes)));
    const auto halves = split_once(text, ":");
    if (!halves || !is_scheme(halves->first))
        return RefusedTarget{text, "no scheme"};
    const std::string scheme = ascii::to_lower(halves->first);
    const bool is_web = scheme == "http" || scheme == "https";
    if (!is_web && scheme != "mailto")
        return RefusedTarget{text, scheme + " links are not opened"};

    const auto address = strip_prefix(halves->second, is_web ? "//" : "");
    const auto is_unprintable = [](char32_t c) {
        return unicode::is_whitespace(c) || unicode::is_control(c);
    };
    if (!address || address->empty() || address->starts_with('/') || utf8::any_of(text, is_unprintable))
        return RefusedTarget{text, "malformed"};
    return UrlTarget{text};
}

Result<std::vector<PageLinks>> extract_links(const Bytes& bytes) {
    const Document document = TRY(Document::open(bytes));
    // The resolver is a temporary whose objects are gone before `document` is, as they must be.
    // The links hold their own strings and numbers, so they may outlive both.
    return Resolver(document).links();
}

std::optional<LinkId> link_at(std::span<const PageLinks> pages, PagePoint point) {
    if (point.page >= pages.size())
        return std::nullopt;
    const PageLinks& links = pages[point.page];
    for (size_t index = 0; index < links.size(); ++index) {
        // Where links overlap, the earlier one in the page's annotation order wins.
        if (links[index].rect.contains(point.x, point.y))
            return LinkId{point.page, index};
    }
    return std::nullopt;
}

}  // namespace quorbin::pdf
