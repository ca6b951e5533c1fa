#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A book of the shape that theses and monographs have, written into a folder for the tests that need one: a
// main file with hyperref that takes its macros and theorem declarations from `macros.tex` in the preamble,
// and chapters of their own in `chapters/`, some of thousands of lines, with paragraphs over many source
// lines, theorems, lemmas and definitions with labels, numbered and unnumbered display math, and references
// from each chapter into the others. pdflatex with SyncTeX makes over 300 pages of it in a few seconds a run.

namespace quorbin::test {

/// A place in the book's source: a file relative to the book's folder, and a line counted from 1.
struct BookPlace {
    std::filesystem::path file;
    int line = 0;

    bool operator==(const BookPlace&) const = default;
};

/// A `\label`, or a `\ref`, `\eqref` or `\S\ref` that names one.
struct BookKey {
    std::string key;
    BookPlace place;
};

struct BookChapter {
    /// Such as "preliminaries".
    std::string name;
    /// Such as "chapters/preliminaries.tex".
    std::filesystem::path file;
    /// Whether `main.tex` reads it with `\include`, rather than `\input`.
    bool included = true;
    int lines = 0;
};

struct Book {
    /// The folder's `main.tex`, absolute.
    std::filesystem::path main;
    /// Their order in the book.
    std::vector<BookChapter> chapters;
    /// Every label of the book: of chapters ("chap:"), sections ("sec:"), theorems ("thm:"), lemmas ("lem:"),
    /// definitions ("def:") and equations ("eq:").
    std::vector<BookKey> labels;
    /// Every reference of the book, in the order of the text.
    std::vector<BookKey> references;

    /// Where `key` is declared; ends the test if nowhere.
    const BookKey& label(const std::string& key) const;
    const BookChapter& chapter(const std::string& name) const;
};

struct BookShape {
    /// Scales the number of sections in every chapter: 1 makes 300 pages and more, a small fraction makes a
    /// book of a few pages for tests that need only its files.
    double size = 1;
    /// Whether some of the notation is a package of the book's own, `notation.sty`, that the preamble loads
    /// with `\usepackage` after `macros.tex`.
    bool local_package = false;
    /// The chapter, by name, whose lines end in CRLF, as a file that one co-author's editor wrote; none if
    /// empty.
    std::string crlf_chapter;
};

/// Writes the book into `folder`, which may be empty or missing, and tells what it wrote.
Book write_book(const std::filesystem::path& folder, BookShape shape = {});

}  // namespace quorbin::test
