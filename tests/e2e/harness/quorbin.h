#pragma once

#include "e2e/harness/virtual_desktop.h"

#include <filesystem>
#include <optional>

// The program under test, as every drive starts it and reads its pixels.

namespace quorbin::test {

/// Starts the program with `arguments`, `home` as its user's home and its user folders (configuration, state,
/// cache and data) inside it, so that nothing of this machine's user reaches it, and waits until the window
/// whose title matches `first_window` has the keyboard: the main window, unless another one opens at once and
/// takes it. The program says on its output when a step has landed that its pixels cannot tell apart from
/// one under way: "showing PATH" once the editor shows that project file at the place asked for, with the
/// keyboard unless something kept it.
Program start_quorbin(VirtualDesktop& desktop, const std::filesystem::path& home,
                      std::vector<std::string> arguments = {}, const std::string& first_window = "^Quorbin$");

/// Whether each channel of `color` is within `tolerance` of `wanted`'s, both as 0xRRGGBB.
bool near(std::uint32_t color, std::uint32_t wanted, int tolerance = 14);

/// Whether the window shows a project, with its files in a column on the left, rather than the Projects
/// screen, which is white there.
bool shows_project_frame(const Screenshot& shot);
/// Whether row `y` crosses the band that the source editor draws behind the caret's line, in a window that
/// shows a project.
bool on_caret_line(const Screenshot& shot, int y);
/// The top of the band that the source editor draws behind the caret's line, which text never reaches this
/// far right; none while no source editor is shown, also on the Projects screen, whose cards have the band's
/// colour. The editor takes the keyboard when its project opens, and draws the band whether or not it still
/// has it.
std::optional<int> caret_row(const Screenshot& shot);

/// Whether `shot` shows a surface that `before` did not, such as a list or a card that opened: a row of
/// `shortest` to `longest` pixels in one colour, each of which was another colour in `before`. Text never
/// draws one, and a band across an editor is longer.
bool shows_a_new_surface(const Screenshot& before, const Screenshot& shot, int shortest = 100,
                         int longest = 500);

/// Waits until the source editor shows its caret's line, and says whether it came.
bool wait_for_source_editor(const VirtualDesktop& desktop);
/// From the source editor to the visual one, by its key; says whether the source editor went, so that the
/// keys that follow reach the visual editor.
bool switch_to_visual_editor(const VirtualDesktop& desktop);

}  // namespace quorbin::test
