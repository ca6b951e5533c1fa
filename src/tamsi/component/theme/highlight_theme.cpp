/*
 * Reads the highlighting section of a theme from JSON and looks up styles by capture name. Small
 * readers turn single values into colours, font settings and styles, and the from_json functions
 * assemble them, passing the first error up. One sorted name table ties everything together: it
 * names the JSON fields, gives the index of each stored style and serves the search.
 */
#include "tamsi/component/theme/highlight_theme.h"

#include "tamsi/component/theme/record_reader.h"

#include <algorithm>

namespace quorbin::tamsi {
namespace {

constexpr auto capture_names = std::to_array<std::string_view>({
    "attribute",
    "boolean",
    "comment",
    "comment.doc",
    "constant",
    "constructor",
    "embedded",
    "emphasis",
    "emphasis.strong",
    "enum",
    "function",
    "hint",
    "keyword",
    "label",
    "link_text",
    "link_uri",
    "number",
    "operator",
    "predictive",
    "preproc",
    "primary",
    "property",
    "punctuation",
    "punctuation.bracket",
    "punctuation.delimiter",
    "punctuation.list_marker",
    "punctuation.special",
    "string",
    "string.escape",
    "string.regex",
    "string.special",
    "string.special.symbol",
    "tag",
    "tag.doctype",
    "text.code.span",
    "text.literal",
    "title",
    "type",
    "variable",
    "variable.special",
    "variant",
});
// The position of a name here is its index in styles_, so the table and the array must have the
// same length.
static_assert(capture_names.size() == SyntaxColors::capture_count);
// own_style searches by halves, which finds names reliably only in sorted order. A new name has to
// go in at its sorted place.
static_assert(std::ranges::is_sorted(capture_names));

/// Only hexadecimal colours: this section knows no palette names.
Result<std::optional<Hsla>> read_color(const Json& object, std::string_view key) {
    // A key that occurs twice is an error, rather than one value silently winning.
    TRY(refuse_repeated(object, key));
    // Null means that the colour is unset and isn't an error; any other value that isn't a string
    // is.
    const Json& value = object[key];
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        return fail(value.type_error("a string in the format #rrggbb or #rrggbbaa")
                        .context(fmt::format("field `{}`", key)));
    return Hsla::from_rgba(TRY(with_context(parse_hex_color(*value.as_string()), "field `{}`", key)));
}

Result<FontStyle> read_font_style(const Json& value) {
    constexpr std::string_view names[] = {"normal", "italic", "underline"};
    // read_variant gives an index into `names` and fails for other words. Only "italic" yields
    // Italic; the other accepted names yield Normal.
    return names[TRY(read_variant(value, names))] == "italic" ? FontStyle::Italic : FontStyle::Normal;
}

Result<FontWeight> read_font_weight(const Json& value) {
    auto weight = TRY(value.read<std::uint16_t>());
    // The remainder test alone would let 0 and 1000 through, hence the range. 650 fails on the
    // remainder, 700 passes.
    if (weight % 100 != 0 || weight < 100 || weight > 900)
        return fail("invalid value: {}, expected one of: 100, 200, 300, 400, 500, 600, 700, 800, 900",
                    weight);
    return static_cast<FontWeight>(weight);
}

Result<HighlightStyle> read_style(const Json& value) {
    constexpr std::string_view fields[] = {"color", "font_style", "font_weight"};
    auto object = TRY(record_as_object(value, "ThemeStyle", fields, ArrayForm::Complete));
    HighlightStyle style{.color = TRY(read_color(object, "color"))};
    // Font style and weight are set only when present, so a style can leave them undecided.
    if (!object["font_style"].is_null())
        style.font_style = TRY(read_font_style(object["font_style"]));
    if (!object["font_weight"].is_null())
        style.font_weight = TRY(read_font_weight(object["font_weight"]));
    return style;
}

// The three keys lie side by side in one object, with the dot as part of the name: "error",
// "error.background" and "error.border".
Result<StatusColor> read_status(const Json& object, const std::string& key) {
    return StatusColor{
        TRY(read_color(object, key)),
        TRY(read_color(object, key + ".background")),
        TRY(read_color(object, key + ".border")),
    };
}

}  // namespace

Result<SyntaxColors> SyntaxColors::from_json(const Json& json) {
    auto object = TRY(record_as_object(json, "SyntaxColors", capture_names, ArrayForm::Complete));
    SyntaxColors colors;
    for (std::size_t index = 0; index < capture_count; ++index) {
        // A null entry leaves its slot empty, which lets style() fall back to the broader name.
        if (const Json& entry = object[capture_names[index]]; !entry.is_null())
            colors.styles_[index] = TRY(with_context(read_style(entry), "field `{}`", capture_names[index]));
    }
    return colors;
}

// Empty both for a name that isn't in the table and for a known one without a style.
std::optional<HighlightStyle> SyntaxColors::own_style(std::string_view name) const {
    auto found = std::ranges::lower_bound(capture_names, name);
    // lower_bound gives the first name not below the wanted one, so it may be the end or a
    // different name.
    if (found == capture_names.end() || *found != name)
        return std::nullopt;
    return styles_[found - capture_names.begin()];
}

// Falls back straight to the part before the first dot: "string.special.symbol" tries "string"
// next, not "string.special". An entry that exists ends the search even if it sets no colour.
// Without a dot the same name is simply looked up again.
std::optional<HighlightStyle> SyntaxColors::style(std::string_view name) const {
    auto own = own_style(name);
    return own ? own : own_style(name.substr(0, name.find('.')));
}

Result<HighlightThemeStyle> HighlightThemeStyle::from_json(const Json& json) {
    if (!json.is_object())
        return fail(json.type_error("struct HighlightThemeStyle"));
    // read_color makes this check for its own keys, but "syntax" is read through field, so it is
    // checked here.
    TRY(refuse_repeated(json, "syntax"));
    // The fields are read in the order written, so with several bad values the error names the
    // first of them.
    return HighlightThemeStyle{
        .editor_background = TRY(read_color(json, "editor.background")),
        .editor_foreground = TRY(read_color(json, "editor.foreground")),
        .editor_active_line = TRY(read_color(json, "editor.active_line.background")),
        .editor_line_number = TRY(read_color(json, "editor.line_number")),
        .editor_active_line_number = TRY(read_color(json, "editor.active_line_number")),
        .editor_invisible = TRY(read_color(json, "editor.invisible")),
        .editor_gutter_background = TRY(read_color(json, "editor.gutter.background")),
        .syntax = TRY(json.field<SyntaxColors>("syntax")),
        .status =
            {
                .error = TRY(read_status(json, "error")),
                .warning = TRY(read_status(json, "warning")),
                .info = TRY(read_status(json, "info")),
                .success = TRY(read_status(json, "success")),
                .hint = TRY(read_status(json, "hint")),
                .created = TRY(read_color(json, "created")),
                .modified = TRY(read_color(json, "modified")),
                .deleted = TRY(read_color(json, "deleted")),
            },
    };
}

}  // namespace quorbin::tamsi
