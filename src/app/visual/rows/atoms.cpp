/*
 * Turns the LaTeX constructs of one chunk into what its row shows: atoms with their payloads, list
 * markers and code blocks. `atom_node` wraps the payload that `atom` picks by the construct's
 * role, with `chip`, `math_atom` and `figure_atom` filling in the larger ones. Along the way they
 * set flags in `built_`, which record that the row used the assets or shows the title. The methods
 * for list items share one reading of an item's written label, so that a label drawn in the text
 * is not also drawn as a marker.
 */
#include "app/visual/rows/builder.h"
#include "app/visual/rows/chem.h"
#include "latex/figures/figure_float.h"
#include "latex/labels/labels.h"
#include "latex/projection/project/tabular.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/live_text.h"
#include "math/source_text.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::application::visual::rows {

namespace projection = latex::projection;
using projection::ConstructRole;

namespace {

constexpr std::string_view includegraphics = "\\includegraphics";

std::string roman(std::uint32_t n) {
    // Must stay in falling order, with pairs such as 9 and 4 as values of their own: 14 takes "x",
    // then "iv". Were 1 to come before 4, 4 would give "iiii". For 0 nothing is taken and the
    // result is empty.
    static constexpr std::pair<std::uint32_t, const char*> numerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"},
    };
    std::string out;
    for (const auto& [value, letters] : numerals) {
        for (; n >= value; n -= value)
            out += letters;
    }
    return out;
}

/// The line count of `text`, where a final line feed starts no other line.
std::size_t line_count(std::string_view text) {
    if (text.empty())
        return 0;
    const auto breaks = static_cast<std::size_t>(std::ranges::count(text, '\n'));
    // Both "a\nb" and "a\nb\n" have two lines.
    return text.ends_with('\n') ? breaks : breaks + 1;
}

/// Where the rest of `text` begins whose first `\command` with an argument is the last in `text`.
std::optional<std::size_t> last_command(std::string_view text, std::string_view command) {
    std::optional<std::size_t> last;
    for (std::size_t from = 0; from < text.size();) {
        const auto argument = latex::argument_range(text.substr(from), command);
        if (!argument)
            break;
        // The place where this search began, not that of the command itself: a caller finds the
        // argument by searching again from here.
        last = from;
        from += argument->end + 1;
    }
    return last;
}

}  // namespace

// Searches backwards from `at` in `chunk`: first the text before it, then the earlier chunks,
// nearest first, and last the preamble. The title and the authors may come from different chunks;
// what is not found stays empty.
MadeTitle made_title(const projection::Projection& projection, std::size_t chunk, std::size_t at) {
    const projection::Declared& declared = projection.declared();
    const auto chunks = projection.chunks();
    const bool preamble = !chunks.empty() && chunks[0].span.kind == projection::ChunkKind::Preamble;
    MadeTitle made;
    bool has_title = false;
    bool has_authors = false;
    // LaTeX takes the last `\title` and the last `\author` read before it, each on its own.
    const auto read = [&](std::string_view text, std::size_t start) {
        // Once found, a title is kept: the texts still to be read lie earlier in the document, so
        // theirs are overridden.
        if (const auto from = has_title ? std::nullopt : last_command(text, "title")) {
            has_title = true;
            const std::string_view rest = text.substr(*from);
            made.title = declared.title(rest).first;
            // The range counts from `rest`, so the chunk's start and the offset of `rest` are
            // added to place it in the document. `last_command` found an argument from this same
            // offset, so there is one to dereference.
            made.title_source = *latex::argument_range(rest, "title") + (start + *from);
        }
        if (const auto from = has_authors ? std::nullopt : last_command(text, "author")) {
            has_authors = true;
            made.authors = declared.title(text.substr(*from)).second;
        }
        return has_title && has_authors;
    };
    // With a preamble the body begins at chunk 1. A place in the preamble, or a chunk past the
    // end, gives an empty result.
    const std::size_t body = preamble ? 1 : 0;
    if (chunk >= chunks.size() || chunk < body)
        return made;
    bool found = read(projection.text(chunk).substr(0, at), chunks[chunk].start().value());
    // The test comes before the decrement: from chunk 3 with `body` at 1 this reads chunks 2 and
    // 1, then stops.
    for (std::size_t index = chunk; !found && index-- > body;)
        found = read(projection.text(index), chunks[index].start().value());
    if (!found && preamble)
        read(projection.text(0), chunks[0].start().value());
    return made;
}

