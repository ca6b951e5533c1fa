/*
 * Generates a LaTeX book and records where each label and reference lies in it. `write_book`
 * scales the section counts, lets one `Writer` fill a `Source` for each chapter, and writes the
 * chapters, the macros and last the main file. Places are noted while the text is made, from the
 * line count that `Source` keeps, so a key must be recorded just before its line is added. All
 * text follows from fixed tables and seeded numbers, and changing a table's order or a seed
 * changes the book.
 */
#include "testing/book.h"

#include "support/verify.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string_view>

namespace quorbin::test {

namespace fs = std::filesystem;

namespace {

// `name` goes into keys and file names, `title` into the heading, and `sections` is the count at
// size 1.
struct ChapterPlan {
    std::string_view name;
    std::string_view title;
    int sections;
};

// Of very different lengths, as a thesis's are: the long ones run to thousands of lines.
constexpr std::array plans{
    ChapterPlan{"introduction", "Introduction", 4},
    ChapterPlan{"preliminaries", "Preliminaries", 22},
    ChapterPlan{"foundations", "Foundations", 10},
    ChapterPlan{"operators", "Operators on Banach Spaces", 16},
    ChapterPlan{"spectra", "Spectral Theory", 6},
    ChapterPlan{"estimates", "A Priori Estimates", 14},
    ChapterPlan{"dynamics", "Dynamics", 8},
    ChapterPlan{"applications", "Applications", 12},
    ChapterPlan{"examples", "Worked Examples", 10},
    ChapterPlan{"appendix", "Auxiliary Results", 4},
};

// Headings pick from this list by position as well as at random: definitions use entries 0 to 8,
// theorems 20 to 30, and section titles the sum of chapter index and section number, at most 23 at
// size 1. A shorter list makes `at` throw.
constexpr std::array words{
    "the",        "operator", "space",     "is",       "bounded",    "and",        "we",          "show",
    "that",       "every",    "sequence",  "has",      "a",          "convergent", "subsequence", "in",
    "norm",       "which",    "follows",   "from",     "estimate",   "of",         "previous",    "section",
    "since",      "kernel",   "compact",   "by",       "assumption", "hence",      "solution",    "exists",
    "unique",     "for",      "all",       "positive", "times",      "moreover",   "constant",    "depends",
    "only",       "on",       "dimension", "this",     "argument",   "standard",   "one",         "checks",
    "directly",   "with",     "respect",   "to",       "measure",    "weak",       "limit",       "preserves",
    "continuity", "boundary", "condition", "holds",    "uniformly",  "integral",   "equation",
};

// Each is put into a paragraph as one word, so no line break falls inside the math. Commands such
// as `\norm` and `\Lp` that LaTeX does not have must be defined in `macros`.
constexpr std::array formulas{
    "$\\norm{u}_{\\R^n}$",       "$\\abs{\\lambda} < \\Cst$",
    "$T \\in \\Bounded{X}$",     "$\\inner{x}{y} = 0$",
    "$\\tr A \\geq 0$",          "$f \\in \\Lp{2}$",
    "$\\sigma(T) \\subset \\C$", "$\\norm{T^k} \\le M \\rho^k$",
    "$\\dim \\ker T < \\infty$",
};

/// Always the same for one seed, so that every run writes the same book.
class Words {
public:
    // Takes one step of the generator at once, so that neighbouring seeds do not begin with
    // neighbouring states. The arithmetic is unsigned and wraps around, as the generator needs.
    explicit Words(std::uint64_t seed) : state_(seed * 6364136223846793005U + 1442695040888963407U) {}

    std::size_t next(std::size_t bound) {
        state_ = state_ * 6364136223846793005U + 1442695040888963407U;
        // Only the upper 31 bits are used, since the low bits of such a generator repeat after
        // short periods. `bound` must not be 0.
        return static_cast<std::size_t>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_;
};

/// A file being written, which knows the line it is on.
class Source {
public:
    explicit Source(fs::path file) : file_(std::move(file)) {}

    // The number of the line that the next `add` writes, which is one more than the lines written
    // so far.
    int next_line() const { return line_; }
    BookPlace place() const { return {file_, line_}; }

    // `line` must hold no newline itself, or the count falls behind the text and later places are
    // wrong.
    void add(std::string_view line) {
        text_ += line;
        text_ += '\n';
        ++line_;
    }

