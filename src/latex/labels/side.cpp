/*
 * Finds out on which side equation numbers stand from the class and package options of one or more
 * preambles. PreambleOptions::read walks a syntax tree and collects what matters, and side()
 * decides once everything is read. Preambles add to the same options in turn, so their order
 * counts where a later class replaces an earlier one.
 */
#include "latex/labels/side.h"

#include "latex/syntax/parse.h"
#include "support/strings.h"
#include "syntax/cursor.h"

#include <algorithm>

namespace quorbin::latex::labels {
namespace {

using syntax::Node;

bool loads_amsmath(std::span<const std::string_view> packages) {
    return std::ranges::any_of(
        packages, [](std::string_view name) { return name == "amsmath" || name == "mathtools"; });
}

/// The keys in the brackets of a class or package include.
void append_options(std::vector<std::string>& keys, Node include, std::string_view text) {
    const auto options = include.field("options");
    if (!options)
        return;
    for (const Node& pair : options->named_children()) {
        // Just the key is kept, so an option written with a value is known by its name alone.
        if (const auto key = pair.field("key"))
            keys.emplace_back(trim(key->text(text)));
    }
}

void read_package(PreambleOptions& preamble, Node include, std::string_view text) {
    const auto paths = include.field("paths");
    if (!paths || !loads_amsmath(listed(*paths, text)))
        return;
    preamble.amsmath = true;
    // The options belong to the whole include: with `[leqno]{amsmath,bm}` the option is recorded
    // for amsmath. Repeated includes add up.
    append_options(preamble.package_options, include, text);
}

void read_class(PreambleOptions& preamble, Node include, std::string_view text) {
    const auto path = include.field("path");
    const auto classes = path ? listed(*path, text) : std::vector<std::string_view>();
    // A subfile takes its class from the main document.
    if (classes.empty() || classes.front() == "subfiles")
        return;
    preamble.document_class = classes.front();
    // The options belong to the class just replaced and must go with it.
    preamble.class_options.clear();
    append_options(preamble.class_options, include, text);
}

void read_passed_options(PreambleOptions& preamble, Node command, std::string_view text) {
    auto groups = command.named_children();
    std::erase_if(groups, [](const Node& child) { return child.kind() != "curly_group"; });
    // The first group holds the options and the second the packages, as in
    // `\PassOptionsToPackage{leqno}{amsmath}`. This does not set amsmath, since passing options
    // loads nothing.
    if (groups.size() < 2 || !loads_amsmath(listed(groups[1], text)))
        return;
    for (const std::string_view option : listed(groups[0], text))
        preamble.package_options.emplace_back(option);
}

bool is_command(Node node, std::string_view text, std::string_view command) {
    const auto name = node.kind() == "generic_command" ? node.child(0) : std::nullopt;
    return name && name->text(text) == command;
}

/// What a document writes to other files is not its preamble.
bool writes_file(Node node, std::string_view text) {
    // The open-ended prefix also matches `filecontents*`.
    return node.kind() == "generic_environment" && node.text(text).starts_with("\\begin{filecontents");
}

}  // namespace

void PreambleOptions::read(Node root, std::string_view text) {
    syntax::walk(root, [&](Node node) {
        if (node.kind() == "package_include")
            read_package(*this, node, text);
        else if (node.kind() == "class_include")
            read_class(*this, node, text);
        else if (is_command(node, text, "\\PassOptionsToPackage"))
            read_passed_options(*this, node, text);
        else if (!writes_file(node, text))
            return syntax::Visit::Descend;
        // Nodes that were read, or that write files, are not entered, so a class include inside
        // `filecontents` has no effect.
        return syntax::Visit::Skip;
    });
}

Side PreambleOptions::side() const {
    // These classes load amsmath themselves.
    const bool ams_class =
        document_class == "amsart" || document_class == "amsbook" || document_class == "amsproc";
    const auto is_given = [&](std::string_view option) {
        return std::ranges::count(class_options, option) > 0 ||
               ((ams_class || amsmath) && std::ranges::count(package_options, option) > 0);
    };
    // `reqno` wins over everything else: `amsart` alone gives Left, `amsart` with `reqno` gives
    // Right, and `article` needs `leqno` for Left.
    return !is_given("reqno") && (ams_class || is_given("leqno")) ? Side::Left : Side::Right;
}

Side equation_side(std::span<const std::string_view> preambles) {
    PreambleOptions options;
    for (const std::string_view preamble : preambles) {
        // A preamble that gives no tree is skipped and the others still count. With no preambles
        // at all the answer is Right.
        if (const auto tree = parse(preamble))
            options.read(tree->root(), preamble);
    }
    return options.side();
}

}  // namespace quorbin::latex::labels
