/*
 * Turns the preferences record into JSON text and back. `read` parses the file once, notes what of
 * it would be lost, and then fills the record key by key, so that one bad value costs only its own
 * key. `save` builds the whole object afresh from the record, so a key that the record has no
 * place for is gone after the next save. A key's name stands in the reading, in `save` and in the
 * table `keys`, and has to be the same in all of them.
 */
#include "app/preferences/json_names.h"
#include "app/preferences/prefs.h"
#include "os/files.h"
#include "support/json_parser.h"

#include <fmt/ranges.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quorbin::application {

namespace {

constexpr JsonNames<ThemeChoice, 3> theme_choice_names{{"system", "light", "dark"}};
constexpr JsonNames<ViewLayout, 4> layout_names{{"side-by-side", "editor", "pdf", "pdf-window"}};
constexpr JsonNames<pdf::PageColours, 3> page_colour_names{{"follow-theme", "dark", "light"}};
// `Manual` has no name here, since `write_zoom` stores such a zoom as a number.
constexpr JsonNames<pdf::ZoomMode, 2> fit_names{{"fit-width", "fit-page"}};

// `flag` comes in holding its default and keeps it when the key is absent or holds no boolean.
void read_flag(const Json& json, bool& flag) {
    flag = json.as_bool().value_or(flag);
}

std::optional<std::string> read_text(const Json& json) {
    return json.as_string().transform([](std::string_view text) { return std::string(text); });
}

/// A window that was never saved, or not saved whole, opens where a new one would.
std::optional<WindowState> read_window(const Json& json) {
    auto state = WindowState::from_json(json);
    return state ? std::optional(*state) : std::nullopt;
}

std::vector<Path> read_paths(const Json& json) {
    std::vector<Path> paths;
    for (const Json& element : json.elements()) {
        if (const auto text = element.as_string())
            paths.emplace_back(*text);
    }
    return paths;
}

pdf::Zoom read_zoom(const Json& json) {
    // A number is a manual zoom and a name is a fit mode, so the kind of the value alone tells
    // them apart. The clamp comes before the narrowing to `float`, so a huge number ends at the
    // maximum.
    if (const auto factor = json.as_double())
        return pdf::Zoom::manual(
            static_cast<float>(std::clamp<double>(*factor, pdf::min_zoom, pdf::max_zoom)));
    return {fit_names.read(json)};
}

Json write_zoom(pdf::Zoom zoom) {
    // Four decimals hide the noise of a `float`: 1.1 is held as about 1.10000002, which times
    // 10000 rounds to 11000 and is written as 1.1.
    if (zoom.mode == pdf::ZoomMode::Manual)
        return std::round(double{zoom.manual_zoom} * 10000) / 10000;
    return fit_names.write(zoom.mode);
}

ViewPrefs read_view(const Json& json) {
    ViewPrefs view;
    view.layout = layout_names.read(json["layout"]);
    // A missing size takes the default of 13, which passes through the limits unchanged, while a
    // stored 100 becomes 32.
    view.font_size = ViewPrefs::valid_font_size(json["fontSize"].as_double().value_or(view.font_size));
    read_flag(json["fileTree"], view.file_tree);
    read_flag(json["outline"], view.outline);
    read_flag(json["logsPinned"], view.logs_pinned);
    return view;
}

Json write_view(const ViewPrefs& view) {
    return Json::object({{"layout", layout_names.write(view.layout)},
                         {"fileTree", view.file_tree},
                         {"outline", view.outline},
                         {"logsPinned", view.logs_pinned},
                         {"fontSize", view.font_size}});
}

Appearance read_appearance(const Json& json) {
    return {read_text(json["theme"]["light"]), read_text(json["theme"]["dark"]),
            read_text(json["fontFamily"])};
}

Json write_appearance(const Appearance& appearance) {
    return Json::object(
        {{"theme", Json::object({{"light", appearance.light_theme}, {"dark", appearance.dark_theme}})},
         {"fontFamily", appearance.font_family}});
}

void read_projects(const Json& json, Prefs& prefs) {
    // Only the first few count, so that a list grown by hand or by another program costs nothing more.
    for (const Json& element : json["recentProjects"].elements()) {
        // Counts the entries kept, not those looked at: elements that are no text or repeat a
        // folder use up none of the places.
        if (prefs.recent.size() == Prefs::max_recent)
            break;
        const auto text = element.as_string();
        if (!text || prefs.find_recent(Path(*text)))
            continue;
        // The time is looked up by the path exactly as the list spells it, which is how `save`
        // writes both. A project without a time is still kept.
        prefs.recent.push_back({Path(*text), json["recentOpenedAt"][*text].as_integer<std::uint64_t>()});
    }
    // Has to follow the loop above, because `set_visual` marks only projects that are already in
    // `recent` and ignores the others.
    for (const Path& project : read_paths(json["visualProjects"]))
        prefs.set_visual(project, true);
    prefs.shell_escape = read_paths(json["shellEscapeProjects"]);
}

enum class Kind : std::uint8_t { List, Record, Text, Switch, Number, Zoom };

// `name` is for the log and the lookup, `said` for the user. The entries live as long as the
// program, so pointers to them may be handed around.
struct Key {
    std::string_view name;
    Kind kind;
    /// What the user knows it by: the label in the settings, quoted, where there is one.
    std::string_view said;
};

/// The keys whose whole value is lost when it is not of its kind. A value out of range only comes into range.
constexpr std::array<Key, 16> keys{{
    {"recentProjects", Kind::List, "the recent projects"},
    {"visualProjects", Kind::List, "the projects opened in the visual editor"},
    {"shellEscapeProjects", Kind::List, "the projects allowed shell escape"},
    {"recentOpenedAt", Kind::Record, "when the recent projects were opened"},
    {"view", Kind::Record, "the layout, the panels shown and the editor font size"},
    {"appearance", Kind::Record, "the themes and the editor font"},
    {"window", Kind::Record, "the window's size and place"},
    {"pdfWindow", Kind::Record, "the PDF window's size and place"},
    {"themeMode", Kind::Text, "\"Appearance\""},
    {"pdfColours", Kind::Text, "the PDF page colours"},
    {"pdfZoom", Kind::Zoom, "the PDF zoom"},
    {"spellcheck", Kind::Switch, "\"Spell check\""},
    {"codeCheck", Kind::Switch, "\"Code check\""},
    {"zoteroCite", Kind::Switch, "\"Suggest Zotero items in \\cite\""},
    // Older versions' switch for the appearance.
    {"dark", Kind::Switch, "\"Appearance\""},
    {"fontSize", Kind::Number, "\"Editor font size\""},
}};

// Looks at the value itself and not at what is in it: a "view" that is an object passes, whatever
// its members are. A text passes even if it names no known choice.
bool is_of_kind(const Json& json, Kind kind) {
    switch (kind) {
    case Kind::List: return json.is_array();
    case Kind::Record: return json.is_object();
    case Kind::Text: return json.is_string();
    case Kind::Switch: return json.as_bool().has_value();
    case Kind::Number: return json.as_double().has_value();
    case Kind::Zoom: return json.is_string() || json.as_double().has_value();
    }
    return false;
}

/// The keys whose values the reading drops for being of the wrong kind.
std::vector<const Key*> keys_of_wrong_kind(const Json& json) {
    std::vector<const Key*> wrong;
    for (const Key& key : keys) {
        // The font size is the one entry of the table that lies inside another record. Its name
        // alone would look for it at the top level.
        const Json& value = key.name == "fontSize" ? json["view"][key.name] : json[key.name];
        // An absent key is not a wrong one: it just leaves the default, and the user is told
        // nothing.
        if (!value.is_null() && !is_of_kind(value, key.kind))
            wrong.push_back(&key);
    }
    return wrong;
}

/// What the user knows those keys by, each once.
std::vector<std::string> said_of(const std::vector<const Key*>& wrong) {
    std::vector<std::string> said;
    for (const Key* key : wrong) {
        // "themeMode" and "dark" are both known to the user as "Appearance", so a file with both
        // of them wrong gives one item.
        if (std::ranges::find(said, key->said) == said.end())
            said.emplace_back(key->said);
    }
    return said;
}

/// Why the file's text would lose the user something on being read, if it would.
std::optional<std::string> damage_in(const Result<Json>& json, const std::vector<const Key*>& wrong_kind) {
    // Goes from the worst case to the mildest, as each test needs the one before it to have
    // passed. With "view" and "pdfZoom" wrong, the result is: values of the wrong kind under
    // "view", "pdfZoom".
    if (!json)
        return json.error().chain();
    if (!json->is_object())
        return "it holds no record";
    if (!wrong_kind.empty()) {
        std::vector<std::string_view> names;
        for (const Key* key : wrong_kind)
            names.push_back(key->name);
        return fmt::format("values of the wrong kind under \"{}\"", fmt::join(names, "\", \""));
    }
    return std::nullopt;
}

}  // namespace