// Gives the options and the path: `\includegraphics*[width=5cm]{a.png}` becomes "width=5cm" and
// "a.png". The command, the star and the options may each be absent.
std::pair<std::string, std::string> parse_includegraphics(std::string_view source) {
    std::string_view rest = trim(source);
    if (rest.starts_with(includegraphics))
        rest.remove_prefix(includegraphics.size());
    rest = trim_start(rest);
    if (rest.starts_with('*'))
        rest = trim_start(rest.substr(1));
    std::string options;
    if (rest.starts_with('[')) {
        if (const auto close = rest.find(']'); close != std::string_view::npos) {
            options = rest.substr(1, close - 1);
            rest = trim_start(rest.substr(close + 1));
        }
    }
    // Without a brace at both ends the rest is taken as the path as it stands; the size test keeps
    // a lone brace from counting as both.
    if (rest.size() > 1 && rest.starts_with('{') && rest.ends_with('}'))
        rest = rest.substr(1, rest.size() - 2);
    return {std::move(options), std::string(trim(rest))};
}

const SharedString& atom_name() {
    static const SharedString name(atom_kind);
    return name;
}

// An atom whose construct index lies outside the view's list becomes plain text. The node's own
// text keeps the source untrimmed, whatever the payload holds.
text::InlineNode Builder::atom_node(const projection::Segment& segment, const projection::AtomSegment& atom) {
    const std::string_view source = local_slice(text_, segment.source);
    Atom payload = atom.construct < view_->constructs.size()
                       ? this->atom(view_->constructs[atom.construct], source)
                       : Atom(atom::Text{std::string(trim(source))});
    text::MarkdownNode node(atom_name(), std::move(payload));
    node.text = SharedString(source);
    return text::InlineNode(std::move(node));
}

// Roles that need the argument take the construct's group, or the whole source where it has none.
Atom Builder::atom(const projection::Occurrence& occurrence, std::string_view source) {
    const std::string_view argument = occurrence.group ? local_slice(text_, *occurrence.group) : source;
    const projection::Construct& construct = *occurrence.construct;
    switch (construct.role) {
    case ConstructRole::Chip: return chip(occurrence, source, argument);
    case ConstructRole::Note: return atom::Note{};
    case ConstructRole::Chemistry: return atom::Chemistry{format_chem(argument)};
    case ConstructRole::InlineMath: {
        // `formula` owns the text that the view passed on points into, so it must live until
        // `math_atom` returns.
        const auto formula = projection::project::formula_source(occurrence, source);
        return math_atom(false, formula ? std::string_view(*formula) : source, occurrence);
    }
    case ConstructRole::DisplayMath: return math_atom(true, source, occurrence);
    case ConstructRole::Diagram: {
        // The number goes into the picture only: where TeX draws none, the author reads their own LaTeX.
        atom::Math math = math_atom(true, diagram_source(occurrence.start, source), occurrence);
        // The key and the picture were already asked for with the numbered source, so a changed
        // number still reaches them; this replaces just the text kept for reading.
        math.source = trim(source);
        return math;
    }
    case ConstructRole::Title: {
        built_.uses_assets = true;
        built_.shows_title = true;
        auto [title, authors, source] = made_title(projection_, index_, occurrence.start.value());
        // Keeps the title from being drawn blank where none was declared or it holds only spaces.
        if (trim(title).empty())
            title = "\\maketitle";
        return atom::Title{std::move(title), std::move(authors), assets_.title_hits()};
    }
    case ConstructRole::Image: return figure_atom(source);
    case ConstructRole::Panel:
        if (construct.number == 0)
            return atom::Text{fmt::format("Preamble, {} lines", line_count(source))};
        return atom::Text{"End of document"};
    default: return atom::Text{std::string(trim(source))};
    }
}