    const std::string& text() const { return text_; }
    const fs::path& file() const { return file_; }

private:
    fs::path file_;
    std::string text_;
    int line_ = 1;
};

// For instance "thm:spectra-3". Chapter keys have no section and are put together in
// `Writer::chapter`.
std::string key(std::string_view kind, std::string_view chapter, int section) {
    return fmt::format("{}:{}-{}", kind, chapter, section);
}

class Writer {
public:
    // `sections` holds the scaled counts in the order of `plans`, as both are read with the same
    // index. The writer keeps a reference to `book`, which must outlive it.
    Writer(Book& book, std::vector<int> sections) : book_(book), sections_(std::move(sections)) {}

    void chapter(std::size_t index, Source& source) {
        const ChapterPlan& plan = plans.at(index);
        const auto chapter_key = fmt::format("chap:{}", plan.name);
        source.add(fmt::format("% The chapter on {}.", plan.title));
        label(chapter_key, source);
        source.add(fmt::format("\\chapter{{{}}}\\label{{{}}}", plan.title, chapter_key));
        source.add("");
        for (int section = 1; section <= sections_.at(index); ++section)
            this->section(index, section, source);
    }

private:
    // Writes one section: a paragraph with references to other chapters, a definition, an
    // equation, a theorem with its proof and a lemma, with plain paragraphs between. Every key is
    // made from the chapter's name and the section number, so other sections can name it without
    // looking it up.
    void section(std::size_t index, int section, Source& source) {
        const std::string_view name = plans.at(index).name;
        const auto section_key = key("sec", name, section);
        label(section_key, source);
        source.add(fmt::format("\\section{{The {} of part {}}}\\label{{{}}}", words.at(index + section),
                               section, section_key));
        source.add("");

        // Into the chapter after this one and the one before, as a book's arguments reach back and ahead.
        const std::size_t after = (index + 1) % plans.size();
        const std::size_t before = (index + plans.size() - 1) % plans.size();
        // Folds the section number into the other chapter's range, so that the key exists there.
        // At size 1, section 12 of "preliminaries" looks ahead to "foundations", which has 10: 11
        // % 10 + 1 gives section 2.
        const int ahead = (section - 1) % sections_.at(after) + 1;
        const int back = (section - 1) % sections_.at(before) + 1;
        paragraph(index, section, 0, source,
                  {key("thm", plans.at(after).name, ahead), key("sec", plans.at(before).name, back),
                   key("eq", plans.at(before).name, back)});

        const auto definition_key = key("def", name, section);
        label(definition_key, source);
        source.add(fmt::format("\\begin{{defn}}\\label{{{}}}", definition_key));
        source.add(
            fmt::format("An operator $T$ is called \\emph{{{}-admissible}} when", words.at(section % 9)));
        source.add("\\[");
        source.add(fmt::format(
            "  \\norm{{T x}} \\le \\Cst_{{{}}} \\norm{{x}} \\quad \\text{{for all }} x \\in X.", section));
        source.add("\\]");
        source.add("\\end{defn}");
        source.add("");

        // The number of a paragraph is part of its seed, so 0, 1 to 3 and 4 to 7 must stay
        // distinct for the texts of a section to differ.
        for (int paragraph = 1; paragraph <= 3; ++paragraph)
            this->paragraph(index, section, paragraph, source, {});

        const auto equation_key = key("eq", name, section);
        source.add("We shall use the identity");
        source.add("\\begin{equation}");
        // Recorded after `\begin{equation}` is added, because this label has a line of its own.
        label(equation_key, source);
        source.add(fmt::format("  \\label{{{}}}", equation_key));
        // Doubled braces come out single, and the exponent runs from 1 to 4: section 6 gets 6 % 4
        // + 1 = 3.
        source.add(fmt::format("  \\int_{{\\R}} \\abs{{f_{{{}}}(t)}}^2 \\, dt = \\sum_{{k=1}}^{{\\infty}} "
                               "\\frac{{\\abs{{\\inner{{f}}{{e_k}}}}^2}}{{k^{{{}}}}}",
                               section, section % 4 + 1));
        source.add("\\end{equation}");
        reference(equation_key, source);
        source.add(fmt::format("throughout, and \\eqref{{{}}} in particular.", equation_key));
        source.add("");

        const auto theorem_key = key("thm", name, section);
        label(theorem_key, source);
        source.add(
            fmt::format("\\begin{{thm}}[{} bound]\\label{{{}}}", words.at(section % 11 + 20), theorem_key));
        // This line does not go through `fmt::format`, so its braces are written once.
        source.add("Let $T \\in \\Bounded{X}$ be admissible. Then for every $\\varepsilon > 0$");
        source.add("\\begin{align*}");
        source.add("  \\norm{T^n x} &\\le (\\rho + \\varepsilon)^n \\norm{x}, \\\\");
        source.add("  \\tr \\abs{T} &\\le \\sum_{k} s_k(T).");
        source.add("\\end{align*}");
        source.add("\\end{thm}");
        source.add("\\begin{proof}");
        reference(definition_key, source);
        source.add(fmt::format("By Definition~\\ref{{{}}} the bound holds for $n = 1$, and", definition_key));
        source.add("induction on $n$ gives the rest.");
        source.add("\\end{proof}");
        source.add("");

        const auto lemma_key = key("lem", name, section);
        label(lemma_key, source);
        source.add(fmt::format("\\begin{{lem}}\\label{{{}}}", lemma_key));
        source.add("The set of admissible operators is closed in $\\Bounded{X}$.");
        source.add("\\end{lem}");
        source.add("");

        for (int paragraph = 4; paragraph <= 7; ++paragraph)
            this->paragraph(index, section, paragraph, source, {});
    }

