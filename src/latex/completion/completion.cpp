/*
 * Works out what the end of a line of LaTeX asks to have completed, and builds the lists that
 * answer it. `classify` looks back to the last backslash and returns the kind wanted, the offset
 * where the key starts and the key itself. The offer functions take such a key, put the names they
 * know through `matching` and also report whether the key is already a whole name. Labels are then
 * ordered by number, and citations gain entries from the bibliography search. Nothing here keeps
 * state between calls: the name tables are constants, and the rest comes in through the arguments.
 */
#include "latex/completion/completion.h"

#include "latex/bibtex/cite_index.h"
#include "latex/index/index.h"
#include "latex/labels/labels.h"
#include "latex/labels/numbers.h"
#include "latex/scanner/commands.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quorbin::latex::completion {
namespace {

// Names stand without their backslash, as `classify` starts the key just after it. They are
// grouped by use and not sorted, so a binary search over them would fail. The size is spelled out:
// a name too many does not compile, while a size raised without a new name leaves an empty entry
// at the end.
constexpr std::array<std::string_view, 104> command_names{"section",
                                                          "subsection",
                                                          "subsubsection",
                                                          "paragraph",
                                                          "chapter",
                                                          "part",
                                                          "label",
                                                          "ref",
                                                          "eqref",
                                                          "pageref",
                                                          "autoref",
                                                          "cref",
                                                          "Cref",
                                                          "cite",
                                                          "citep",
                                                          "citet",
                                                          "parencite",
                                                          "textcite",
                                                          "footnote",
                                                          "textbf",
                                                          "textit",
                                                          "emph",
                                                          "underline",
                                                          "texttt",
                                                          "textsc",
                                                          "textrm",
                                                          "textsf",
                                                          "mathbf",
                                                          "mathrm",
                                                          "mathit",
                                                          "mathcal",
                                                          "mathbb",
                                                          "frac",
                                                          "sqrt",
                                                          "sum",
                                                          "prod",
                                                          "int",
                                                          "lim",
                                                          "infty",
                                                          "alpha",
                                                          "beta",
                                                          "gamma",
                                                          "delta",
                                                          "epsilon",
                                                          "lambda",
                                                          "mu",
                                                          "pi",
                                                          "sigma",
                                                          "theta",
                                                          "omega",
                                                          "partial",
                                                          "nabla",
                                                          "cdot",
                                                          "times",
                                                          "leq",
                                                          "geq",
                                                          "neq",
                                                          "approx",
                                                          "left",
                                                          "right",
                                                          "begin",
                                                          "end",
                                                          "item",
                                                          "includegraphics",
                                                          "input",
                                                          "include",
                                                          "caption",
                                                          "centering",
                                                          "usepackage",
                                                          "documentclass",
                                                          "title",
                                                          "author",
                                                          "date",
                                                          "maketitle",
                                                          "tableofcontents",
                                                          "newcommand",
                                                          "renewcommand",
                                                          "hline",
                                                          "vspace",
                                                          "hspace",
                                                          "newline",
                                                          "newpage",
                                                          "clearpage",
                                                          "noindent",
                                                          "url",
                                                          "href",
                                                          "bibliography",
                                                          "bibliographystyle",
                                                          "printbibliography",
                                                          "addbibresource",
                                                          "today",
                                                          "LaTeX",
                                                          "TeX",
                                                          "ldots",
                                                          "quad",
                                                          "qquad",
                                                          "text",
                                                          "small",
                                                          "large",
                                                          "Large",
                                                          "footnotesize",
                                                          "tiny",
                                                          "huge",
                                                          "appendix"};

// Starred forms are entries of their own, since the argument of `\begin` keeps its star in the
// key.
constexpr std::array<std::string_view, 33> environment_names{
    "document",   "equation",    "equation*",  "align",    "align*",    "gather",      "multline",
    "figure",     "table",       "tabular",    "itemize",  "enumerate", "description", "center",
    "abstract",   "quote",       "verbatim",   "minipage", "theorem",   "lemma",       "proof",
    "definition", "cases",       "matrix",     "pmatrix",  "bmatrix",   "array",       "thebibliography",
    "frame",      "tikzpicture", "lstlisting", "minted",   "subfigure"};

/// A citation answer lists at most this many bibliography entries.
constexpr std::size_t cite_limit = 100;
/// Titles longer than this are cut in a detail.
constexpr std::size_t title_chars = 40;

// The star counts as part of a name, so `\section*` is read in one piece. The cast keeps bytes of
// 0x80 and above, which a signed `char` holds as negative numbers, from reaching `is_alpha` as
// such.
bool is_name_char(char c) {
    return ascii::is_alpha(static_cast<unsigned char>(c)) || c == '*';
}

// Expects the name without backslash or star; `classify` strips both. A command whose argument has
// nothing to complete, such as `\textbf`, gives none, and that ends the classification.
std::optional<Want> kind_of(std::string_view name) {
    if (name == "begin" || name == "end")
        return Want::Environment;
    if (is_ref(name))
        return Want::Label;
    if (is_cite(name))
        return Want::Citation;
    if (name == "input" || name == "include" || name == "subfile")
        return Want::File;
    if (name == "includegraphics")
        return Want::Image;
    return std::nullopt;
}

// Text without a space comes back whole, so an author given by a single name keeps it.
std::string_view last_word(std::string_view text) {
    const auto space = text.rfind(' ');
    return space == std::string_view::npos ? text : text.substr(space + 1);
}

/// "Knuth, Lamport et al." for "Donald E. Knuth, Leslie Lamport et al.".
std::string last_names(std::string_view authors) {
    std::string names;
    for (const std::string_view piece : split(authors, ", ")) {
        if (!names.empty())
            names += ", ";
        // The suffix has to come off before the last word is taken, or `Leslie Lamport et al.`
        // would yield `al.` instead of `Lamport et al.`.
        if (const auto before = strip_suffix(piece, " et al.")) {
            names += last_word(*before);
            names += " et al.";
        } else {
            names += last_word(piece);
        }
    }
    return names;
}

// Counts characters and not bytes, so the cut never falls inside a multi-byte letter. A title of
// exactly 40 characters stays whole; one of 41 keeps its first 40, loses any space left at that
// end and gains the ellipsis.
std::string shortened(std::string_view title) {
    if (utf8::char_count(title) <= title_chars)
        return std::string(title);
    return fmt::format("{}…", trim_end(utf8::first_chars(title, title_chars)));
}

}  // namespace

