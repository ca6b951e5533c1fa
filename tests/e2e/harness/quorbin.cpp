#include "e2e/harness/quorbin.h"

#include "testing/eventually.h"

#include <cstdlib>

namespace quorbin::test {

namespace {

/// The rows of the window, as fractions of its height, that the source editor's text may lie in.
constexpr double text_top = 0.1;
constexpr double text_bottom = 0.7;
/// A column right of any line of text in a window of the desktop's width.
constexpr double right_of_text = 0.55;
/// A column near the source editor's right edge, which its caret's line reaches and the visual editor's
/// blocks of LaTeX, drawn in the same grey, stop short of.
constexpr double edge_of_text = 0.6;
constexpr std::uint32_t caret_line = 0xf5f5f5;
/// A point in the files column, and its colour.
constexpr int files_x = 20;
constexpr int files_y = 400;
constexpr std::uint32_t files_column = 0xfafafa;

}  // namespace

Program start_quorbin(VirtualDesktop& desktop, const std::filesystem::path& home,
                      std::vector<std::string> arguments, const std::string& first_window) {
    Program program = desktop.launch({.program = QUORBIN_PROGRAM,
                                      .arguments = std::move(arguments),
                                      .environment = {{"HOME", home.string()},
                                                      {"XDG_CONFIG_HOME", (home / "config").string()},
                                                      {"XDG_STATE_HOME", (home / "state").string()},
                                                      {"XDG_CACHE_HOME", (home / "cache").string()},
                                                      {"XDG_DATA_HOME", (home / "data").string()},
                                                      {"QUORBIN_ANNOUNCE", "1"}}});
    desktop.wait_for_window(first_window);
    return program;
}

bool near(std::uint32_t color, std::uint32_t wanted, int tolerance) {
    for (const int shift : {0, 8, 16}) {
        const int a = static_cast<int>(color >> shift & 0xff);
        const int b = static_cast<int>(wanted >> shift & 0xff);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

bool shows_project_frame(const Screenshot& shot) {
    return shot.width > files_x && shot.height > files_y && shot.color_at(files_x, files_y) == files_column;
}

bool on_caret_line(const Screenshot& shot, int y) {
    return shows_project_frame(shot) &&
           shot.color_at(static_cast<int>(right_of_text * shot.width), y) == caret_line &&
           shot.color_at(static_cast<int>(edge_of_text * shot.width), y) == caret_line;
}

std::optional<int> caret_row(const Screenshot& shot) {
    if (!shows_project_frame(shot))
        return std::nullopt;
    for (int y = static_cast<int>(text_top * shot.height); y < static_cast<int>(text_bottom * shot.height);
         ++y) {
        if (on_caret_line(shot, y))
            return y;
    }
    return std::nullopt;
}

bool shows_a_new_surface(const Screenshot& before, const Screenshot& shot, int shortest, int longest) {
    if (before.width != shot.width || before.height != shot.height)
        return false;
    constexpr int tolerance = 4;
    for (int y = 0; y < shot.height; ++y) {
        int run = 0;
        std::uint32_t run_color = 0;
        for (int x = 0; x <= shot.width; ++x) {
            const bool is_new =
                x < shot.width && !near(shot.color_at(x, y), before.color_at(x, y), tolerance);
            if (is_new && run > 0 && near(shot.color_at(x, y), run_color, tolerance)) {
                ++run;
                continue;
            }
            if (run >= shortest && run <= longest)
                return true;
            run = is_new ? 1 : 0;
            if (is_new)
                run_color = shot.color_at(x, y);
        }
    }
    return false;
}

bool wait_for_source_editor(const VirtualDesktop& desktop) {
    return eventually([&] { return caret_row(desktop.screenshot()).has_value(); });
}

bool switch_to_visual_editor(const VirtualDesktop& desktop) {
    desktop.press("ctrl+alt+v");
    return eventually([&] { return !caret_row(desktop.screenshot()); });
}

}  // namespace quorbin::test
