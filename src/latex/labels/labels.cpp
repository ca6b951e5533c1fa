/*
 * Builds the table of labels from the `\newlabel` lines of aux files. Labels::add goes through a
 * text line by line, hands entries to add_entry and, when given Inputs, calls itself for the files
 * named by `\@input`. The plain entry and the `@cref` entry of a name fill different fields of one
 * Label.
 */
#include "latex/labels/labels.h"

#include "core/text_file.h"
#include "latex/labels/wording.h"
#include "latex/scanner/lexical.h"
#include "support/strings.h"

#include <array>

namespace quorbin::latex::labels {
namespace {

constexpr int max_input_depth = 8;

/// The number, page, title and anchor of an entry; empty where it has no such group.
std::array<std::string_view, 4> leading_groups(std::string_view value) {
    std::array<std::string_view, 4> groups;
    for (std::string_view& inner : groups) {
        const auto found = group(value, Escapes::Ignored);
        // The first missing group ends the reading, and the views after it stay empty.
        if (!found)
            break;
        inner = found->inner;
        value = found->rest;
    }
    return groups;
}

std::optional<std::string_view> input_name(std::string_view line) {
    return consume_prefix(line, "\\@input{") ? strip_suffix(line, "}") : std::nullopt;
}

}  // namespace

/// The files that an aux file inputs, at any depth.
struct Labels::Inputs {
    /// That of the main aux file.
    Path folder;
    /// Each is read once: files that input one another would otherwise multiply with every level.
    StringSet seen;
};

std::optional<Labels> Labels::read(const Path& aux_file) {
    const auto file = core::text_file::read(aux_file);
    if (!file)
        return std::nullopt;
    Labels labels;
    // The main file counts as seen from the start, so an input that names it is not followed.
    Inputs inputs{aux_file.parent_path(), {aux_file.filename().string()}};
    labels.add(file->text, &inputs, 0);
    return labels;
}

Labels Labels::parse(std::string_view aux) {
    Labels labels;
    labels.add(aux, nullptr, 0);
    return labels;
}

const Label* Labels::get(std::string_view name) const {
    // A label known just from its `@cref` entry has no number yet and counts as unknown.
    const auto found = labels_.find(trim(name));
    return found == labels_.end() || found->second.number.empty() ? nullptr : &found->second;
}

void Labels::add(std::string_view aux, Inputs* inputs, int depth) {
    while (!aux.empty()) {
        const std::string_view line = take_line(aux);
        if (const auto groups = strip_prefix(line, "\\newlabel"))
            add_entry(*groups);
        const auto name = input_name(line);
        // The name is entered last, so one refused for its depth is not marked as seen. The main
        // file has depth 0, so files down to eight levels below it are read.
        if (!name || !inputs || depth == max_input_depth || !inputs->seen.emplace(*name).second)
            continue;
        // Names are resolved against the main file's folder, also in nested files. One that cannot
        // be read is passed over.
        if (const auto file = core::text_file::read(inputs->folder / *name))
            add(file->text, inputs, depth + 1);
    }
}

void Labels::add_entry(std::string_view groups) {
    const auto name = group(groups, Escapes::Ignored);
    const auto value = name ? group(name->rest, Escapes::Ignored) : std::nullopt;
    if (!value)
        return;
    const auto [number, page, title, anchor] = leading_groups(value->inner);
    const auto cref_name = strip_suffix(name->inner, "@cref");
    Label& label = labels_[std::string(trim(cref_name.value_or(name->inner)))];
    if (cref_name) {
        // For this entry the first group holds cleveref's record, not a printed number, so the
        // other fields are left alone.
        label.cref = Cref::parse(number);
        return;
    }
    label.number = plain(number);
    label.page = plain(page);
    label.title = plain(title);
    // An anchor `equation.2.3` gives the kind `equation`; one without a dot is taken whole.
    const std::string_view kind = anchor.substr(0, anchor.find('.'));
    label.kind = kind.empty() ? std::nullopt : std::optional(kind);
}

}  // namespace quorbin::latex::labels