// The span points at a table that lives as long as the program, so callers may hold on to it.
std::span<const std::string_view> commands() {
    return command_names;
}

std::span<const std::string_view> environments() {
    return environment_names;
}

// The end of `line` is taken as the place of typing, so the caller has to cut the line there. Only
// the last backslash matters: in `\textbf{see \ref{a` the outer command is never looked at. None
// means that there is nothing to complete.
std::optional<Wanted> classify(std::string_view line) {
    const auto backslash = line.rfind('\\');
    if (backslash == std::string_view::npos)
        return std::nullopt;
    // The second backslash of `\\` ends that command, a line break, and starts no name: letters after it are
    // text, and Enter after it, as at the end of every row of a table or an align, must break the line.
    std::size_t escaping = 0;
    while (escaping < backslash && line[backslash - escaping - 1] == '\\')
        ++escaping;
    // An odd count means that the last backslash is the second of a pair. `\\ref` has one before
    // it and gives none; `\\\ref` has two, a finished line break, so `\ref` counts as a command.
    if (escaping % 2 == 1)
        return std::nullopt;
    const std::size_t name_start = backslash + 1;
    std::size_t name_end = name_start;
    while (name_end < line.size() && is_name_char(line[name_end]))
        ++name_end;
    // The name reaches the end of the line, so the command itself is still being typed. `\sec`
    // gives the key `sec` at offset 1, and a lone backslash gives an empty key. A star typed so
    // far stays in the key.
    if (name_end == line.size())
        return Wanted{Want::Command, name_start, line.substr(name_start)};

    // Starred commands take the same arguments as the plain ones, so `cite*` is looked up as
    // `cite`.
    const std::string_view name = trim_end(line.substr(name_start, name_end - name_start), "*");
    std::string_view rest = line.substr(name_end);
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        // The optional argument is still open: what is being typed are options, not a key.
        if (close == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(close + 1);
    }
    // Anything else after the name, such as the space in `\alpha x`, means that the command is
    // over and plain text follows.
    if (!rest.starts_with('{'))
        return std::nullopt;
    const std::string_view argument = rest.substr(1);
    // The argument is closed already, so the typing goes on behind it.
    if (argument.find('}') != std::string_view::npos)
        return std::nullopt;
    const auto kind = kind_of(name);
    if (!kind)
        return std::nullopt;
    // A command that takes a single label keeps commas as part of the key. For the other kinds the
    // key starts after the last comma, so that each name of a list is completed on its own.
    const bool one_name = *kind == Want::Label && !lists_labels(name);
    const auto comma = one_name ? std::string_view::npos : argument.rfind(',');
    const std::string_view key =
        trim_start(comma == std::string_view::npos ? argument : argument.substr(comma + 1));
    // The key is always the tail of the line, as only its front was cut, so its length gives its
    // offset. For `\cite{a, b`, 10 bytes long, the argument is `a, b`, the key `b` and the offset
    // 10 - 1 = 9.
    return Wanted{*kind, line.size() - key.size(), key};
}

