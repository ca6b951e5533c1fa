/*
 * Turns labels into the text that reference commands print and into descriptions for completion.
 * Labels::reference takes the command apart, looks up its labels and gives nothing as soon as one
 * is unknown. Commands that end in "range" then go to range_text with two labels, the others to
 * list_text with a list that is not empty. Both choose the wording by the lower-case command name,
 * while the spelling as written decides on capitals.
 */
#include "latex/labels/labels.h"
#include "latex/labels/wording.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/commands.h"
#include "support/ascii.h"
#include "support/strings.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace quorbin::latex::labels {
namespace {

/// A reference command, taken apart as its family spells its variants.
struct Command {
    // `Cref` becomes the name `cref` with a capital initial, so both spellings share one branch
    // later on.
    explicit Command(std::string_view written)
        : written(written),
          name(ascii::to_lower(written)),
          initial(!written.empty() && ascii::is_upper(written.front()) ? Initial::Capital : Initial::AsIs) {}

    // A view of the caller's text, which must outlive the command.
    std::string_view written;
    std::string name;
    Initial initial;
};

std::string autoref(const Label& label, Initial initial) {
    return named(label.kind ? autoref_name(*label.kind) : std::nullopt, initial, label.number);
}

std::string named_pages(std::span<const Label* const> labels, Initial initial) {
    std::vector<std::string> pages;
    for (const Label* label : labels)
        pages.push_back(label->page);
    // The plural follows the number of labels, not of distinct pages: two labels on page 4 still
    // give "pages".
    return named(pages.size() > 1 ? "pages" : "page", initial, conjoin(pages));
}

/// `\namecref` and its kin.
std::string type_name(const Label& label, std::string_view command) {
    const Plurality plurality = command.ends_with('s') ? Plurality::Plural : Plurality::Singular;
    // The capital stands inside `nameCref`, so the initial taken from the first letter cannot show
    // it and the written form is checked here.
    const Initial initial = command.starts_with("nameC") ? Initial::Capital : Initial::AsIs;
    // A label without a cleveref name falls back to its number.
    return cref_label_name(label, plurality, initial).value_or(label.number);
}

std::string list_text(const Command& command, std::span<const Label* const> labels) {
    const std::string& name = command.name;
    if (name == "cref")
        return cref(labels, command.initial);
    if (name == "labelcref")
        return cref(labels, std::nullopt);
    if (name == "eqref")
        return join(labels, ", ", [](const Label* label) { return parenthesised(label->number); });
    if (name == "pageref" || name == "vpageref" || name == "labelcpageref")
        return join(labels, ", ", &Label::page);
    if (name == "nameref")
        return join(labels, ", ", &Label::title);
    if (name == "autoref")
        return join(labels, ", ", [&](const Label* label) { return autoref(*label, command.initial); });
    if (name == "cpageref" || name == "autopageref")
        return named_pages(labels, command.initial);
    // Stripping both affixes lets `namecref`, `namecrefs`, `lcnamecref` and `lcnamecrefs` meet
    // here, with `nameCref` lowered before. Just the first label is named; front() relies on the
    // caller refusing an empty list.
    if (without_suffix(without_prefix(name, "lc"), "s") == "namecref")
        return type_name(*labels.front(), command.written);
    // Any other command, `ref` among them, prints the bare numbers.
    return join(labels, ", ", &Label::number);
}

std::string range_text(const Command& command, const Label& first, const Label& last) {
    // Pages 3 and 5 give the text "3 to 5" after the name. It is the plural even when both ends
    // share a page.
    if (command.name == "cpagerefrange")
        return named("pages", command.initial, first.page + " to " + last.page);
    return range(first, last, command.initial);
}

/// Whether a label of counter `kind` that stands in `environment` is one of that environment's own, numbered
/// with a counter that another theorem-like environment shares. The counters of LaTeX's own numbered things,
/// and the environments that number nothing or something else, leave the counter's name as it is.
bool names_shared_counter(std::string_view environment, std::string_view kind) {
    static constexpr std::string_view unnamed[] = {
        "document", "proof",       "equation",  "align",    "alignat",        "flalign",      "gather",
        "multline", "eqnarray",    "split",     "aligned",  "gathered",       "subequations", "cases",
        "figure",   "table",       "subfigure", "subtable", "wrapfigure",     "wraptable",    "enumerate",
        "itemize",  "description", "list",      "minipage", "center",         "flushleft",    "flushright",
        "quote",    "quotation",   "tabular",   "tabularx", "longtable",      "frame",        "abstract",
        "footnote", "verbatim",    "array",     "matrix",   "thebibliography"};
    if (environment.empty() || environment == kind ||
        std::ranges::find(unnamed, environment) != std::end(unnamed))
        return false;
    // A counter that has an autoref name keeps it, except `theorem`, whose counter other
    // environments often share. A `defn` numbered with `thm` is thus called "defn" as long as
    // `thm` has no such name.
    return !autoref_name(kind) || kind == "theorem";
}

}  // namespace

std::optional<std::string> Labels::describe(std::string_view name,
                                            std::optional<std::string_view> environment) const {
    const Label* label = get(name);
    if (!label)
        return std::nullopt;
    // Without hyperref no kind is recorded, so the number has to stand alone.
    if (!label->kind)
        return label->number;
    if (environment && names_shared_counter(*environment, *label->kind))
        return std::string(*environment) + ' ' + label->number;
    const auto known = autoref_name(*label->kind);
    // A known name is put in lower case for the middle of a sentence; an unknown counter keeps its
    // own spelling.
    return (known ? ascii::to_lower(*known) : *label->kind) + ' ' + label->number;
}

std::optional<std::string> Labels::reference(std::string_view written, std::string_view argument) const {
    const Command command(written);
    if (command.name.ends_with("range")) {
        // The outer braces are already gone, so `eq:a}{eq:b` splits into the two names. An
        // argument without the inner braces leaves both ends null and gives nothing.
        const auto ends = split_once(argument, "}{");
        const Label* first = ends ? get(ends->first) : nullptr;
        const Label* last = ends ? get(ends->second) : nullptr;
        return first && last ? std::optional(range_text(command, *first, *last)) : std::nullopt;
    }
    // The names that the scanner finds, so that a comment in a list names nothing.
    std::vector<const Label*> labels;
    for (const Range name : label_names(argument, command.written, {0, argument.size()})) {
        // The pointer is stored and tested in one step. A single unknown label makes the whole
        // list unknown, so no partial text is printed.
        if (!labels.emplace_back(get(slice(argument, name))))
            return std::nullopt;
    }
    // An argument that names no label gives nothing, which also keeps list_text from an empty
    // list.
    return labels.empty() ? std::nullopt : std::optional(list_text(command, labels));
}

}  // namespace quorbin::latex::labels
