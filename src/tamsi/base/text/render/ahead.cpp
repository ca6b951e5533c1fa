/*
 * Finds the words that some blocks will show and that have not been drawn yet, grouped by look. A
 * `Collector` walks the blocks, works out the look of each stretch of text, splits it into words
 * and drops those already in `WordsAhead` or found before; `take` joins the rest into texts. Once
 * such a text is drawn, `WordsAhead::add` takes it apart again at the same spaces. Looks are
 * compared exactly, so those worked out here must equal the ones the text is really drawn in, or
 * the words are drawn in vain.
 */
#include "tamsi/base/text/render/ahead.h"

#include "tamsi/base/text/render/block.h"
#include "tamsi/base/text/render/highlights.h"
#include "tamsi/base/text/render/list_marker.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace quorbin::tamsi::base::text {

namespace {

/// Words longer than this are rare, and drawn in the frame that shows them.
constexpr std::size_t longest_word = 40;
/// Each text is drawn at once, in an image as wide as its line.
constexpr std::size_t words_per_text = 40;

struct Look {
    Font font;
    float size = 0;
    Hsla color;

    bool operator==(const Look&) const = default;
};

// Borrows everything it is given, so it must not outlive the call that made it. One collector
// serves a whole run of blocks, which is how a word that two blocks share in one look is kept
// once.
class Collector {
public:
    Collector(const NodeContext& nodes, const TextStyle& around, const Context& context,
              const WordsAhead& drawn)
        : nodes_(nodes), around_(around), context_(context), drawn_(drawn) {}

    void add(const BlockNode& block, std::size_t depth = 0) {
        if (const auto* heading = block.as<Heading>()) {
            // `heading_size` already takes the style's own font size into account, so `refine` can
            // leave the size alone.
            Look look{around_.font(), heading_size(heading->level, nodes_, context_),
                      heading->level >= 6 ? nodes_.style->muted_color : around_.color};
            // Set before `refine`, so that a weight in the heading's style wins over it.
            look.font.weight = FontWeight::Semibold;
            refine(look, nodes_.style->heading(heading->level).text);
            add(heading->content, look);
        } else if (const auto* paragraph = block.as<Paragraph>()) {
            add(*paragraph, body());
        } else if (const auto* list = block.as<ListBlock>()) {
            Look marker = body();
            marker.color = nodes_.style->muted_color;
            refine(marker, nodes_.style->list_item.text);
            std::size_t ordinal = 0;
            for (const BlockNode& child : list->children) {
                const auto* item = child.as<ListItem>();
                if (!item)
                    continue;
                // An item with `checked` set adds no marker text, yet it still counts in
                // `ordinal`, which numbers the items after it.
                if (!item->checked)
                    add_words(item->marker ? std::string(std::string_view(*item->marker))
                                           : list_item_prefix(*list, ordinal, depth),
                              marker);
                ++ordinal;
                for (const BlockNode& inner : item->children)
                    add(inner, depth + 1);
            }
            // The items' blocks have been added above, one list deeper; going on to the loop below
            // would go over the children again at the wrong depth.
            return;
        }
        if (block.is<CodeBlock>() || block.is<Table>())
            return;
        for (const BlockNode& child : block.children())
            add(child, depth);
    }

    std::vector<TextAhead> take() {
        std::vector<TextAhead> texts;
        // The set gives the words sorted and without repeats. A new text starts at words 0, 40, 80
        // and so on, so 100 words of one look make texts of 40, 40 and 20.
        for (auto& [look, words] : words_) {
            std::size_t count = 0;
            for (const std::string& word : words) {
                if (count++ % words_per_text == 0)
                    texts.push_back({{}, look.font, look.size, look.color});
                else
                    texts.back().text += ' ';
                texts.back().text += word;
            }
        }
        return texts;
    }

private:
    void add(const Paragraph& paragraph, const Look& base) {
        for (const InlineNode& node : paragraph.inlines()) {
            if (node.custom || node.image)
                continue;
            const std::string_view text = node.text;
            // Each stretch between the marks' ends has the marks that cover it.
            std::vector<std::size_t> cuts{0, text.size()};
            // Marks over 2 to 6 and 4 to 8 in a text of 10 bytes give the cuts 0, 2, 4, 6, 8 and
            // 10, and the stretch 4 to 6 gets both marks. Ends are clamped, since `substr` throws
            // for a start beyond the text.
            for (const MarkedRange& marked : node.marks) {
                cuts.push_back(std::min(marked.range.start, text.size()));
                cuts.push_back(std::min(marked.range.end, text.size()));
            }
            std::ranges::sort(cuts);
            for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
                if (cuts[i] == cuts[i + 1])
                    continue;
                TextMark mark;
                for (const MarkedRange& marked : node.marks) {
                    if (marked.range.start <= cuts[i] && cuts[i + 1] <= marked.range.end)
                        mark.merge(marked.mark);
                }
                add_words(text.substr(cuts[i], cuts[i + 1] - cuts[i]), marked_look(base, mark));
            }
        }
    }