atom::Chip Builder::chip(const projection::Occurrence& occurrence, std::string_view source,
                         std::string_view argument) {
    const projection::Chip kind = occurrence.construct->chip();
    const auto& style = projection_.bibliography_style();
    atom::Chip result{kind,
                      projection::shown(kind, argument, projection_.bibliography_preamble(),
                                        style ? std::optional<std::string_view>(*style) : std::nullopt),
                      std::nullopt};
    if (kind == projection::Chip::Citation) {
        built_.uses_assets = true;
        // While the keys are not there, no citation is marked as missing.
        if (const auto& keys = assets_.cite_keys) {
            // A comment in the list names no key.
            for (const Range item : latex::split_args(argument, {0, argument.size()})) {
                const std::string_view key = slice(argument, item);
                // `*` stands for every entry, as in `\nocite{*}`, and a key with a macro parameter
                // or a command in it can't be looked up as written.
                if (key == "*" || key.contains('#') || key.contains('\\'))
                    continue;
                if (!keys->contains(std::string(key))) {
                    // One unknown key marks the whole chip: with only "a" known, a citation of
                    // "a,b" shows "?", and the keys after "b" are not looked at.
                    result.number = latex::labels::Number{latex::labels::Number::State::Missing, "?"};
                    break;
                }
            }
        }
    } else if (kind == projection::Chip::Reference) {
        built_.uses_assets = true;
        if (numbers_)
            result.number = numbers_->reference(source, argument);
    }
    return result;
}

atom::Math Builder::math_atom(bool display, std::string_view source,
                              const projection::Occurrence& occurrence) {
    built_.uses_assets = true;
    atom::Math result;
    result.display = display;
    // Made from the untrimmed source, the display mode and the text size over ten, so 15 gives a
    // scale of 1.5. It must be set before the picture is asked for under it.
    result.key = assets_.formula_key(source, display, palette_.text_size / 10);
    if (display) {
        // The chunk's id goes along only where a display formula or a diagram is the view's sole
        // construct.
        const bool alone = view_->sole && (view_->sole->role == ConstructRole::DisplayMath ||
                                           view_->sole->role == ConstructRole::Diagram);
        result.picture = assets_.ask_source(result.key, source, true, ink(),
                                            alone ? std::optional<std::uint64_t>(chunk_.id) : std::nullopt);
        if (numbers_)
            result.tags = tags(occurrence, result.picture);
    } else {
        result.picture = assets_.ask_source(result.key, source, false, ink(), std::nullopt);
    }
    result.depth = palette_.text_size / 10 * 3.5f;
    result.source = trim(source);
    return result;
}

atom::Figure Builder::figure_atom(std::string_view source) {
    built_.uses_assets = true;
    const auto [options, path] = parse_includegraphics(source);
    auto [given, graphics_path] = projection_.image_folders();
    atom::Figure result;
    result.preview =
        assets_.figure(path, latex::figures::ImageFolders{std::move(given), std::move(graphics_path)});
    // Half of a panel 600 wide gives 300. Until the panel's width is known the bare fraction is
    // stored instead, and with no fraction in the options the panel's width, if any.
    const auto fraction = latex::figures::width_fraction(options);
    if (fraction && panel_width_)
        result.width = *fraction * *panel_width_;
    else if (fraction)
        result.width = fraction;
    else
        result.width = panel_width_;
    return result;
}

namespace {

/// The first paragraph's leaf of a list item, and its role, where it has one.
std::pair<const projection::Leaf*, const projection::leaf_role::Item*>
item_leaf(const projection::ChunkView& view, const std::vector<projection::Block>& item) {
    if (item.empty())
        return {};
    const auto* first = std::get_if<projection::block::Paragraph>(&item.front().value);
    const projection::Leaf* leaf = first ? view.leaf(first->leaf) : nullptr;
    const auto* role = leaf ? std::get_if<projection::leaf_role::Item>(&leaf->role) : nullptr;
    // The role lies inside the leaf, so a caller that has a role may use the leaf without another
    // test.
    return {leaf, role};
}

/// What a labelled item writes between the brackets of its label, and where its "]" ends.
struct WrittenLabel {
    // Points into the text that was searched, and must not outlive it.
    std::string_view text;
    projection::Local end;
};

std::optional<WrittenLabel> written_label(std::string_view text, const projection::leaf_role::Item& role) {
    const std::string_view head =
        role.text > role.start ? projection::local_slice(text, {role.start, role.text}) : std::string_view();
    // The first "[" and the last "]" are paired, so brackets within a label stay: `\item[[a]]`
    // gives "[a]", with its end 10 past the item's start.
    const auto open = head.find('[');
    const auto close = head.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return std::nullopt;
    return WrittenLabel{head.substr(open + 1, close - open - 1),
                        role.start + projection::Local{static_cast<std::uint32_t>(close + 1)}};
}

}  // namespace

