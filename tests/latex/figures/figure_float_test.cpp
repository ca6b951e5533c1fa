/*
 * Runs the parsing, rewriting and inserting of LaTeX figures on literal strings, with no fixture
 * and no state shared between tests. Parsing gives either an error message or a figure whose
 * ranges are offsets into the parsed text, so a figure is used only together with that same text.
 * Rewriting takes the figure, its text and the wanted fields, and gives the whole new text.
 * Inserting gives an edit instead, which a helper here applies. The helpers turn each outcome into
 * one string, so that tables of literals can be compared directly.
 */
#include "latex/figures/figure_float.h"
#include "support/strings.h"

#include <gtest/gtest.h>

namespace quorbin::latex::figures {
namespace {

// Success gives the word "read", which no message equals, so one table can hold the refused texts
// and one that must be accepted.
std::string refusal(std::string_view text) {
    auto read = parse(text);
    return read ? "read" : read.error().message();
}

TEST(FigureFloat, RefusesWhatTheDialogCannotEdit) {
    // The float must begin at the first byte: one space before `\begin` is enough for a refusal.
    // Zero images and two images share a message. In the case with `% \includegraphics{a}` the
    // count is zero, because the first command is commented out and `\\` before the second is a
    // line break followed by plain letters. `\caption*` counts as a caption too, so it makes a
    // second one beside `\caption`.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\begin{table}\\includegraphics{a}\\end{table}", "This is not a figure."},
        {" \\begin{figure}\\includegraphics{a}\\end{figure}", "This is not a figure."},
        {"\\begin{figure}\\includegraphics{a}", "This figure has no end."},
        {"\\begin{figure}\\caption\n{A}\\includegraphics{a}\\end{figure}",
         "The caption of this figure has no text. Edit it as LaTeX."},
        {"\\begin{figure}\\label [x]\\includegraphics{a}\\end{figure}",
         "The label of this figure has no key. Edit it as LaTeX."},
        {"\\begin{figure}\\includegraphics[w]\\end{figure}",
         "An \\includegraphics in this figure has no file. Edit it as LaTeX."},
        {"\\begin{figure}\\includegraphics{a}\\includegraphics{b}\\end{figure}",
         "This figure does not hold exactly one image. Edit it as LaTeX."},
        {"\\begin{figure}% \\includegraphics{a}\n\\\\includegraphics{b}\\end{figure}",
         "This figure does not hold exactly one image. Edit it as LaTeX."},
        {"\\begin{figure}\\begin{subfigure}\\includegraphics{a}\\end{subfigure}\\end{figure}",
         "This figure holds more than one image or a nested layout. Edit it as LaTeX."},
        {"\\begin{figure}\\includegraphics{a}\\begin{ tikzpicture }\\end{figure}",
         "This figure holds more than one image or a nested layout. Edit it as LaTeX."},
        {"\\begin{figure}\\includegraphics{a}\\subfloat{b}\\end{figure}",
         "This figure holds more than one image or a nested layout. Edit it as LaTeX."},
        {"\\begin{figure}\\includegraphics{a}\\caption{A}\\caption*{B}\\end{figure}",
         "This figure has more than one caption or label. Edit it as LaTeX."},
        {"\\begin{figure}\\includegraphics{a}\\caption{A \\label{x}}\\end{figure}",
         "This figure's label is inside its caption. Edit it as LaTeX."},
        {"\\begin{figure*}[t]\\includegraphics{a}\\caption{A}\\label{x}\\end{figure*}", "read"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(refusal(text), expected) << text;
}

TEST(FigureFloat, ReadsFileCaptionLabelAndWidth) {
    const std::string_view text =
        "\\begin{figure}[h]\n  \\includegraphics*[angle=9, width=.5\\linewidth]{ plots/a.pdf }\n"
        "  \\caption[Short]{ Long {text} }\n  \\label{ fig:a }\n\\end{figure}";
    const auto figure = parse(text);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->file, "plots/a.pdf");
    // The caption keeps its outer spaces, while the file and the label key are trimmed.
    EXPECT_EQ(figure->caption_text, " Long {text} ");
    EXPECT_EQ(figure->label_key, "fig:a");
    EXPECT_EQ(figure->width, 0.5f);
    EXPECT_TRUE(figure->options.given);
    // The range of the options leaves out the brackets, whereas the span of the image covers the
    // whole command with its star, options and file.
    EXPECT_EQ(slice(text, figure->options.range), "angle=9, width=.5\\linewidth");
    EXPECT_EQ(slice(text, figure->image.span),
              "\\includegraphics*[angle=9, width=.5\\linewidth]{ plots/a.pdf }");

    const auto bare = parse("\\begin{figure}\\includegraphics {a}\\end{figure}");
    ASSERT_TRUE(bare);
    // Without options the range is empty and marks the place right after the command name:
    // `\begin{figure}` takes 14 bytes and `\includegraphics` 16, which gives 30, before the space.
    EXPECT_EQ(bare->options, (Options{false, Range::at(30)}));
    EXPECT_FALSE(bare->caption || bare->label || bare->width);
}

TEST(FigureFloat, ReadsWidthsOfTheLineOnly) {
    // A bare length counts as the factor 1, and an absolute length such as 3cm gives no fraction.
    // Of two widths, a zero one is passed over and the later 0.3 counts, but one with an
    // unreadable factor leaves no result even though a readable width follows.
    const std::pair<std::string_view, std::optional<float>> cases[] = {
        {"width=.5\\linewidth", 0.5f},
        {"width = 0.5  \\textwidth", 0.5f},
        {"angle=90,width=\\columnwidth", 1.0f},
        {"scale=2, width=0.25\\hsize", 0.25f},
        {"width=3cm", std::nullopt},
        {"width=0\\linewidth", std::nullopt},
        {"width=0\\linewidth,width=0.3\\linewidth", 0.3f},
        {"width=x\\linewidth,width=0.3\\linewidth", std::nullopt},
        {"width", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [options, expected] : cases)
        EXPECT_EQ(width_fraction(options), expected) << options;

    // Factors are written with at most three decimals and without trailing zeros, so 1/3 becomes
    // 0.333 and 0.0001 rounds to 0. A factor of 1.5 gives no text.
    EXPECT_EQ(factor(0.5f), "0.5");
    EXPECT_EQ(factor(0.25f), "0.25");
    EXPECT_EQ(factor(1.0f / 3), "0.333");
    EXPECT_EQ(factor(0.0001f), "0");
    EXPECT_EQ(factor(1.5f), "");
}

// If the text is refused, the message stands in for the result, so a failed comparison shows the
// reason.
std::string rewritten(std::string_view text, Fields fields) {
    auto figure = parse(text);
    return figure ? figure->rewrite(text, fields) : figure.error().message();
}

TEST(FigureFloat, RewritesOnlyWhatChanged) {
    const std::string_view full = "\\begin{figure}\n  \\includegraphics[width=0.5\\linewidth]{a.png}\n"
                                  "  \\caption{Old}\n  \\label{fig:a} % keep\n\\end{figure}";
    struct Case {
        std::string_view text;
        // In the order file, caption, label key, width. A missing width removes the option, and
        // the brackets too if nothing else is in them. An empty caption goes away only when the
        // key is empty as well: with a key, `\caption{}` is written, since `\label` refers to the
        // number that `\caption` sets.
        Fields fields;
        std::string_view expected;
    };
    // A removed command takes its line along only if nothing else stands there. With `
    // \label{fig:a} % keep` the line stays, as two spaces of indent, one more space and the
    // comment. A comment that moves with its label must also end its line, or it would swallow an
    // `\end{figure}` behind it.
    const Case cases[] = {
        {full,
         {"a.png", "New", "fig:a", 0.5f},
         "\\begin{figure}\n  \\includegraphics[width=0.5\\linewidth]{a.png}\n"
         "  \\caption{New}\n  \\label{fig:a} % keep\n\\end{figure}"},
        {full,
         {"b.pdf", "Old", "fig:a", std::nullopt},
         "\\begin{figure}\n  \\includegraphics{b.pdf}\n"
         "  \\caption{Old}\n  \\label{fig:a} % keep\n\\end{figure}"},
        {full,
         {"a.png", "Old", "", 1.0f},
         "\\begin{figure}\n  \\includegraphics[width=\\linewidth]{a.png}\n"
         "  \\caption{Old}\n   % keep\n\\end{figure}"},
        {"\\begin{figure}\n\\includegraphics{a}\n  \\caption{C}\n  \\label{x}\n\\end{figure}",
         {"a", "", "", {}},
         "\\begin{figure}\n\\includegraphics{a}\n\\end{figure}"},
        // A width among other options: the others stay as written.
        {"\\begin{figure}\\includegraphics[width=.5\\linewidth, angle=90]{a}\\end{figure}",
         {"a", "", "", std::nullopt},
         "\\begin{figure}\\includegraphics[ angle=90]{a}\\end{figure}"},
        {"\\begin{figure}\\includegraphics[angle=90,]{a}\\end{figure}",
         {"a", "", "", 0.75f},
         "\\begin{figure}\\includegraphics[width=0.75\\linewidth,angle=90]{a}\\end{figure}"},
        // A label that shares the caption's line loses only its command.
        {"\\begin{figure}\n\\includegraphics{a}\n\\caption{C} \\label{x}\n\\end{figure}",
         {"a", "C", "", {}},
         "\\begin{figure}\n\\includegraphics{a}\n\\caption{C} \n\\end{figure}"},
        // New lines follow the image, indented like it and with its line break.
        {"\\begin{figure}\r\n\t\\includegraphics{a}\r\n\\end{figure}",
         {"a", "", "fig:a", {}},
         "\\begin{figure}\r\n\t\\includegraphics{a}\r\n\t\\caption{}\r\n\t\\label{fig:a}\r\n\\end{figure}"},
        // Before an `\end` on the anchor's line, not after it.
        {"\\begin{figure}\\includegraphics{a}\\end{figure}",
         {"a", "C", "x", {}},
         "\\begin{figure}\\includegraphics{a}\n\\caption{C}\n\\label{x}\n\\end{figure}"},
        {"\\begin{figure}\n\\label{x} % here\n\\includegraphics{a}\\caption{C}\\end{figure}",
         {"a", "C", "y", {}},
         "\\begin{figure}\n\\includegraphics{a}\\caption{C}\n\\label{y} % here\n\\end{figure}"},
        // A label above the caption moves below it, with its comment.
        {"\\begin{figure}\n  \\label{x} % here\n  \\includegraphics{a}\n  \\caption{C}\n\\end{figure}",
         {"a", "D", "y", {}},
         "\\begin{figure}\n  \\includegraphics{a}\n  \\caption{D}\n  \\label{y} % here\n\\end{figure}"},
    };
    for (const auto& [text, fields, expected] : cases)
        EXPECT_EQ(rewritten(text, fields), expected) << text;
}

// Gives the text after the edit with a bar where the new selection ends. The text is taken by
// value, so the caller's string stays as it was.
std::string inserted(std::string text, Range selection, const Fields& fields, bool wide = false) {
    const auto edit = insert(text, selection, fields, {wide});
    text.replace(edit.range.start, edit.range.size(), edit.text);
    // The selection counts in the edited text, so the bar can go in only after the replacement.
    return text.insert(edit.selection.end, "|");
}

TEST(FigureFloat, InsertsANewFloat) {
    EXPECT_EQ(inserted("a\n\nb", Range::at(2), {"figures/plot.png", "Results", "fig:plot", 0.5f}),
              "a\n\n\\begin{figure}[h]\n  \\centering\n  "
              "\\includegraphics[width=0.5\\linewidth]{figures/plot.png}\n"
              "  \\caption{Results}\n  \\label{fig:plot}\n\\end{figure}\n|\nb");
    // An empty caption with a key is still written, and the cursor lands between its braces. With
    // neither, as in the next case, there is no caption and the cursor lands on the line after the
    // float. The wide form has no `[h]`, because LaTeX does not set floats across two columns at
    // the place where they are written.
    EXPECT_EQ(
        inserted("", {}, {"a.png", "", "fig:a", {}}, true),
        "\\begin{figure*}\n  \\centering\n  \\includegraphics{a.png}\n  \\caption{|}\n  \\label{fig:a}\n"
        "\\end{figure*}");
    // A selection is replaced by the float.
    EXPECT_EQ(inserted("x\nold\ny\n", {2, 5}, {"a.png", "", "", {}}),
              "x\n\\begin{figure}[h]\n  \\centering\n  \\includegraphics{a.png}\n\\end{figure}\n|y\n");
}

}  // namespace
}  // namespace quorbin::latex::figures