    Look body() const { return {around_.font(), body_font_size(nodes_, context_), around_.color}; }

    static void refine(Look& look, const TextStyleRefinement& own) {
        look.font.weight = own.font_weight.value_or(look.font.weight);
        look.font.style = own.font_style.value_or(look.font.style);
        look.font.family = own.font_family.value_or(look.font.family);
        look.color = own.color.value_or(look.color);
    }

    Look marked_look(Look look, const TextMark& mark) const {
        const InlineHighlight highlight = mark_highlight(mark, nodes_.style);
        look.font.weight = highlight.style.font_weight.value_or(look.font.weight);
        look.font.style = highlight.style.font_style.value_or(look.font.style);
        look.font.family = highlight.font_family.value_or(look.font.family);
        look.size *= highlight.size_factor.value_or(1);
        // A link's colour wins over one that the marks ask for.
        if (mark.link)
            look.color = nodes_.style->link_color;
        else if (highlight.style.color)
            look.color = *highlight.style.color;
        return look;
    }

    void add_words(std::string_view text, const Look& look) {
        auto found = std::ranges::find(words_, look, &decltype(words_)::value_type::first);
        if (found == words_.end())
            found = words_.insert(words_.end(), {look, {}});
        // A word is shaped as a whole, as a line shapes it, so that what joins its letters is drawn too.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find_first_of(" \n\t", at), text.size());
            const std::string_view word = text.substr(at, end - at);
            // Length is in bytes: 21 letters of two bytes each make 42 and are passed over. `end >
            // at` skips the empty word between two separators in a row.
            if (end > at && end - at <= longest_word && !found->second.contains(word) &&
                !drawn_.contains(look.font, look.size, look.color, word))
                found->second.emplace(word);
            at = end + 1;
        }
    }

    const NodeContext& nodes_;
    const TextStyle& around_;
    const Context& context_;
    const WordsAhead& drawn_;
    // A vector, as `Look` has equality but no order. `std::less<>` lets a `string_view` be looked
    // up without making a string.
    std::vector<std::pair<Look, std::set<std::string, std::less<>>>> words_;
};

}  // namespace

// Splits at spaces alone, as `take` joins words with one space and no word holds a space. A word
// counts once for each look: adding "a b a" twice in one look leaves the count at 2.
void WordsAhead::add(const TextAhead& text) {
    auto found = std::ranges::find_if(looks_, [&](const Look& look) {
        return look.font == text.font && look.size == text.font_size && look.color == text.color;
    });
    if (found == looks_.end())
        found = looks_.insert(looks_.end(), {text.font, text.font_size, text.color, {}});
    for (std::size_t at = 0; at < text.text.size();) {
        const std::size_t end = std::min(text.text.find(' ', at), text.text.size());
        if (end > at && found->words.emplace(text.text.substr(at, end - at)).second)
            ++count_;
        at = end + 1;
    }
}

bool WordsAhead::contains(const Font& font, float size, const Hsla& color, std::string_view word) const {
    const auto found = std::ranges::find_if(looks_, [&](const Look& look) {
        return look.font == font && look.size == size && look.color == color;
    });
    return found != looks_.end() && found->words.contains(word);
}

// Both go together, as `count_` is the sum of the sets' sizes.
void WordsAhead::clear() {
    looks_.clear();
    count_ = 0;
}

std::vector<TextAhead> text_ahead(std::span<const BlockNode* const> blocks, const NodeContext& nodes,
                                  const TextStyle& around, const Context& context, const WordsAhead& drawn) {
    Collector collector(nodes, around, context, drawn);
    for (const BlockNode* block : blocks)
        collector.add(*block);
    return collector.take();
}

}  // namespace quorbin::tamsi::base::text
