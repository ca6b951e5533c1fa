#pragma once

#include "app/preferences/window_state.h"
#include "os/path.h"
#include "pdf/recolour.h"
#include "pdf/zoom.h"
#include "support/function_ref.h"

#include <optional>
#include <string>
#include <vector>

namespace quorbin::application {

enum class ThemeChoice : std::uint8_t { System, Light, Dark };

/// What is unset is the default.
struct Appearance {
    std::optional<std::string> light_theme;
    std::optional<std::string> dark_theme;
    /// Of the editor.
    std::optional<std::string> font_family;

    bool operator==(const Appearance&) const = default;
};

enum class ViewLayout : std::uint8_t { SideBySide, Editor, Pdf, PdfWindow };

/// How a project's window is arranged.
struct ViewPrefs {
    static constexpr float min_font_size = 8;
    static constexpr float max_font_size = 32;
    /// The nearest whole number within those limits.
    static float valid_font_size(double size);

    /// Of the editor.
    float font_size = 13;
    ViewLayout layout = ViewLayout::SideBySide;
    bool file_tree = true;
    bool outline = true;
    bool logs_pinned = false;

    bool operator==(const ViewPrefs&) const = default;
};

struct RecentProject {
    Path path;
    /// In seconds since 1970.
    std::optional<std::uint64_t> opened_at;
    /// Whether it opens in the visual editor.
    bool visual = false;

    bool operator==(const RecentProject&) const = default;
};

struct PrefsFile;

/// All that the user has chosen and that belongs to no project. The program has one such record, which
/// `prefs.json` mirrors.
struct Prefs {
    static constexpr std::size_t max_recent = 12;

    /// The last opened first.
    std::vector<RecentProject> recent;
    /// The projects that may run commands as they compile.
    std::vector<Path> shell_escape;
    Appearance appearance;
    ThemeChoice theme_mode = ThemeChoice::System;
    pdf::Zoom pdf_zoom;
    pdf::PageColours pdf_colours = pdf::PageColours::FollowTheme;
    ViewPrefs view;
    std::optional<WindowState> window;
    std::optional<WindowState> pdf_window;
    bool spellcheck = true;
    bool code_check = true;
    bool zotero_cite = true;

    /// None for a user without a configuration folder, whose preferences stay the defaults.
    static std::optional<Path> path();
    /// The file is read on first use.
    static Prefs current();
    /// Changes the record, has it saved in the background, and gives it as it now is.
    static std::optional<Prefs> edit(FunctionRef<void(Prefs&)> change);
    /// For quitting: see `PrefsStore::flush`. False while a write that was given up on still runs.
    static bool flush();

    /// Whatever cannot be read or understood gets its default.
    static Prefs load(const Path& path);
    /// That, and whether the file would lose the user something when written again.
    static PrefsFile read(const Path& path);
    /// Once, if the file could not be read when the preferences were: what to tell the user.
    static std::optional<std::string> take_damage_notice();
    Result<> save(const Path& path) const;

    /// Puts the project first among the recent ones.
    void opened(const Path& project);
    void forget(const Path& project);
    /// Makes the lists follow a project to its new folder.
    void moved(const Path& from, const Path& to);
    /// Only a recent project remembers it.
    void set_visual(const Path& project, bool visual);
    void set_shell_escape(const Path& project, bool allowed);
    bool allows_shell_escape(const Path& project) const;
    /// Null if it is not among the recent ones.
    const RecentProject* find_recent(const Path& project) const;

    bool operator==(const Prefs&) const = default;
};

struct PrefsFile {
    Prefs prefs;
    /// Why the file, which is there, could not be read whole.
    std::optional<std::string> damage;
    /// When the file was read but for some keys whose values were of the wrong kind: what the user knows
    /// those keys by, as the settings name them, which start from their defaults while every other key keeps
    /// its value.
    std::vector<std::string> reset;
};

}  // namespace quorbin::application