// Counts the nodes at the front of the item's paragraph that belong to its label. It is 0 unless
// the label is drawn in the line, by the same test for which `item_marker` returns an empty
// marker.
std::size_t Builder::own_label_nodes(const std::vector<projection::Block>& item) {
    const auto [leaf, role] = item_leaf(*view_, item);
    if (!role || !role->labelled)
        return 0;
    const auto written = written_label(text_, *role);
    if (!written || !projection::leaf_role::label_in_line(written->text))
        return 0;
    // The paragraph has a node for each segment that shows something; the label's come before the text.
    return static_cast<std::size_t>(
        std::ranges::count_if(leaf->segments, [&](const projection::Segment& each) {
            return !each.shown.empty() && each.source.end <= written->end;
        }));
}

bool Builder::item_labelled(const std::vector<projection::Block>& item) {
    const auto role = item_leaf(*view_, item).second;
    return role && role->labelled;
}

// No value means that no marker could be made; an empty string means that the label is drawn in
// the item's line.
std::optional<std::string> Builder::item_marker(const std::vector<projection::Block>& item,
                                                std::uint32_t& counter) {
    const auto [leaf, role] = item_leaf(*view_, item);
    if (!role)
        return std::nullopt;
    if (role->labelled) {
        const auto written = written_label(text_, *role);
        if (!written)
            return std::nullopt;
        // Such a label is drawn at the start of the item's line, and stands in the marker's column.
        if (projection::leaf_role::label_in_line(written->text))
            return std::string();
        // The longest run goes first: were "--" replaced before it, "---" would become an en dash
        // and a hyphen.
        std::string label = replace_all(written->text, "---", "\u2014");
        label = replace_all(label, "--", "\u2013");
        label = replace_all(label, "~", "\u00A0");
        std::erase_if(label, [](char c) { return c == '$' || c == '{' || c == '}'; });
        return label;
    }
    // Labelled items returned above, so they use up no number; bulleted items do count.
    const std::uint32_t n = ++counter;
    if (role->kind == 1) {
        switch (role->depth) {
        case 0:
        case 1: return fmt::format("{}.", n);
        // Letters start again after 26: item 27 is "(a)" once more.
        case 2: return fmt::format("({})", static_cast<char>('a' + (n - 1) % 26));
        case 3: return fmt::format("{}.", roman(n));
        default: return fmt::format("{}.", static_cast<char>('A' + (n - 1) % 26));
        }
    }
    switch (role->depth) {
    case 0:
    case 1: return "\u2022";
    case 2: return "\u2013";
    case 3: return "\u2217";
    default: return "\u00B7";
    }
}

// An index without a leaf gives an empty block, which still gets its key.
text::CodeBlock Builder::code(std::uint32_t index) {
    const projection::Leaf* leaf = view_->leaf(index);
    text::CodeBlock block(SharedString(leaf ? std::string_view(leaf->text) : std::string_view()),
                          SharedString("latex"));
    return std::move(block).with_leaf_key(projection::leaf_key(chunk_.id, index));
}

// Puts the diagram's number into its source for TeX. The number of its label comes first; without
// a label, an entry or a number there, the one counted for the environment at this place is used.
// With neither, the source is returned unchanged.
std::string Builder::diagram_source(projection::Local start, std::string_view source) {
    std::optional<std::string> number;
    if (const auto label = math::algorithm_label(source); label && numbers_) {
        if (const auto* entry = numbers_->labels->get(*label); entry && !entry->number.empty())
            number = entry->number;
    }
    if (!number) {
        // Numbers are matched by where the text itself begins: a source at 40 with two leading
        // spaces looks for 42.
        const auto leading = static_cast<projection::Local>(source.size() - trim_start(source).size());
        for (const auto& numbered : environment_numbers_) {
            if (numbered.at == start + leading) {
                number = numbered.text;
                break;
            }
        }
    }
    return number ? math::numbered(source, *number) : std::string(source);
}

}  // namespace quorbin::application::visual::rows
