/*
 * Reads the names and attributes of HTML elements and turns them into marks, lengths, images,
 * alignments and code languages. Where a value may stand both in an attribute and in the style,
 * the attribute is tried first and `style_property` supplies the second try. Values that cannot be
 * read give none or a default instead of an error, so markup with odd attributes still yields its
 * content.
 */
#include "tamsi/base/text/html/attributes.h"

#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"

namespace quorbin::tamsi::base::text::html {

namespace {

Attribute style_property(Attribute style, std::string_view name) {
    Attribute found;
    // There is no early exit, so the last declaration of a name wins, as in CSS: "width: 10px;
    // WIDTH: 20px" gives "20px".
    for (const auto declaration : split(style.value_or(""), ';')) {
        if (const auto halves = split_once(declaration, ":");
            halves && ascii::equals_ignoring_case(trim(halves->first), name))
            found = trim(halves->second);
    }
    return found;
}

std::optional<Hsla> parse_mark_color(Attribute written) {
    static constexpr StringHalves names[] = {
        {"yellow", "#facc15"}, {"blue", "#3b82f6"}, {"black", "#000"}, {"white", "#fff"}};
    auto value = trim(written.value_or(""));
    for (const auto& [name, code] : names) {
        if (ascii::equals_ignoring_case(value, name))
            value = code;
    }
    const auto color = parse_hex_color(value);
    // Of the named colors, those in the table count. Anything else must start with "#", so
    // "facc15" alone is refused.
    return value.starts_with('#') && color ? std::optional(Hsla::from_rgba(*color)) : std::nullopt;
}

Hsla mark_color(Attribute color, Attribute style) {
    // A color attribute that cannot be read falls through to the style as a missing one does, and
    // then to the default.
    return parse_mark_color(color)
        .or_else([&] { return parse_mark_color(style_property(style, "background-color")); })
        .value_or(rgb(0xfef08a));
}

std::optional<Length> parse_length(Attribute written) {
    const auto value = written.value_or("");
    // Percentages become fractions of one, so "50%" gives 0.5. Both "120" and "120px" give 120
    // pixels.
    if (value.ends_with('%'))
        return parse_float(trim_end(value, "%")).transform([](float percent) {
            return relative(percent / 100);
        });
    return parse_float(without_suffix(value, "px")).transform(px);
}

std::optional<SharedString> class_lang(const Node& element) {
    for (auto name : split_whitespace(element.attribute("class").value_or(""))) {
        // `consume_prefix` shortens `name`, so what is left is the language: "wide language-c"
        // gives "c". A bare "language-" leaves nothing, and the search goes on.
        if ((consume_prefix(name, "language-") || consume_prefix(name, "lang-")) && !name.empty())
            return name;
    }
    return std::nullopt;
}

}  // namespace

// Attributes come through a callback, so the caller need not have a `Node`. None means that the
// element adds no formatting; its content still counts.
std::optional<TextMark> element_mark(std::string_view name,
                                     FunctionRef<Attribute(std::string_view)> attribute) {
    if (is_one_of(name, "b strong"))
        return TextMark{.bold = true};
    if (is_one_of(name, "i em var"))
        return TextMark{.italic = true};
    if (is_one_of(name, "u ins"))
        return TextMark{.underline = true};
    if (is_one_of(name, "s del strike"))
        return TextMark{.strikethrough = true};
    if (is_one_of(name, "code tt kbd samp"))
        return TextMark{.code = true};
    if (is_one_of(name, "sup sub"))
        return TextMark{.script = name == "sup" ? Script::Superscript : Script::Subscript};
    if (name == "mark")
        return TextMark{.highlight = mark_color(attribute("color"), attribute("style"))};
    // An "a" without "href" still gives a link, with an empty url.
    if (name == "a")
        return TextMark{.link = LinkMark{.url = attribute("href").value_or(""), .title = attribute("title")}};
    return std::nullopt;
}

std::pair<std::string_view, std::string_view> quotation_marks(size_t depth) {
    // The marks alternate: double at depth 0, single at depth 1, double again at depth 2.
    return depth % 2 == 0 ? StringHalves{"“", "”"} : StringHalves{"‘", "’"};
}

std::optional<TextAlign> block_align(Attribute align) {
    const auto value = ascii::to_lower(trim(align.value_or("")));
    if (value == "left")
        return TextAlign::Left;
    if (value == "center")
        return TextAlign::Center;
    return value == "right" ? std::optional(TextAlign::Right) : std::nullopt;
}

std::optional<Length> element_length(const Node& element, std::string_view side) {
    return parse_length(element.attribute(side)).or_else([&] {
        return parse_length(style_property(element.attribute("style"), side));
    });
}

std::optional<ImageNode> element_image(const Node& element) {
    const auto source = element.attribute("src");
    // A missing "src" gives no image, but an empty one does.
    if (!source)
        return std::nullopt;
    return ImageNode{
        .url = *source,
        .title = element.attribute("title"),
        .alt = element.attribute("alt"),
        .width = element_length(element, "width"),
        .height = element_length(element, "height"),
        .align = from_html_align(element.attribute("align").value_or("")).value_or(VerticalAlign::Baseline),
    };
}

std::optional<SharedString> pre_lang(const Node& pre) {
    for (const auto& child : pre.children) {
        // The language on a "code" child goes before one on the "pre" itself.
        if (auto lang = class_lang(child); lang && child.name == "code")
            return lang;
    }
    return class_lang(pre);
}

}  // namespace quorbin::tamsi::base::text::html
