/*
 * Draws an editor's gutter: a line number renderer that lays optional overrides of font and colour
 * over the editor's text style, and the button that folds a line. The renderer resolves the style
 * first and leaves the measuring and shaping to its base class.
 */
#include "tamsi/component/input/gutter_style.h"

#include "platform/text/text_system.h"
#include "platform/window/context.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

namespace quorbin::tamsi {

namespace {

class LineNumbers final : public base::input::EditorLineNumberRenderer {
public:
    explicit LineNumbers(GutterStyle look) : look_(look) {}

    // The width is measured in the resolved font, the same one used for shaping, so the column
    // fits the numbers drawn. The base's second value is replaced by the configured gap.
    Measure measure_line_numbers(size_t digits, const TextStyle& style, Context& context) const override {
        return {
            EditorLineNumberRenderer::measure_line_numbers(digits, resolve_text_style(style), context).width,
            look_.gap.to_pixels(context.rem_size())};
    }

    ShapedLine shape_line_number(size_t number, bool is_current, const TextStyle& style,
                                 Context& context) const override {
        TextStyle own = resolve_text_style(style);
        // The theme is read on each call, so a number without a colour of its own follows a change
        // of theme.
        own.color = is_current ? look_.active_line_number_color.value_or(theme().colors.foreground)
                               : look_.line_number_color.value_or(theme().colors.muted_foreground);
        return EditorLineNumberRenderer::shape_line_number(number, is_current, own, context);
    }

    // Numbers in a smaller font would sit off the text's baseline. With the text's baseline at 15
    // pixels in the line and the numbers' at 13, the offset is 2; with no font override it is 0.
    float resolve_line_number_baseline_offset(const TextStyle& style, Context& context) const override {
        auto baseline = [&](const TextStyle& of) {
            return text_system()
                .metrics(of.font(), of.font_size_in_pixels(context.rem_size()))
                .baseline(context.line_height());
        };
        return baseline(style) - baseline(resolve_text_style(style));
    }

private:
    TextStyle resolve_text_style(TextStyle style) const {
        style.font_family = look_.font_family.value_or(style.font_family);
        style.font_size = look_.font_size.value_or(style.font_size);
        return style;
    }

    GutterStyle look_;
};

}  // namespace

std::shared_ptr<const base::input::EditorLineNumberRenderer> GutterStyle::renderer() const {
    // The renderer takes a copy, so it may outlive this style and does not see later changes to
    // it.
    return std::make_shared<LineNumbers>(*this);
}

Element fold_icon(std::size_t line, bool folded) {
    return Button({"fold-icon", line})
        .accessibility_label(fmt::format("{} line {}", folded ? "Unfold" : "Fold", line + 1))
        .icon(Icon(folded ? IconName::ChevronRight : IconName::ChevronDown))
        .subtle()
        .xsmall()
        .rounding(ButtonRounding::Small)
        .size(14_px)
        .focusable(false)
        .selected(folded);
}

}  // namespace quorbin::tamsi
