#include "core/text_file.h"
#include "latex/figures/figure_files.h"
#include "latex/figures/packages.h"
#include "os/files.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <map>

namespace quorbin::latex::figures {
namespace {

using Names = std::vector<std::string>;

TEST(FigureFiles, LearnTheImageFolderFromTheIncludes) {
    const auto folder = [](std::initializer_list<std::string_view> texts) {
        return image_folder(ImageFolder::Learned, std::vector(texts));
    };
    // `./figures` counts as `figures`, so that folder leads by two to one. In the next check both
    // folders have one include, and the one met first is expected.
    EXPECT_EQ(folder({"\\includegraphics{figures/a.png}\\includegraphics{plots/c.png}",
                      "\\includegraphics[w]{./figures/b.pdf}"}),
              "figures");
    EXPECT_EQ(folder({"\\includegraphics{plots/c}", "\\includegraphics{figures/a}"}), "plots");
    EXPECT_EQ(
        folder({"\\includegraphics{a}\\includegraphics{b} % \\includegraphics{x/c}\\includegraphics{x/d}"}),
        "");
    EXPECT_EQ(folder({"no images"}), "figures");
    EXPECT_EQ(image_folder(ImageFolder::Default, std::vector<std::string_view>{"\\includegraphics{x/a}"}),
              "figures");
}

TEST(FigureFiles, TryEachFolderWithEveryExtension) {
    // From `chapters`, the absolute path, the home path and `../../up/`, which climbs above the
    // root, are dropped; `images/` is taken below `chapters`.
    const ImageFolders folders{{"given"}, {"images/", "/abs/", "~/home/", "../../up/"}};
    EXPECT_EQ(folders.folders("chapters"), (Names{"given", "chapters", "chapters/images"}));
    const auto tried = tries("chapters", folders, " plot ", std::vector<std::string_view>{"svg"});
    // Three folders times seven names: the bare one, five with built-in extensions and one with
    // the added `svg`.
    ASSERT_EQ(tried.size(), 21u);
    EXPECT_EQ(Names(tried.begin(), tried.begin() + 9),
              (Names{"given/plot", "given/plot.pdf", "given/plot.png", "given/plot.jpg", "given/plot.jpeg",
                     "given/plot.eps", "given/plot.svg", "chapters/plot", "chapters/plot.pdf"}));
    EXPECT_EQ(tried.back(), "chapters/images/plot.svg");
    EXPECT_EQ(tries("", {}, "../x", {}), Names());
    EXPECT_EQ(tries("", {}, "/x", {}), Names());

    test::TemporaryFolder root;
    ASSERT_TRUE(os::create_folders(root.path() / "chapters/images"));
    ASSERT_TRUE(os::write_file(root.path() / "chapters/images/plot.gif", "GIF89a"));
    // This folder is named like an image and its path comes before `chapters/images` in the order,
    // so `resolve` must pass over it to reach the `.gif`.
    ASSERT_TRUE(os::create_folders(root.path() / "chapters/plot.pdf"));
    EXPECT_EQ(resolve(root.path(), "chapters", folders, "plot"), root.path() / "chapters/images/plot.gif");
    EXPECT_EQ(resolve(root.path(), "chapters", folders, "none"), std::nullopt);
}

TEST(FigureFiles, NameImportedImages) {
    EXPECT_EQ(kind("MAIN.TEX"), FileKind::Tex);
    EXPECT_EQ(kind("Photo.JPG"), FileKind::Graphic);
    EXPECT_EQ(kind("notes.txt"), FileKind::Other);
    EXPECT_EQ(kind("Makefile"), FileKind::Other);

    EXPECT_EQ(clean_stem("My Plot (final)"), "My-Plot-final");
    EXPECT_EQ(clean_stem("--a--b--"), "a-b");
    EXPECT_EQ(clean_stem("%%%"), "image");
    EXPECT_EQ(clean_stem("Überblick_2"), "Überblick_2");

    // Number 1 adds no suffix and 2 adds `-2`; the `-1` of the holiday photo comes from the `(1)`
    // in its own name.
    EXPECT_EQ(imported_name("Scan 1.JPEG", 1), "Scan-1.jpeg");
    EXPECT_EQ(imported_name("Scan 1.JPEG", 2), "Scan-1-2.jpeg");
    EXPECT_EQ(imported_name("Holiday Photo (1).JPG", 1), "Holiday-Photo-1.jpg");

    EXPECT_EQ(free_label("figures/My Plot.png", {"fig:my-plot"}), "fig:my-plot-2");
    EXPECT_EQ(free_label("a.b.png", {}), "fig:a-b");
}

TEST(Packages, SeeWhatThePreambleLoads) {
    // On the last line the two backslashes pair up, so the `%` after them starts a comment, while
    // `\%` is a literal percent sign. The result has LF line ends, even after the last line, which
    // had none.
    EXPECT_EQ(without_comments("a % b\r\nc \\% d %e\n\\\\%f"), "a \nc \\% d \n\\\\\n");
    const std::map<std::string, std::string, std::less<>> project{
        {"mystyle.sty", "\\RequirePackage{graphicx}"}, {"defs.tex", "\\usepackage{hyperref}"}};
    const auto read = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = project.find(name);
        return found == project.end() ? std::nullopt : std::optional(found->second);
    };
    // `tikz` and `beamer` count as loading graphicx, and `mystyle` does so through its `.sty`.
    // `defs.tex` loads only hyperref, and `read` has nothing for `other`.
    const std::pair<std::string_view, bool> graphicx[] = {
        {"\\documentclass{article}\\usepackage[final]{ tikz }", true},
        {"\\documentclass[a4]{beamer}", true},
        {"\\documentclass{article}\n% \\usepackage{graphicx}", false},
        {"\\usepackage{amsmath,\n mystyle}", true},
        {"\\usepackage{other}\\input{defs}", false},
    };
    for (const auto& [preamble, loaded] : graphicx)
        EXPECT_EQ(loads_package(Package::Graphicx, preamble, read), loaded) << preamble;
    EXPECT_TRUE(loads_package(Package::Hyperref, "\\input{defs}", read));
    EXPECT_TRUE(loads_package(Package::Hyperref, "\\documentclass{beamer}", read));
}

TEST(Packages, AddTheLineBeforeTheBody) {
    const auto none = [](std::string_view) { return std::optional<std::string>(); };
    const std::string text = "\\documentclass{article}\nx \\begin{document}\nbody\n\\end{document}\n";
    const auto need_graphicx = need(Package::Graphicx, text, {50, 52}, none);
    const auto* edit = std::get_if<editing::Edit>(&need_graphicx);
    ASSERT_TRUE(edit);
    // The new line goes in at 24, the start of the line that holds `\begin{document}`, and so
    // before the `x`. It is 22 bytes long, which moves the selection from 50 and 52 to 72 and 74.
    EXPECT_EQ(*edit, (editing::Edit{"\\usepackage{graphicx}\n", Range::at(24), {72, 74}}));
    EXPECT_TRUE(std::holds_alternative<NoDocument>(need(Package::Graphicx, "no body", {}, none)));
    EXPECT_TRUE(std::holds_alternative<PackageLoaded>(
        need(Package::Hyperref, "\\usepackage{hyperref}\\begin{document}", {}, none)));

    test::TemporaryFolder root;
    const auto path = root.path() / "main.tex";
    // A lone `\xe9` byte is not valid UTF-8; it must come through unchanged, and the added line
    // must take the file's CR LF.
    ASSERT_TRUE(os::write_file(path, "% caf\xe9\r\n\\begin{document}\r\n"));
    EXPECT_EQ(add_package(Package::Graphicx, path, none), true);
    // The second call finds the line that the first one wrote, so the file below holds it once.
    EXPECT_EQ(add_package(Package::Graphicx, path, none), false);
    EXPECT_EQ(os::read_file(path).value_or(""),
              "% caf\xe9\r\n\\usepackage{graphicx}\r\n\\begin{document}\r\n");
    EXPECT_FALSE(add_package(Package::Graphicx, root.path() / "missing.tex", none));
}

}  // namespace
}  // namespace quorbin::latex::figures
