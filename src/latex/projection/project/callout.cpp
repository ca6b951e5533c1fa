/*
 * Turns one environment into a quote or callout block. callout() first finds where the head ends,
 * past an overlay specification, options and a frame title, then lets header() decide what the
 * rest of the begin line is: blank, a leaf of its own or the start of the body. Next it registers
 * the begin and end with environment_with_header, and last it opens leaves and builds the body's
 * blocks. Every refusal is returned before that registration, so an environment turned down here
 * has not been registered by callout().
 */
#include "latex/projection/project/builder.h"
#include "support/range.h"
#include "support/strings.h"

// Quotes, abstracts, theorem-like environments, proofs and frames: a title, an optional note and a body of
// blocks.

namespace quorbin::latex::projection::project {

namespace {

bool is_theorem(const Construct& construct) {
    return construct.role == ConstructRole::TheoremLike || construct.role == ConstructRole::DefinitionLike;
}

// A title is kept as a plain string, so one with braces or a line break is turned down: "On $x$"
// passes, "\emph{x}" does not.
bool plain_title(std::string_view content) {
    return content.find_first_of("\r\n{}") == std::string_view::npos;
}

// An empty title gives nullopt here, but the caller still returns a FrameTitle, so the empty group
// is consumed as head and does not fall into the body.
std::optional<std::string> shown_title(std::string_view content) {
    content = trim(content);
    return content.empty() ? std::nullopt : std::optional<std::string>(content);
}

}  // namespace

// Environments that the document declares share one construct, recognised by its address, so title
// and style come from the declaration found by name. Without a declaration, the environment's own
// name is the title and the text stays upright. Other constructs carry their own title, and only
// TheoremLike ones are italic.
Builder::TheoremKind Builder::theorem_kind(const Construct& construct, std::string_view name) const {
    if (&construct == &construct::declared_theorem()) {
        if (const auto* declaration = declared.theorem(name)) {
            return {declaration->title, declaration->plain};
        }
        return {std::string(name), false};
    }
    return {std::string(construct.text), construct.role == ConstructRole::TheoremLike};
}

Builder::Header Builder::header(const Construct& construct, const std::vector<syntax::Node>& body_nodes,
                                Local header_end, Local feed) const {
    const Local next = feed + Local{1};
    // Nothing but blanks after the head: there is no header leaf, and the body starts on the next
    // line.
    if (is_blank(local_slice(text, {header_end, next}))) {
        return {Header::Kind::Blank, 0, {}, {}, next};
    }
    const auto first = past_indent(text, header_end);
    const auto line_end = header_end + content_end(local_slice(text, {header_end, next}));
    // quiet holds while the line has only labels, comments and \noindent. fit holds while no word
    // is of a nested kind or runs past the line's end, since a header leaf must end with its line.
    bool quiet = true;
    bool fit = true;
    // Word by word, up to the end of the line: the grammar gives the prose of several lines one text node.
    for_each_word(body_nodes, [&](syntax::Node node) {
        // Words that start at or after the line's end belong to the body and have no say in quiet
        // or fit.
        if (start_of(node) >= line_end) {
            return false;
        }
        const auto name = command_name(node, text);
        quiet = quiet && (node.kind() == "label_definition" || is_comment(node) || name == "noindent");
        fit = fit && !nested_kind(node) && end_of(node) <= line_end;
        return true;
    });
    // A theorem's line becomes a leaf with flag 1 when quiet and 2 when it shows text; callout()
    // tests for the 2. A line that does not fit is handed to the body from header_end on, so its
    // first words open the first block.
    if (is_theorem(construct)) {
        if (fit) {
            return {Header::Kind::Leaf, std::uint8_t(quiet ? 1 : 2), first, line_end, next};
        }
        return {Header::Kind::Body, 0, {}, {}, header_end};
    }
    // An abstract takes a leaf only for a quiet line. Visible text there is part of the abstract,
    // so it goes to the body.
    if (construct.role == ConstructRole::Abstract) {
        if (fit && quiet) {
            return {Header::Kind::Leaf, 0, first, line_end, next};
        }
        return {Header::Kind::Body, 0, {}, {}, header_end};
    }
    return {};
}

// Reads the title group of a frame's begin line. Only spaces and tabs may stand between the head
// and the group, and a group that starts before the head's end is part of the head, not a title.
std::optional<Builder::FrameTitle> Builder::frame_argument(syntax::Node begin, syntax::Node argument) const {
    const auto title = group(argument);
    const Local head{static_cast<std::uint32_t>(overlay_head(text, end_of(begin).value()).end)};
    if (!title || title->start < head || !trim(local_slice(text, {head, title->start}), " \t").empty()) {
        return std::nullopt;
    }
    const auto content = local_slice(text, {title->content_start, title->content_end});
    if (!plain_title(content)) {
        return std::nullopt;
    }
    return FrameTitle{shown_title(content), title->end};
}

// Reads a \frametitle command that is the first thing in the body and has a line to itself. The
// body then starts after the whole line, so other content before or beside the command would be
// lost from it; such a command is left in the body.
std::optional<Builder::FrameTitle> Builder::frame_title_line(syntax::Node command, Local body_start,
                                                             Local end) const {
    const auto token = command.child(0);
    const auto title = command.child(1);
    const auto title_group = title ? group(*title) : std::nullopt;
    if (command.kind() != "generic_command" || command.child_count() != 2 || !token ||
        token->text(text) != "\\frametitle" || !title_group ||
        !trim(local_slice(text, {end_of(*token), title_group->start}), " ").empty()) {
        return std::nullopt;
    }
    const auto content = local_slice(text, {title_group->content_start, title_group->content_end});
    if (!plain_title(content) || !starts_line(start_of(command)) || !ends_line(end_of(command)) ||
        !is_blank(local_slice(text, {body_start, start_of(command)}))) {
        return std::nullopt;
    }
    // The line feed must come before the end command, because the body restarts one past it: a
    // feed at offset 40 gives a body start of 41.
    const auto after = text.find('\n', end_of(command).value());
    if (after == std::string_view::npos || after >= end.value()) {
        return std::nullopt;
    }
    return FrameTitle{shown_title(content), static_cast<Local>(after + 1)};
}

Structured Builder::callout(syntax::Node node, const Construct& construct, std::string_view name) {
    std::vector<syntax::Node> children;
    flat(node, 0, children);
    if (node.kind() != "generic_environment" || children.size() < 2) {
        return Refusal{};
    }
    const auto begin = children.front();
    const auto end = children.back();
    const auto environment = matched_env(begin, end, text);
    if (!environment) {
        return Refusal{};
    }
    const bool frame = construct.role == ConstructRole::Frame;
    // An overlay specification and the options after it belong to the head, hidden as the \begin is.
    const auto overlay = environment->options ? OverlayHead{end_of(begin).value(), std::nullopt}
                                              : overlay_head(text, end_of(begin).value());
    const auto options = environment->options ? environment->options : overlay.options;
    // Quotes and abstracts have no field to show options in, so they are refused rather than shown
    // without them.
    if (options && !is_theorem(construct) && !frame) {
        return Refusal{};
    }
    std::optional<std::string> frame_title;
    std::size_t body_index = 1;
    Local header_end = end_of(begin);
    if (overlay.end != header_end.value()) {
        const Local head{static_cast<std::uint32_t>(overlay.end)};
        // A child is in the head when it ends there, or when it starts there and has only blanks
        // beyond it. A text node with words past the head stays in the body, although it starts
        // before header_end.
        const auto in_head = [&](syntax::Node child) {
            return end_of(child) <= head ||
                   (start_of(child) < head && is_blank(local_slice(text, {head, end_of(child)})));
        };
        // The bound keeps the last child, the end command, from being taken as part of the head.
        while (body_index + 1 < children.size() && in_head(children[body_index])) {
            ++body_index;
        }
        header_end = head;
    }
    if (frame && body_index + 1 < children.size()) {
        if (auto title = frame_argument(begin, children[body_index])) {
            frame_title = std::move(title->text);
            ++body_index;
            header_end = title->end;
        }
    }
    // A line feed must follow the head before the end command, and the end command must start its
    // line. An environment written on one line is therefore refused, and the code below can work
    // in whole lines.
    const auto feed = text.find('\n', header_end.value());
    if (feed == std::string_view::npos || feed >= start_of(end).value() || !starts_line(start_of(end))) {
        return Refusal{};
    }
    std::vector<syntax::Node> body_nodes(children.begin() + static_cast<std::ptrdiff_t>(body_index),
                                         children.end() - 1);
    auto line = header(construct, body_nodes, header_end, static_cast<Local>(feed));
    if (line.kind == Header::Kind::Refused) {
        return Refusal{};
    }
    Local body_start = line.body_start;
    // An empty title argument leaves frame_title unset, so a \frametitle line can still supply the
    // title.
    if (frame && !frame_title && body_index + 1 < children.size()) {
        // The text that an overlay specification begins runs on over the next lines, the title's among them.
        const auto first = children[body_index];
        auto command = first;
        if (first.kind() == "text" && start_of(first) < header_end) {
            for (const auto child : first.children()) {
                if (end_of(child) > header_end) {
                    command = child;
                    break;
                }
            }
        }
        if (auto title = frame_title_line(command, body_start, start_of(end))) {
            frame_title = std::move(title->text);
            body_start = title->end;
            // A text that goes on after the title keeps its place in the body, which starts after the title.
            if (start_of(command) == start_of(first))
                body_nodes.erase(body_nodes.begin());
        }
    }
    const auto end_line = line_begin(text, start_of(end));
    if (end_line < body_start) {
        return Refusal{};
    }
    // A statement with nothing to show yet gets a paragraph to type in, at the start of its end's line. One
    // whose text all stands on its begin line, ended on the next, is that line: a paragraph under it would
    // draw a blank line in the card, where the page has none.
    const bool on_its_line = line.kind == Header::Kind::Leaf && line.flag == 2 && body_start == end_line;
    // With "\begin{theorem}" at offset 0 and the end command on the next line, the feed is at 15
    // and both body_start and end_line are 16, so this is true. With "Text" after the begin, both
    // are 20, but the header leaf has flag 2 and this is false.
    const bool empty = body_start == end_line && !on_its_line;
    environment_with_header(construct, begin, header_end, end,
                            !is_blank(local_slice(text, {header_end, static_cast<Local>(feed)})),
                            empty ? std::optional(end_line) : std::nullopt);
    TheoremKind theorem;
    Style inherited;
    if (is_theorem(construct)) {
        theorem = theorem_kind(construct, name);
        if (theorem.italic) {
            inherited.flags |= Style::Italic;
        }
    }
    std::optional<std::uint32_t> header_leaf;
    std::vector<Block> blocks;
    // With the source shown, the environment is registered but no leaf is opened, and the block
    // returned has no blocks in it.
    if (!show_source) {
        if (line.kind == Header::Kind::Leaf) {
            header_leaf = open(line.first, leaf_role::Header{line.flag});
            run(body_nodes, line.content_end, inherited);
        }
        // Only the chunk's own callout keeps its blocks for the next build: below it, a block is rebuilt
        // with the one that holds it.
        const auto saved = std::exchange(body_blocks, depth == 0);
        body(body_nodes, body_start, end_line, true, inherited, blocks);
        body_blocks = saved;
        // A body that yields no blocks, such as one of blank lines, still gets a paragraph, so
        // there is a place to type.
        if (blocks.empty() && !on_its_line) {
            const auto leaf = open(body_start, leaf_role::Paragraph{});
            blocks.push_back(Block{block::Paragraph{leaf}});
        }
    }
    const auto at = start_of(begin);
    switch (construct.role) {
    // The header leaf can be left out here: header() makes leaves only for theorems and abstracts.
    case ConstructRole::Quote: return Block{block::Quote{std::move(blocks)}};
    case ConstructRole::Abstract:
        return Block{
            block::Callout{header_leaf, "Abstract", std::move(blocks), std::nullopt, at, CalloutKind::Plain}};
    case ConstructRole::Frame:
        return Block{
            block::Callout{header_leaf, "Frame", std::move(blocks), frame_title, at, CalloutKind::Frame}};
    default: {
        std::optional<std::string> note;
        if (options && !trim(*options).empty()) {
            note = std::string(trim(*options));
        }
        // Proofs share this case with theorems and are told apart by the environment's name alone.
        const auto kind = name == "proof" ? CalloutKind::Proof : CalloutKind::Theorem;
        return Block{
            block::Callout{header_leaf, std::move(theorem.title), std::move(blocks), note, at, kind}};
    }
    }
}

}  // namespace quorbin::latex::projection::project
