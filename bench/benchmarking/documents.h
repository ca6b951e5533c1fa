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

/// A book of 1.8 MB in one file with the habits of one written by hand over years: a preamble of a few
/// hundred macro, operator, environment and theorem lines, some in \makeatletter; displays begun and ended by
/// shorthand macros, $$ displays, cases, matrices, gathers, multlines, splits and tags; paragraphs of 10 to
/// 40 lines ended by \par, \medskip, \noindent or nothing; footnotes with formulas and citations, index
/// entries, nested emphasis, \verb; labelled and nested lists and descriptions; parts, starred chapters and
/// sections, paragraphs, appendices; drafts commented out or hidden in \iffalse with environments begun and
/// never ended; pictures, tables and figures; and a bibliography of 300 items. The same in every run.
const std::string& rich_book();

/// `rich_book` with CR LF line ends.
const std::string& rich_book_crlf();

/// The start of `document` up to the first section heading at `size` bytes or later, ended there: the same
/// places as near the start of the whole, in a short document.
std::string opening_of(const std::string& document, size_t size);

/// The project files of a book with the text of `book`, keyed by their paths: its macros and theorem
/// declarations, a few hundred lines, are in macros.tex, which the preamble of main.tex inputs.
using Files = std::map<std::string, std::string>;
const Files& book_in_files();

/// The book of `tests/write-book --soft`, as authors who let the editor wrap keep one: a paragraph, or a
/// statement and its whole proof, on one line of 800 to 4,000 characters, in UTF-8, 1.8 MB in all, with its
/// macros in a file of their own. Written once, by that script.
const Files& soft_book_in_files();

/// The book as pdflatex makes it, with margins that take it past a thousand pages, and its SyncTeX file
/// beside it (with the source). Made once, in a temporary folder.
const Path& book_pdf();

}  // namespace quorbin::bench
