#include "app/visual/rows/atom_plugin.h"

#include "app/visual/rows/atom.h"
#include "math/engine.h"
#include "platform/element/div.h"
#include "platform/element/image_element.h"
#include "platform/element/text_element.h"
#include "support/overloaded.h"
#include "support/strings.h"
#include "tamsi/base/text/inline/flow_item.h"
#include "tamsi/component/theme/theme.h"
#include "tamsi/component/tooltip/tooltip.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>

namespace quorbin::application::visual::rows {

namespace text = tamsi::base::text;
using latex::projection::Chip;

namespace {

/// The widest and tallest a figure is drawn, in pixels.
constexpr float figure_width = 560;
// Figures from pictures are scaled to stay within this height even when the source asks for a
// width, so a tall one can end up narrower than asked.
constexpr float figure_height = 360;
// The lower limit applies to a width asked for in the source, before the height limit is
// considered.
constexpr float least_figure_width = 64;
// Used for an SVG without a width of its own in the source, as the drawing's size is not known
// here.
constexpr float svg_width = 320;

// Null means that the chip has no label; `chip` tests for it and then shows only its text.
const char* chip_label(Chip kind) {
    switch (kind) {
    case Chip::Citation: return "cite";
    case Chip::Reference: return "ref";
    case Chip::Label: return "label";
    case Chip::Include: return "file";
    case Chip::Bibliography: return "References \u00B7";
    case Chip::BibliographyStyle: return "style \u00B7";
    case Chip::Reminder: return "todo";
    default: return nullptr;
    }
}

// The common box of chips, notes and notices. Its measures are multiples of the font size `s`: at
// 20 pixels the text is 17 and the side padding 7. Callers may set a property again afterwards to
// override it.
Div chip_box(float s) {
    const auto& colors = tamsi::theme().colors;
    return div()
        .px(px(0.35f * s))
        .rounded(px(0.3f * s))
        .bg(colors.muted_background)
        .text_size(px(0.85f * s))
        .text_color(colors.muted_foreground);
}

Element picture_element(const Picture& picture, float width, float height) {
    return Element(img(picture.image).w(px(width)).h(px(height)));
}

Element chip(const atom::Chip& chip, float s) {
    const auto& colors = tamsi::theme().colors;
    Div box = chip_box(s).h_flex().gap(px(0.3f * s));
    // The order of the children is the order on screen: label, shown text, then the number if
    // there is one.
    if (const char* label = chip_label(chip.chip))
        box.child(div().text_color(colors.muted_foreground).child(label));
    box.child(div().text_color(colors.foreground).child(chip.shown));
    if (chip.number)
        box.child(numbers::badge(*chip.number, colors.primary_background, colors.muted_foreground));
    return std::move(box).into_element();
}

text::InlinePicture inline_picture_of(const Picture& picture, float depth) {
    // `depth` is measured from the bottom and the baseline from the top: a picture 24 high with
    // depth 6 has its baseline at 18.
    return {picture.image, picture.size, picture.size.height - depth};
}

text::InlineElement inline_math(const atom::Math& math, float s) {
    if (math.picture.is_ready()) {
        const Picture& picture = *math.picture.value;
        // The baseline comes from the same helper that `inline_picture` uses, so a formula sits at
        // the same height by either way.
        return {picture_element(picture, picture.size.width, picture.size.height),
                inline_picture_of(picture, math.depth).baseline};
    }
    // Its source stands in on one line, whatever lines the formula spans in the file.
    const auto& theme = tamsi::theme();
    Div source = div()
                     .font_family(theme.mono_font_family)
                     .text_size(px(0.9f * s))
                     .text_color(theme.colors.muted_foreground)
                     .child(collapse_whitespace(math.source));
    // There is no room in the line to say why TeX drew no picture, as a display does above its source: the
    // pointer is told. Formulas of the same source fail alike, so they may share their tip.
    if (math.picture.is_failed() && math.picture.why) {
        // The message is formatted now and owned by the closure, as the tooltip is built later,
        // when `math` may be gone.
        source.id({"failed-formula", std::hash<std::string>{}(math.source)})
            .tooltip([why = fmt::format("Not drawn: {}", std::string_view(*math.picture.why))](Context&) {
                return tamsi::Tooltip(why).build();
            });
    }
    // Without a picture there is no known baseline, so none is given.
    return {std::move(source).into_element(), std::nullopt};
}

// A display formula has three looks: its picture, a waiting notice, or its source with the reason
// above it. All are centred over the full width with the formula's tags beside them.
Element display_math(const atom::Math& math, float s) {
    const auto& theme = tamsi::theme();
    const auto& colors = theme.colors;
    Element formula;
    if (math.picture.is_ready()) {
        // In a column narrower than the formula it is scaled down to the column's width, as a figure is.
        const Picture& picture = *math.picture.value;
        const Size size = picture.size;
        // The width may shrink and the aspect ratio then sets the height, so no height is given.
        // The lower limit of 1 keeps an empty picture from giving a ratio of zero or a division by
        // zero.
        formula = Element(img(picture.image)
                              .w(px(size.width))
                              .min_w(0_px)
                              .max_w(full_length)
                              .aspect_ratio(std::max(size.width, 1.0f) / std::max(size.height, 1.0f)));
    } else if (math.picture.is_pending()) {
        // The notice tells a download of packages, which can take longer, from plain rendering.
        formula = div()
                      .px(px(0.6f * s))
                      .py(px(0.2f * s))
                      .rounded(px(0.3f * s))
                      .bg(colors.muted_background.opacity(0.5f))
                      .text_size(px(0.8f * s))
                      .text_color(colors.muted_foreground)
                      .child(math::is_fetching() ? "Downloading packages\u2026" : "Rendering\u2026")
                      .into_element();
    } else {
        // Reached for every state that is neither ready nor pending. The reason is optional, so
        // the source may stand alone.
        Div column = v_flex();
        if (math.picture.why) {
            column.child(div()
                             .text_size(px(0.8f * s))
                             .text_color(colors.danger_background)
                             .child(fmt::format("Not drawn: {}", std::string_view(*math.picture.why))));
        }
        // A display has room for the source's own line breaks, which the inline form collapses
        // into one line.
        for (const std::string_view line : split(math.source, '\n')) {
            column.child(div()
                             .font_family(theme.mono_font_family)
                             .text_size(px(0.9f * s))
                             .text_color(colors.muted_foreground)
                             .child(std::string(line)));
        }
        formula = std::move(column).into_element();
    }
    return div()
        .w_full()
        .py(px(0.4f * s))
        .flex()
        .flex_row()
        .justify_center()
        .child(numbers::beside(math.tags, std::move(formula), s))
        .into_element();
}

Element figure(const atom::Figure& figure, float s) {
    const auto& colors = tamsi::theme().colors;
    // Call this only when `figure.width` is set, since it is dereferenced. A width of 0.5 gives
    // 280 pixels, 0.05 gives 28 and is raised to 64, and 1.5 gives 840 and is cut to 560.
    const auto wanted = [&] {
        return std::clamp(*figure.width * figure_width, least_figure_width, figure_width);
    };
    const auto& preview = figure.preview;
    // In a column narrower than the picture it is scaled down to the column's width.
    switch (preview.state) {
    case FigurePreview::State::Ready: {
        // Ready but without a picture is shown as still loading, by the code after the switch.
        if (!preview.picture)
            break;
        // At least 1, because both are divided by below.
        const float w = std::max(preview.picture->size.width, 1.0f);
        const float h = std::max(preview.picture->size.height, 1.0f);
        // Without a width a picture is only ever shrunk: 1200 by 900 gets the scale 0.4 and
        // becomes 480 by 360. With a width it may also grow: 100 by 50 at width 0.5 gets 2.8 and
        // becomes 280 by 140.
        const float scale = figure.width ? std::min(wanted() / w, figure_height / h)
                                         : std::min({figure_width / w, figure_height / h, 1.0f});
        return div()
            .py(0.25_rem)
            .child(img(preview.picture->image)
                       .w(px(w * scale))
                       .max_w(full_length)
                       .aspect_ratio(w / h)
                       .rounded(0.25_rem))
            .into_element();
    }
    case FigurePreview::State::Svg:
        // The file itself is the image source, so there is no size to compute a scale from; limits
        // on width and height stand in for it.
        return div()
            .py(0.25_rem)
            .child(img(ImageSource::file(preview.path))
                       .w(px(figure.width ? wanted() : svg_width))
                       .max_w(full_length)
                       .max_h(px(figure_height)))
            .into_element();
    case FigurePreview::State::Pending: break;
    case FigurePreview::State::Missing:
        // The later colours replace those of the plain chip, so that a missing file stands out
        // from one still loading.
        return chip_box(s)
            .px(0.75_rem)
            .py(0.25_rem)
            .font_family(tamsi::theme().mono_font_family)
            .bg(colors.warning_background.opacity(0.12f))
            .border()
            .border_color(colors.warning_background.opacity(0.55f))
            .text_color(colors.warning_background)
            .child(fmt::format("Missing image: {}", preview.name))
            .into_element();
    }
    // Shared by the cases that leave the switch with `break`: pending, and ready without a
    // picture.
    return chip_box(s)
        .px(0.75_rem)
        .py(0.25_rem)
        .font_family(tamsi::theme().mono_font_family)
        .child(fmt::format("Loading {}\u2026", preview.name))
        .into_element();
}

/// One line of the title block, with the find bar's matches in it marked; `counter` runs over all lines.
StyledText title_line(const std::string& line, const TitleHits& hits, std::size_t& counter) {
    // `counter` is passed by reference, and `mark` gets it for each line in turn, so lines must be
    // built in the order in which the matches were counted.
    return StyledText(SharedString(line)).with_highlights(hits.mark(line, counter));
}

Element title(const atom::Title& title, float s) {
    const auto& colors = tamsi::theme().colors;
    // Starts at zero for each drawing and goes through the title first, then the authors in their
    // order.
    std::size_t counter = 0;
    Div block = v_flex()
                    .items_center()
                    .gap(px(0.4f * s))
                    .py(px(0.6f * s))
                    .child(div()
                               .text_size(px(1.7f * s))
                               .font_weight(FontWeight::Semibold)
                               .child(title_line(title.title, title.hits, counter)));
    // With no authors the row is left out altogether, so the column adds no gap for an empty one.
    if (!title.authors.empty()) {
        Div authors =
            h_flex().flex_wrap().justify_center().gap(px(2 * s)).text_color(colors.muted_foreground);
        for (const std::string& author : title.authors)
            authors.child(div().child(title_line(author, title.hits, counter)));
        block.child(std::move(authors));
    }
    return std::move(block).into_element();
}

}  // namespace

SharedString AtomPlugin::name() const {
    return atom_name();
}

std::optional<text::InlinePicture> AtomPlugin::inline_picture(const text::MarkdownNode& node) const {
    // `get_if` gives null for a null pointer as well as for another kind, so a node without an
    // atom needs no test of its own.
    const auto* math = std::get_if<atom::Math>(node.data<Atom>());
    // Only an inline formula whose picture is ready qualifies. Its source text and the display
    // form have to be drawn as elements.
    if (!math || math->display || !math->picture.is_ready())
        return std::nullopt;
    return inline_picture_of(*math->picture.value, math->depth);
}

// Display formulas, figures and titles get an empty key; the other kinds get one made from what
// they show. When a kind starts to show something more, that has to go into its key too.
std::string AtomPlugin::size_key(const text::MarkdownNode& node) const {
    const Atom* atom = node.data<Atom>();
    if (!atom)
        return {};
    // What each draws, with a letter for its kind; the parts are parted by a character none of them holds.
    return match(
        *atom,
        [](const atom::Chip& each) {
            // The "#" keeps a chip without a number apart from one whose number has an empty text.
            return fmt::format("c{}\x1f{}\x1f{}", static_cast<int>(each.chip), each.shown,
                               each.number ? "#" + each.number->text : std::string());
        },
        [](const atom::Note&) { return std::string("n"); },
        [](const atom::Chemistry& each) { return "h" + each.text; },
        [](const atom::Math& each) { return each.display ? std::string() : "m" + each.source; },
        [](const atom::Figure&) { return std::string(); }, [](const atom::Title&) { return std::string(); },
        [](const atom::Text& each) { return "t" + each.text; });
}

std::optional<text::InlineElement> AtomPlugin::render_inline(const text::MarkdownNode& node,
                                                             const text::InlineRenderContext& run,
                                                             Context&) const {
    const Atom* atom = node.data<Atom>();
    if (!atom)
        return std::nullopt;
    // Taken from the run, so that an atom in larger text is drawn larger with it.
    const float s = run.font_size;
    const auto& colors = tamsi::theme().colors;
    // Each kind of the variant has its branch here and in `size_key`; a new kind needs one in
    // both. Only a ready inline formula returns a baseline, the others return none.
    return match(
        *atom, [&](const atom::Chip& each) -> text::InlineElement { return {chip(each, s), std::nullopt}; },
        [&](const atom::Note&) -> text::InlineElement {
            // A note shows the same word whatever it says, as its payload is empty; the smaller
            // text size replaces that of the box.
            return {chip_box(s).text_size(px(0.7f * s)).child("note").into_element(), std::nullopt};
        },
        [&](const atom::Chemistry& each) -> text::InlineElement {
            return {div()
                        .px(px(0.25f * s))
                        .rounded(px(0.25f * s))
                        .bg(colors.primary_background.opacity(0.08f))
                        .text_color(colors.foreground)
                        .child(each.text)
                        .into_element(),
                    std::nullopt};
        },
        [&](const atom::Math& each) -> text::InlineElement {
            if (!each.display)
                return inline_math(each, s);
            // Displays, figures and titles also come through this inline route, although they are
            // built as blocks.
            return {display_math(each, s), std::nullopt};
        },
        [&](const atom::Figure& each) -> text::InlineElement { return {figure(each, s), std::nullopt}; },
        [&](const atom::Title& each) -> text::InlineElement { return {title(each, s), std::nullopt}; },
        [&](const atom::Text& each) -> text::InlineElement {
            return {chip_box(s).py(px(0.15f * s)).child(each.text).into_element(), std::nullopt};
        });
}

}  // namespace quorbin::application::visual::rows
