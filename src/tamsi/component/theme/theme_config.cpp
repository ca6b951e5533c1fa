/*
 * Reads theme files into configurations. The text is parsed with repeated keys kept, each record
 * is brought into object form by the shared record rules, and then its fields are read by key. The
 * first failure ends the reading and is returned. Settings that a file leaves out mostly stay
 * empty, so that applying the configuration can tell them from set ones.
 */
#include "tamsi/component/theme/theme_config.h"

#include "support/json_parser.h"
#include "tamsi/component/theme/record_reader.h"

#include <algorithm>

namespace quorbin::tamsi {
namespace {

using OptionalText = std::optional<std::string>;

Result<ThemeConfigColors> read_colors(const Json& value) {
    // Files may set this key, and it has a place in the array form, but it colours nothing.
    constexpr std::string_view unused_key = "group_box.title.foreground";
    // Built in the order of the colour keys, which is thus also the order of values in the array
    // form. Moving a key changes what such files mean.
    std::vector<std::string_view> fields;
    for (auto [key, name] : color_keys())
        fields.push_back(name);
    // Goes in just before "caret". Without it, every later value of an array would land one field
    // off.
    fields.insert(std::ranges::find(fields, "caret"), unused_key);

    auto object = TRY(record_as_object(value, "ThemeConfigColors", fields, ArrayForm::Complete));
    // Read only to refuse a value of the wrong type; the text itself is dropped.
    TRY(object.field<OptionalText>(unused_key));
    ThemeConfigColors colors;
    for (auto [key, name] : color_keys())
        colors[key] = TRY(object.field<OptionalText>(name));
    return colors;
}

Result<ThemeMode> read_mode(const Json& value) {
    constexpr std::string_view names[] = {"light", "dark"};
    // The index becomes the mode, so the names must stay in the order of `ThemeMode`: "dark" is 1,
    // which is `Dark`.
    return static_cast<ThemeMode>(TRY(with_context(read_variant(value, names), "field `mode`")));
}

}  // namespace

Result<ThemeConfig> ThemeConfig::from_json(const Json& json) {
    // The order matters for records written as arrays: [false, "A", "dark"] sets the first three
    // fields and leaves the rest absent. New fields belong at the end.
    constexpr std::string_view fields[] = {
        "is_default",       "name",           "mode",     "font.size", "font.family",
        "mono_font.family", "mono_font.size", "radius",   "radius.lg", "window.radius",
        "shadow",           "colors",         "highlight"};
    auto object = TRY(record_as_object(json, "ThemeConfig", fields, ArrayForm::MayEndEarly));
    return ThemeConfig{
        .is_default = TRY(object.field_or("is_default", false)),
        .name = TRY(object.field_or<std::string>("name", "")),
        .mode = object.find("mode") ? TRY(read_mode(object["mode"])) : ThemeMode::Light,
        .font_size = TRY(object.field<std::optional<float>>("font.size")),
        .font_family = TRY(object.field<OptionalText>("font.family")),
        .mono_font_family = TRY(object.field<OptionalText>("mono_font.family")),
        .mono_font_size = TRY(object.field<std::optional<float>>("mono_font.size")),
        .radius = TRY(object.field<std::optional<std::size_t>>("radius")),
        .radius_lg = TRY(object.field<std::optional<std::size_t>>("radius.lg")),
        .window_radius = TRY(object.field<std::optional<std::size_t>>("window.radius")),
        .shadow = TRY(object.field<std::optional<bool>>("shadow")),
        .colors = object.find("colors") ? TRY(read_colors(object["colors"])) : ThemeConfigColors{},
        .highlight = TRY(object.field<std::optional<HighlightThemeStyle>>("highlight")),
    };
}

Result<ThemeSet> ThemeSet::parse(std::string_view text) {
    constexpr std::string_view fields[] = {"name", "author", "url", "themes"};
    // Repeated keys have to survive the parsing, or `refuse_repeated` would have nothing to find.
    const auto document = TRY(parse_json(text, RepeatedKeys::Keep));
    auto object = TRY(record_as_object(document, "ThemeSet", fields, ArrayForm::MayEndEarly));
    return ThemeSet{
        .name = TRY(object.field_or<std::string>("name", "")),
        .author = TRY(object.field<OptionalText>("author")),
        .url = TRY(object.field<OptionalText>("url")),
        .themes = TRY(object.field_or<std::vector<ThemeConfig>>("themes", {})),
    };
}

}  // namespace quorbin::tamsi
