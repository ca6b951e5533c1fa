#include "e2e/harness/quorbin.h"
#include "testing/eventually.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A book as its authors keep one: the macros and theorem declarations in a file of their own that the
// preamble inputs, the chapters in files of theirs. Its formulas and theorems must look exactly as they do
// when all of it stands in the main file, in both editors, with real TeX behind the pictures. The program is
// only looked at through its pixels.

namespace quorbin::test {
namespace {

constexpr std::string_view macros = "\\newcommand{\\UU}{\\mathcal{U}}\n"
                                    "\\newcommand{\\istype}[1]{#1\\ \\mathsf{type}}\n"
                                    "\\newtheorem{thm}{Theorem}\n";

/// The main file, with `declarations` in three lines of its preamble.
std::string main_file(std::string_view declarations) {
    return "\\documentclass{book}\n"
           "\\usepackage{amsmath,amssymb,amsthm}\n"
           "\\usepackage{hyperref}\n" +
           std::string(declarations) +
           "\\begin{document}\n"
           "\\chapter{Universes}\n"
           "\\begin{thm}\n"
           "Every universe is a type.\n"
           "\\end{thm}\n"
           "\\[\n"
           "  \\UU_i \\to \\istype{n}(X)\n"
           "\\]\n"
           "\\input{chapters/types}\n"
           "\\include{chapters/universes}\n"
           "\\end{document}\n";
}

/// The source editor's column, below the preamble, and left of the PDF, in window pixels.
constexpr int column_left = 240;
constexpr int column_right = 870;
constexpr int body_top = 220;
constexpr int column_bottom = 700;
/// The visual editor's column.
constexpr int visual_top = 80;

/// The pictures that the editor `kind` ("display" for the source editor's, "visual") has stored.
size_t pictures_made(const TemporaryFolder& home, std::string_view kind) {
    size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(home / "cache", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".ink" && it->path().parent_path().filename() == kind)
            ++count;
    }
    return count;
}

/// The pixels of a column from `top` down.
std::string column(const Screenshot& shot, int top) {
    std::string pixels;
    for (int y = top; y < column_bottom; ++y) {
        for (int x = column_left; x < column_right; ++x)
            pixels += std::to_string(shot.color_at(x, y)) + ' ';
    }
    return pixels;
}

/// In the visual editor: neither "Rendering…" on its light grey, nor an error in red.
bool visual_settled(const Screenshot& shot) {
    constexpr std::uint32_t pending = 0xfafafa;
    constexpr std::uint32_t danger = 0xef4444;
    constexpr int pending_run = 30;
    for (int y = visual_top; y < column_bottom; ++y) {
        int run = 0;
        for (int x = column_left; x < column_right; ++x) {
            const std::uint32_t color = shot.color_at(x, y);
            if (near(color, danger, 24))
                return false;
            run = color == pending ? run + 1 : 0;
            if (run >= pending_run)
                return false;
        }
    }
    return true;
}

struct Shown {
    std::string source;
    std::string visual;
};

/// What the program shows of the book in `home`, in both editors, once its pictures are drawn; with `like`,
/// waits until it shows that.
Shown shown(VirtualDesktop& desktop, const TemporaryFolder& home, std::string_view name,
            const Shown* like = nullptr) {
    Shown seen;
    Program program = start_quorbin(desktop, home.path(), {(home / "book").string()});
    // Until its picture comes, a formula has nothing under it in the source editor. A column that holds still
    // is no sign that it came, since a stopped program holds still too: the program says when a frame with
    // the pictures is on screen. The main file has one formula.
    std::string count;
    do
        count = program.wait_for_line("formula pictures drawn ");
    while (!count.empty() && count != "1");  // none when no such line comes, which fails
    const auto look = [&](std::string& into, std::string_view kind, int top, const std::string* wanted) {
        return eventually([&] {
            if (pictures_made(home, kind) == 0)
                return false;
            const Screenshot shot = desktop.screenshot();
            into = column(shot, top);
            const bool drawn = kind != "visual" || visual_settled(shot);
            return drawn && (!wanted || into == *wanted);
        });
    };
    EXPECT_TRUE(look(seen.source, "display", body_top, like ? &like->source : nullptr)) << name;
    desktop.keep_picture(std::string(name) + "-source");
    EXPECT_TRUE(switch_to_visual_editor(desktop));
    EXPECT_TRUE(look(seen.visual, "visual", visual_top, like ? &like->visual : nullptr)) << name;
    desktop.keep_picture(std::string(name) + "-visual");
    desktop.press("ctrl+q");
    EXPECT_TRUE(program.wait_for_exit().success());
    return seen;
}

void write_book(const TemporaryFolder& home, std::string_view main) {
    home.write("book/main.tex", main);
    home.write("book/macros.tex", macros);
    home.write("book/chapters/types.tex", "\\section{Types}\nA type is a universe's element.\n");
    home.write("book/chapters/universes.tex", "\\chapter{More}\n\\begin{thm}\nAgain.\n\\end{thm}\n");
}

TEST(Book, FormulasAndTheoremsOfMacrosInAnInputFileShowAsIfTheyStoodInTheMainFile) {
    VirtualDesktop desktop;
    // The same book with its declarations in the main file, in the same three lines, so that the bodies
    // lie on the same rows.
    const TemporaryFolder flat_home;
    write_book(flat_home, main_file(macros));
    const Shown flat = shown(desktop, flat_home, "book-flat");

    const TemporaryFolder home;
    write_book(home, main_file("\\input{macros}\n% The theorems are declared there too.\n%\n"));
    shown(desktop, home, "book", &flat);
}

}  // namespace
}  // namespace quorbin::test