Prefs Prefs::load(const Path& path) {
    return read(path).prefs;
}

PrefsFile Prefs::read(const Path& path) {
    auto bytes = os::read_file(path);
    // A key that was repeated by hand must not cost the user everything else.
    const auto parsed = parse_json(bytes.value_or(""), RepeatedKeys::Keep);
    std::optional<std::string> damage;
    // Stays empty when the text did not parse or is no object. `damage` with an empty `reset` thus
    // means that everything starts from the defaults, and the store words its notice by that.
    std::vector<std::string> reset;
    // A file that is not there, or empty, holds nothing to lose.
    if (bytes && !bytes->empty()) {
        const auto wrong_kind =
            parsed && parsed->is_object() ? keys_of_wrong_kind(*parsed) : std::vector<const Key*>();
        damage = damage_in(parsed, wrong_kind);
        reset = said_of(wrong_kind);
    }
    const Json json = parsed.value_or(Json());
    // Older versions had only a switch.
    const ThemeChoice older_mode = json["dark"].as_bool() == true ? ThemeChoice::Dark : ThemeChoice::System;
    // `recent` and `shell_escape` are left empty here for `read_projects` to fill. The older
    // switch is only the fallback for "themeMode": a true "dark" on its own gives the dark theme,
    // and a false one gives `System`, not `Light`.
    Prefs prefs{
        .appearance = read_appearance(json["appearance"]),
        .theme_mode = theme_choice_names.read(json["themeMode"], older_mode),
        .pdf_zoom = read_zoom(json["pdfZoom"]),
        .pdf_colours = page_colour_names.read(json["pdfColours"]),
        .view = read_view(json["view"]),
        .window = read_window(json["window"]),
        .pdf_window = read_window(json["pdfWindow"]),
    };
    read_flag(json["spellcheck"], prefs.spellcheck);
    read_flag(json["codeCheck"], prefs.code_check);
    read_flag(json["zoteroCite"], prefs.zotero_cite);
    read_projects(json, prefs);
    return {std::move(prefs), std::move(damage), std::move(reset)};
}