// Every character of `typed` has to qualify, so one closing brace or line break in a longer
// insertion is enough to refuse it. Empty text, as after a deletion, is no trigger.
bool is_trigger(std::string_view typed) {
    if (typed.empty())
        return false;
    // Steps by whole characters, because letters outside ASCII count as well and their single
    // bytes could not be judged.
    for (std::size_t at = 0; at < typed.size(); at = utf8::next_boundary(typed, at)) {
        const char32_t c = utf8::decode(typed, at).value;
        if (!unicode::is_alphanumeric(c) &&
            std::u32string_view(U" ,-/:\\_{").find(c) == std::u32string_view::npos)
            return false;
    }
    return true;
}

// The ASCII comparison spares the two lowered copies, but holds only if both sides are ASCII;
// otherwise both are lowered in full before they are compared.
bool starts_like(std::string_view name, std::string_view key) {
    if (ascii::is_ascii(name) && ascii::is_ascii(key))
        return ascii::starts_with_ignoring_case(name, key);
    return unicode::to_lower(name).starts_with(unicode::to_lower(key));
}

// Fields that are empty are left out together with their separator: title, author and year give
// `Literate Programming · Knuth · 1984`, and without a title it is `Knuth · 1984`. With all three
// empty there is no detail at all, rather than an empty one.
std::optional<std::string> cite_detail(const BibEntry& entry) {
    std::vector<std::string> parts;
    if (!entry.title.empty())
        parts.push_back(shortened(entry.title));
    if (!entry.authors.empty())
        parts.push_back(last_names(entry.authors));
    if (!entry.year.empty())
        parts.push_back(entry.year);
    if (parts.empty())
        return std::nullopt;
    return join(parts, " · ");
}