    /// About ten source lines of prose with inline math; the first of a section refers to `keys`.
    void paragraph(std::size_t index, int section, int number, Source& source,
                   const std::vector<std::string>& keys) {
        // Gives each paragraph a seed of its own while sections stay below 100 and numbers below
        // 10: index 1, section 22, paragraph 7 gives 1227.
        Words random((index * 100 + static_cast<std::size_t>(section)) * 10 +
                     static_cast<std::size_t>(number));
        std::string line;
        // Collects words in `line` and hands it to `source` when the next word would take it past
        // 72 characters. The joining space is not counted, so a line can reach 73. A longer word
        // gets a line to itself, never an empty one before it.
        const auto put = [&](std::string_view word) {
            if (!line.empty() && line.size() + word.size() > 72) {
                source.add(line);
                line.clear();
            }
            if (!line.empty())
                line += ' ';
            line += word;
        };
        put(fmt::format("In paragraph {}.{}.{}", index + 1, section, number));
        for (std::size_t word = 0; word < 110; ++word) {
            // Formulas come at 16, 33 and so on, six in a paragraph.
            if (word % 17 == 16)
                put(formulas.at(random.next(formulas.size())));
            else
                put(words.at(random.next(words.size())));
            // Appended without `put`, so that the mark sticks to its word. `line` is not empty
            // here, since `put` has just added to it.
            if (word % 13 == 12)
                line += random.next(2) == 0 ? "," : ".";
        }
        // The forms go with the order in which `section` passes its keys: theorem, section,
        // equation. They are format strings chosen at run time, hence `fmt::runtime`.
        const std::array<std::string_view, 3> forms{"Theorem~\\ref{{{}}}", "\\S\\ref{{{}}}", "\\eqref{{{}}}"};
        for (std::size_t which = 0; which < keys.size(); ++which) {
            put(which == 0 ? "as" : "and");
            // The reference is on the line that the next `add` writes, unless it starts a new one.
            auto reference = fmt::format(fmt::runtime(forms.at(which % forms.size())), keys[which]);
            // The same test as in `put`, made early: the full line has to be written before the
            // place is recorded, or the reference would be noted one line too high. After it `put`
            // does not break the line again, as long as both limits agree.
            if (!line.empty() && line.size() + reference.size() > 72) {
                source.add(line);
                line.clear();
            }
            this->reference(keys[which], source);
            put(reference);
        }
        put("shows.");
        // What is left over is at least "shows.", so this adds no empty line that would split the
        // paragraph.
        source.add(line);
        source.add("");
    }

    void label(const std::string& key, const Source& source) {
        // The `\label` is on the line that the next `add` writes.
        book_.labels.push_back({key, source.place()});
    }

    // Like `label`, this must come before the line is added. The calls follow the text, which
    // gives `Book::references` its order.
    void reference(const std::string& key, const Source& source) {
        book_.references.push_back({key, source.place()});
    }

