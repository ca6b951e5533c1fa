#pragma once

#include "os/path.h"

#include <map>
#include <string>

/// LaTeX sources that look like real ones and are the same in every run: prose with inline math, references
/// and citations, between sections, theorems, equations, lists, tables and figures. Each compiles on its own
/// with pdflatex.
namespace quorbin::bench {

/// An article of 50 KB.
const std::string& paper();

/// A book of 1.8 MB in one file, as mathematicians write them: statements, proofs, displays and prose one
/// after another, blank lines only here and there, and references and formulas in most lines.
const std::string& book();

/// The project files of a book with the text of `book`, keyed by their paths: its macros and theorem
/// declarations, a few hundred lines, are in macros.tex, which the preamble of main.tex inputs.
using Files = std::map<std::string, std::string>;
const Files& book_in_files();

/// The book as pdflatex makes it, with margins that take it past a thousand pages, and its SyncTeX file
/// beside it (with the source). Made once, in a temporary folder.
const Path& book_pdf();

}  // namespace quorbin::bench