Result<> Prefs::save(const Path& path) const {
    Json recent_paths = Json::array();
    Json opened_at = Json::object();
    Json visual_paths = Json::array();
    for (const RecentProject& project : recent) {
        // The same text goes into all three values, since the reading matches the times and the
        // visual projects to the list by it.
        const std::string text = os::display(project.path);
        recent_paths.push_back(text);
        if (project.opened_at)
            opened_at.set(text, *project.opened_at);
        if (project.visual)
            visual_paths.push_back(text);
    }
    Json shell_escape_paths = Json::array();
    for (const Path& project : shell_escape)
        shell_escape_paths.push_back(os::display(project));

    // "dark" is not written: its meaning has gone into "themeMode", so an older file is brought up
    // to date by its first save.
    Json json = Json::object({
        {"pdfZoom", write_zoom(pdf_zoom)},
        {"pdfColours", page_colour_names.write(pdf_colours)},
        {"recentProjects", recent_paths},
        {"recentOpenedAt", opened_at},
        {"view", write_view(view)},
        {"themeMode", theme_choice_names.write(theme_mode)},
        {"appearance", write_appearance(appearance)},
        {"spellcheck", spellcheck},
        {"codeCheck", code_check},
        {"zoteroCite", zotero_cite},
        {"visualProjects", visual_paths},
        {"shellEscapeProjects", shell_escape_paths},
    });
    // An unset window leaves its key out, and the next reading finds nothing to restore.
    if (window)
        json.set("window", *window);
    if (pdf_window)
        json.set("pdfWindow", *pdf_window);
    return os::write_atomic(path, json.to_pretty());
}

}  // namespace quorbin::application