namespace {

/// The overlay's label names, in order and each once. Unlike `Overlay::label_names`, it allocates no node for
/// each of a book's thousands of labels.
std::vector<std::string_view> sorted_label_names(const Overlay& overlay) {
    // The merge below needs both lists in byte order. Only the open file's labels are sorted here,
    // so the index has to hand out its names sorted already. The result holds views, valid only
    // while the strings behind them live.
    const std::vector<std::string_view> indexed = overlay.index().label_names(overlay.file());
    std::vector<std::string_view> own(overlay.open_file_labels().begin(), overlay.open_file_labels().end());
    std::ranges::sort(own);
    std::vector<std::string_view> names;
    names.reserve(indexed.size() + own.size());
    std::ranges::merge(indexed, own, std::back_inserter(names));
    // After the merge equal names are neighbours, so one pass finds a label known from both lists.
    const auto repeats = std::ranges::unique(names);
    names.erase(repeats.begin(), repeats.end());
    return names;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

/// `ch:2` before `ch:10`: runs of digits compare by their value, the rest byte by byte. Of two keys that
/// differ only in leading zeros, the one with fewer comes first.
bool before_in_number_order(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // As soon as one side is not at a digit, single bytes are compared. They are compared as
        // unsigned, so that the bytes of letters outside ASCII sort after ASCII whatever the sign
        // of `char`.
        if (!is_digit(a[i]) || !is_digit(b[j])) {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
            continue;
        }
        const std::size_t a_start = i;
        const std::size_t b_start = j;
        while (i < a.size() && is_digit(a[i]))
            ++i;
        while (j < b.size() && is_digit(b[j]))
            ++j;
        std::string_view left = a.substr(a_start, i - a_start);
        std::string_view right = b.substr(b_start, j - b_start);
        // For a run of zeros only, the search finds nothing and returns the largest value; the
        // minimum then keeps the last zero as the value. `000` has two leading zeros and the value
        // `0`, `007` has two and the value `7`.
        const std::size_t left_zeros = std::min(left.find_first_not_of('0'), left.size() - 1);
        const std::size_t right_zeros = std::min(right.find_first_not_of('0'), right.size() - 1);
        const std::string_view left_value = left.substr(left_zeros);
        const std::string_view right_value = right.substr(right_zeros);
        // Without leading zeros the longer run is the larger number, and runs of equal length
        // compare as text. No number is ever built, so a run of any length cannot overflow. For
        // `ch:2` and `ch:10` the lengths 1 and 2 decide.
        if (left_value.size() != right_value.size())
            return left_value.size() < right_value.size();
        if (left_value != right_value)
            return left_value < right_value;
        // The first run that differs in its zeros decides at once, before the text behind it is
        // seen: `a1z` comes before `a01b`.
        if (left_zeros != right_zeros)
            return left_zeros < right_zeros;
    }
    // At least one key is used up here, so the one with nothing left comes first: `fig` before
    // `fig:1`. Equal keys leave 0 on both sides and give false.
    return a.size() - i < b.size() - j;
}

}  // namespace

Offer label_offer(const Overlay& overlay, std::string_view key, const labels::Numbers* numbers) {
    const auto names = sorted_label_names(overlay);
    // The binary search relies on byte order, in which `ch:10` stands before `ch:2`. That is why
    // the number order is applied afterwards, and to the suggestions only.
    Offer offer{matching(names, key, ItemKind::Reference), std::ranges::binary_search(names, key)};
    std::ranges::stable_sort(offer.suggestions, before_in_number_order, &Suggestion::label);
    // Without numbers the suggestions go out as `matching` made them.
    if (!numbers)
        return offer;
    for (Suggestion& suggestion : offer.suggestions) {
        auto description =
            numbers->labels->describe(suggestion.label, overlay.label_environment(suggestion.label));
        // Marks numbers that may no longer fit the text: `Figure 3` becomes `Figure 3, last
        // compile`. A label without a description gets no detail, and so no mark either.
        if (description && numbers->stale)
            description = fmt::format("{}, last compile", *description);
        suggestion.detail = std::move(description);
    }
    return offer;
}

Offer citation_offer(const Overlay& overlay, const bibtex::CiteIndex& cites, std::string_view key) {
    // The open file's own keys come first. The limit goes to the search alone, so these are listed
    // on top of it.
    Offer offer{matching(overlay.open_file_keys(), key, ItemKind::Value), false};
    for (const auto& hit : cites.search(key, overlay.file(), cite_limit)) {
        // A key typed in full is not suggested again from the search; `exact` below reports it
        // instead.
        if (hit.key != key)
            offer.suggestions.push_back({std::string(hit.key), cite_detail(*hit.entry), ItemKind::Value});
    }
    // Only neighbours with the same label are merged, and the first of them stays.
    auto repeats = std::ranges::unique(offer.suggestions, {}, &Suggestion::label);
    offer.suggestions.erase(repeats.begin(), repeats.end());
    const auto own = overlay.open_file_keys();
    // Looks at all entries of the index and not at the hits, so the answer depends neither on the
    // limit nor on the key skipped above. The open file's keys are searched one by one, which
    // needs no order.
    offer.exact = overlay.index().entries.contains(key) || std::ranges::find(own, key) != own.end();
    return offer;
}

// The names may come in any order, hence the linear search. Unlike the suggestions, `exact` asks
// for the same bytes, including case.
Offer file_offer(std::span<const std::string> names, std::string_view key) {
    return {matching(names, key, ItemKind::File), std::ranges::find(names, key) != names.end()};
}

}  // namespace quorbin::latex::completion