    Book& book_;
    std::vector<int> sections_;
};

// Must contain `package_notation` word for word and in one piece, as `write_book` cuts it out by
// searching for it.
constexpr std::string_view macros = R"(% Notation and theorem declarations shared by all chapters.
\newcommand{\R}{\mathbb{R}}
\newcommand{\C}{\mathbb{C}}
\newcommand{\Cst}{C}
\newcommand{\norm}[1]{\left\lVert #1 \right\rVert}
\newcommand{\abs}[1]{\left\lvert #1 \right\rvert}
\newcommand{\inner}[2]{\langle #1, #2 \rangle}
\newcommand{\Bounded}[1]{\mathcal{B}(#1)}
\newcommand{\Lp}[1]{L^{#1}}
\DeclareMathOperator{\tr}{tr}
)";

/// The end of `macros`, which is also all of `macros` that `notation.sty` does not hold when there is one.
constexpr std::string_view theorems = R"(
\theoremstyle{plain}
\newtheorem{thm}{Theorem}[chapter]
\newtheorem{lem}[thm]{Lemma}
\theoremstyle{definition}
\newtheorem{defn}[thm]{Definition}
)";

/// The notation of `macros` that a book with a package of its own keeps there.
constexpr std::string_view package_notation =
    "\\newcommand{\\Lp}[1]{L^{#1}}\n\\DeclareMathOperator{\\tr}{tr}\n";

// Puts a CR before each LF and leaves the number of lines as it was. The text must have bare LFs,
// or a CR would be doubled. The reserve guesses at lines of 40 characters and is no limit.
std::string with_crlf(std::string_view text) {
    std::string crlf;
    crlf.reserve(text.size() + text.size() / 40);
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

void write_file(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps line ends as they are given, and the flush brings out a write error before
    // the stream's state is checked.
    VERIFY(std::ofstream(file, std::ios::binary) << bytes << std::flush);
}

}  // namespace

// Searches from the front and returns a reference into `labels`, which holds only until that
// vector changes.
const BookKey& Book::label(const std::string& key) const {
    const auto found = std::ranges::find(labels, key, &BookKey::key);
    VERIFY(found != labels.end());
    return *found;
}

const BookChapter& Book::chapter(const std::string& name) const {
    const auto found = std::ranges::find(chapters, name, &BookChapter::name);
    VERIFY(found != chapters.end());
    return *found;
}

Book write_book(const fs::path& folder, BookShape shape) {
    Book book;
    book.main = folder / "main.tex";
    std::vector<int> sections;
    // At least one section is kept however small the size, because `section` takes remainders by
    // these counts and refers to sections of the neighbouring chapters. At 0.1, 4 sections round
    // to 0 and become 1, and 22 become 2.
    for (const ChapterPlan& plan : plans)
        sections.push_back(std::max(1, static_cast<int>(std::lround(plan.sections * shape.size))));

    Writer writer(book, sections);
    // The packages come before `\input{macros}`, which uses `\DeclareMathOperator` from amsmath
    // and `\theoremstyle` from amsthm.
    std::string main = "\\documentclass[11pt]{book}\n"
                       "\\usepackage[T1]{fontenc}\n"
                       "\\usepackage{lmodern}\n"
                       "\\usepackage{amsmath}\n"
                       "\\usepackage{amssymb}\n"
                       "\\usepackage{amsthm}\n"
                       "\\usepackage[colorlinks, linkcolor=red, urlcolor=blue]{hyperref}\n"
                       "\\input{macros}\n";
    if (shape.local_package)
        main += "\\usepackage{notation}\n";
    main += "\n"
            "\\title{Bounded Operators and Their Spectra}\n"
            "\\author{A. Candidate}\n"
            "\n"
            "\\begin{document}\n"
            "\\frontmatter\n"
            "\\maketitle\n"
            "\\tableofcontents\n"
            "\\mainmatter\n";
    for (std::size_t index = 0; index < plans.size(); ++index) {
        // Only the last chapter is read with `\input`, and `\appendix` goes in front of it, so it
        // appears once.
        const bool included = index + 1 < plans.size();
        // The path stays relative to the folder, as the recorded places are, and is joined to it
        // only for writing.
        BookChapter chapter{std::string(plans.at(index).name),
                            fs::path("chapters") / fmt::format("{}.tex", plans.at(index).name), included};
        Source source(chapter.file);
        writer.chapter(index, source);
        // Added behind all sections, so no recorded place moves, but before the lines are counted.
        if (index == 0) {
            source.add("The notes of this work are kept at");
            source.add("\\url{https://example.org/operators}.");
            source.add("");
        }
        chapter.lines = source.next_line() - 1;
        // The conversion comes after the places were recorded and does not shift them.
        write_file(folder / chapter.file,
                   chapter.name == shape.crlf_chapter ? with_crlf(source.text()) : source.text());
        main += fmt::format("{}{}{{chapters/{}}}\n", included ? "" : "\\appendix\n",
                            included ? "\\include" : "\\input", chapter.name);
        // Moves `chapter` away, so it must stay the last use of it in the loop.
        book.chapters.push_back(std::move(chapter));
    }
    main += "\\end{document}\n";
    std::string notation(macros);
    if (shape.local_package) {
        // Taken out here because the package defines the same commands, and `\newcommand` refuses
        // a second definition. If the text were not found, `erase` would throw.
        notation.erase(notation.find(package_notation), package_notation.size());
        write_file(folder / "notation.sty", "\\ProvidesPackage{notation}\n" + std::string(package_notation));
    }
    write_file(folder / "macros.tex", notation + std::string(theorems));
    write_file(book.main, main);
    return book;
}

}  // namespace quorbin::test
