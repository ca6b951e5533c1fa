#include "latex/projection/project/project.h"

#include "latex/projection/lexer.h"
#include "latex/projection/project/builder.h"
#include "latex/syntax/parse.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>
#include <atomic>

namespace quorbin::latex::projection::project {

namespace {

/// The number of the next build that keeps its blocks, counted over every chunk of every document.
std::atomic<std::uint64_t> next_build{1};

/// Whether only blanks and comment lines follow a closer; anything else is text that a picture would hide.
bool nothing_after(std::string_view rest) {
    for (const auto line : lines(rest)) {
        const auto trimmed = trim(line);
        if (!trimmed.empty() && !trimmed.starts_with('%')) {
            return false;
        }
    }
    return true;
}

/// Where the first `closer` token ends that is neither escaped nor in a comment, from `from`. A `$$` that
/// ends a formula inside `\text{...}` and begins the next, as in `\text{$a$$b$}`, closes nothing.
std::optional<std::size_t> closer_end(std::string_view text, std::size_t from, TokenKind closer) {
    DollarState dollars;
    std::optional<std::size_t> end;
    for (auto start = from; start < text.size() && !end;) {
        const auto feed = text.find('\n', start);
        const auto line_end = feed == std::string_view::npos ? text.size() : feed;
        lex(
            text.substr(0, line_end), start,
            [&](const Token& token) {
                if (token.kind == closer) {
                    end = token.end;
                }
                return !end;
            },
            dollars);
        start = line_end + 1;
    }
    return end;
}

/// Whether a display `\[...\]` or `$$...$$` chunk is one formula and nothing else.
bool is_one_display(std::string_view content) {
    const auto trimmed = trim(content);
    const auto offset = static_cast<std::size_t>(trimmed.data() - content.data());
    TokenKind closer{};
    // A comment may follow the closer; anything else there would vanish behind the picture.
    if (trimmed.size() >= 4 && trimmed.starts_with("\\[")) {
        closer = TokenKind::DisplayClose;
    } else if (trimmed.size() >= 4 && trimmed.starts_with("$$")) {
        closer = TokenKind::DoubleDollar;
    } else {
        return false;
    }
    const auto end = closer_end(content, offset + 2, closer);
    return end && nothing_after(content.substr(*end));
}

/// Whether an environment chunk ends with the `\end` that closes its `\begin`, apart from blanks and
/// comments.
bool is_one_environment(std::string_view content, std::string_view name) {
    const auto begin = "\\begin{" + std::string(name) + "}";
    const auto end = "\\end{" + std::string(name) + "}";
    std::size_t depth = 0;
    for (auto i = content.find(begin); i < content.size(); ++i) {
        const auto rest = content.substr(i);
        if (rest.starts_with(begin)) {
            ++depth;
            i += begin.size() - 1;
        } else if (rest.starts_with(end)) {
            i += end.size() - 1;
            if (--depth == 0) {
                return nothing_after(content.substr(i + 1));
            }
        } else if (content[i] == '%') {
            const auto feed = content.find('\n', i);
            if (feed == std::string_view::npos) {
                return false;
            }
            i = feed;
        } else if (content[i] == '\\') {
            ++i;
        }
    }
    return false;
}

/// The name of the environment that an environment chunk begins.
std::optional<std::string_view> environment_name_of(std::string_view content) {
    auto rest = trim_start(content);
    if (!consume_prefix(rest, "\\begin")) {
        return std::nullopt;
    }
    rest = trim_start(rest);
    if (!consume_prefix(rest, "{")) {
        return std::nullopt;
    }
    const auto close = rest.find('}');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return rest.substr(0, close);
}

struct Outcome {
    std::vector<Block> blocks;
    std::optional<table::Unsupported> reason;
    bool built = false;
};

/// Where the prose starts that follows a heading's title, labels and comments on its line: TeX sets it as the
/// paragraph after the heading. None when nothing else follows, or when no space parts it from a label, whose
/// caret stop it would share; right after the title's closing brace, which has none, it needs no space.
std::optional<std::pair<Local, Local>> prose_after_heading(const std::vector<syntax::Node>& nodes,
                                                           Local title_end, std::string_view text) {
    Local kept = title_end;
    std::optional<std::pair<Local, Local>> found;
    for_each_word(nodes, [&](syntax::Node node) {
        if (end_of(node) <= title_end) {
            return true;
        }
        // The heading holds all of its line; anything else that spans the title's end leaves it whole.
        if (start_of(node) < title_end) {
            return is_heading(node);
        }
        if (node.kind() == "label_definition" || is_comment(node)) {
            kept = end_of(node);
            return true;
        }
        const auto start = start_of(node);
        if ((start > kept || kept == title_end) && is_blank(local_slice(text, {kept, start}))) {
            found = std::pair{kept, start};
        }
        return false;
    });
    return found;
}

/// The trees that a paragraph's chunk, or a heading's and the prose after it, is read into: a long one's
/// pieces, each read again only when an edit changes it, or one of the whole chunk. Walked as the one tree
/// that would hold them all.
struct ProseReading {
    std::vector<syntax::Tree> pieces;
    std::optional<syntax::Tree> whole;
    /// Of each tree, in order.
    std::vector<syntax::Node> roots;

    /// The nodes of the roots as `flat` lists them.
    std::vector<syntax::Node> flat_nodes() const {
        std::vector<syntax::Node> nodes;
        for (const auto root : roots) {
            flat(root, 0, nodes);
        }
        return nodes;
    }
};

std::optional<ProseReading> read_prose(const ChunkInput& input, bool in_pieces) {
    ProseReading reading;
    const bool after_pieces = input.trees && input.trees->read_in_pieces;
    if (in_pieces && (input.trees || input.pieces)) {
        reading.pieces = parse_in_pieces(input.body(), input.trees, input.pieces, input.theorems());
    }
    if (reading.pieces.empty()) {
        reading.whole = parse(input.body(), input.trees, input.theorems());
        if (!reading.whole) {
            return std::nullopt;
        }
        if (input.trees) {
            // The next reading takes nothing of this one's nodes as the pieces', even where it follows a
            // reading in pieces of this same build, as a heading that reaches past the first piece does.
            input.trees->read_in_pieces = false;
            input.trees->pieces_since_whole = 0;
            // Read again from the tree of an earlier text than the pieces', it keeps nothing of theirs.
            if (after_pieces) {
                input.trees->kept_before.reset();
                input.trees->kept_after = 0;
            }
        }
        reading.roots.push_back(reading.whole->root());
    }
    for (const auto& piece : reading.pieces) {
        reading.roots.push_back(piece.root());
    }
    return reading;
}

Outcome build_heading(Builder& b, const ChunkInput& input) {
    auto reading = read_prose(input, true);
    if (!reading) {
        return {};
    }
    auto root = reading->roots.front();
    auto first = root.child(0);
    if (first && is_blank(input.text.substr(0, first->start()))) {
        if (auto parts = b.heading_parts(*first)) {
            auto nodes = reading->flat_nodes();
            auto prose = prose_after_heading(nodes, end_of(parts->title), input.text);
            auto heading_end = prose ? prose->first : input.content_len;
            // The heading is walked in the first tree: one whose heading reaches past it is read whole.
            if (reading->roots.size() > 1 && heading_end > end_of(root)) {
                reading = read_prose(input, false);
                if (!reading) {
                    return {};
                }
                root = reading->roots.front();
                first = root.child(0);
                parts = first ? b.heading_parts(*first) : std::nullopt;
                if (!parts) {
                    return {};
                }
                nodes = reading->flat_nodes();
                prose = prose_after_heading(nodes, end_of(parts->title), input.text);
                heading_end = prose ? prose->first : input.content_len;
            }
            Outcome outcome{{}, std::nullopt, true};
            outcome.blocks.push_back(b.heading_leaf(*first, *parts));
            b.scoped([&] { b.walk(*first, std::min(end_of(*first), heading_end), Style{}); });
            b.scoped([&] { b.walk(root, heading_end, Style{}); });
            if (prose) {
                // The space between is no place of its own: the caret stands at the heading's end or the
                // paragraph's start.
                b.hidden(prose->second, Hide::Suffix);
                b.marks_walk = b.next != nullptr;
                b.prose_paragraphs(nodes, prose->second, input.content_len, outcome.blocks);
            }
            return outcome;
        }
    }
    Outcome outcome{{}, std::nullopt, true};
    b.marks_walk = b.next != nullptr;
    if (reading->whole) {
        outcome.blocks.push_back(b.paragraph(root, input.content_len));
    } else {
        outcome.blocks.push_back(
            b.paragraph(std::span<const syntax::Node>(reading->roots), input.content_len));
    }
    return outcome;
}

/// A display formula environment that a paragraph holds.
struct HeldDisplay {
    syntax::Node node;
    const Construct* construct = nullptr;
};

/// A paragraph that holds a display formula environment, begun inside one of its lines or on lines of its
/// own, as TeX sets it: the prose before, the formula's picture, the prose after. None when it holds none,
/// or while the caret is in one or at its ends: the paragraph then shows as it is written, and `held` has
/// the formulas for the view to know.
std::optional<Outcome> around_displays(Builder& b, const ChunkInput& input, const ProseReading& reading,
                                       std::vector<HeldDisplay>& held) {
    const auto text = input.text;
    if (!text.contains("\\begin")) {
        return std::nullopt;
    }
    const auto nodes = reading.flat_nodes();
    std::vector<std::size_t> displays;
    bool touched = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (const auto* construct = b.paragraph_display(nodes[i])) {
            displays.push_back(i);
            held.push_back({nodes[i], construct});
            touched = touched || Area::one({start_of(nodes[i]), end_of(nodes[i])}).touched_by(b.caret);
        }
    }
    if (displays.empty() || touched) {
        return std::nullopt;
    }
    // Blanks after the last formula would have no place for the caret: the paragraph stays as written.
    const auto after = local_slice(text, {end_of(nodes[displays.back()]), input.content_len});
    if (!after.empty() && is_blank(after)) {
        return std::nullopt;
    }
    Outcome outcome{{}, std::nullopt, true};
    const auto stretch = [&](std::size_t from, std::size_t to) {
        return std::vector<syntax::Node>(nodes.begin() + static_cast<std::ptrdiff_t>(from),
                                         nodes.begin() + static_cast<std::ptrdiff_t>(to));
    };
    Local prose{};
    std::size_t since = 0;
    for (std::size_t n = 0; n < displays.size(); ++n) {
        const auto node = nodes[displays[n]];
        b.prose_paragraphs(stretch(since, displays[n]), prose, start_of(node), outcome.blocks);
        outcome.blocks.push_back(b.picture(node, b.paragraph_display_occurrence(node, *held[n].construct)));
        prose = end_of(node);
        since = displays[n] + 1;
    }
    // The prose after the last formula is walked as a paragraph walked whole is, from where the last build's
    // walk stood before the key: the text before it is as it was, and so is all that was placed there.
    b.marks_walk = b.next != nullptr;
    b.prose_paragraphs(stretch(since, nodes.size()), prose, input.content_len, outcome.blocks);
    // The blanks typed after the paragraph's last word are the caret's place, as in a paragraph walked whole.
    b.plain(input.content_len, Style{});
    return outcome;
}

Outcome build_paragraph(Builder& b, const ChunkInput& input) {
    const auto reading = read_prose(input, true);
    if (!reading) {
        return {};
    }
    const auto& roots = reading->roots;
    const auto text = input.text;
    std::vector<syntax::Node> nodes;
    // Most paragraphs hold no title: they are walked once, without listing their words first.
    if (construct::names_title(text)) {
        nodes = words(reading->flat_nodes());
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto node = nodes[i];
        const auto name = command_name(node, text);
        const auto* construct = name ? construct::command(*name) : nullptr;
        if (!construct || construct->role != ConstructRole::Title || node.child_count() != 1) {
            continue;
        }
        const auto start = start_of(node);
        const auto end = end_of(node);
        const bool white_before = start == Local{} || is_blank(local_slice(text, {start - Local{1}, start}));
        const bool white_after =
            end >= input.content_len || is_blank(local_slice(text, LocalRange::sized(end, Local{1})));
        if (!white_before || !white_after) {
            continue;
        }
        const auto registered = b.construct(*construct, start, end, std::nullopt);
        if (registered.touched) {
            break;
        }
        Outcome outcome{{}, std::nullopt, true};
        const std::vector<syntax::Node> before(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(i));
        b.prose_paragraphs(before, Local{}, start, outcome.blocks);
        const auto leaf = b.open(start, leaf_role::Picture{});
        b.push(end, unicode::object_replacement, AtomSegment{Role::Whole, registered.index}, Style{});
        outcome.blocks.push_back(Block{block::Title{leaf}});
        if (end < input.content_len) {
            const std::vector<syntax::Node> after(nodes.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                                  nodes.end());
            b.prose_paragraphs(after, end, input.content_len, outcome.blocks);
        }
        return outcome;
    }
    std::vector<HeldDisplay> held;
    if (auto split = around_displays(b, input, *reading, held)) {
        return std::move(*split);
    }
    Outcome outcome{{}, std::nullopt, true};
    b.marks_walk = b.next && b.leaves.empty() && b.constructs.empty();
    if (reading->whole) {
        outcome.blocks.push_back(b.paragraph(roots.front(), input.content_len));
    } else {
        outcome.blocks.push_back(
            b.paragraph(std::span<const syntax::Node>(reading->roots), input.content_len));
    }
    // After the walk, which goes on from where the last one stood and holds none of them: the caret that
    // leaves them makes the view stale, and the paragraph is set around them again.
    for (const auto& display : held) {
        b.paragraph_display_occurrence(display.node, *display.construct);
    }
    return outcome;
}

Outcome build_environment(Builder& b, const ChunkInput& input) {
    const auto content = input.body();
    const auto name = environment_name_of(content);
    if (!name) {
        return {};
    }
    const auto* construct = construct::environment(*name);
    const bool declared = input.declared->theorem(*name) != nullptr;
    if (construct && construct->is_display()) {
        if (!is_one_environment(content, *name)) {
            return {};
        }
        return {b.display(*construct, input.content_len), std::nullopt, true};
    }
    if (construct && construct->role == ConstructRole::Verbatim) {
        // Shown as its source, but on record, so that what is typed or pasted into its text is taken as it
        // stands.
        if (is_one_environment(content, *name))
            b.construct(*construct, Local{}, input.content_len, std::nullopt);
        return {};
    }
    static constexpr ConstructRole structures[] = {
        ConstructRole::List,    ConstructRole::Figure,         ConstructRole::TableFloat,
        ConstructRole::Tabular, ConstructRole::Quote,          ConstructRole::Abstract,
        ConstructRole::Frame,   ConstructRole::DefinitionLike, ConstructRole::TheoremLike};
    const bool structure =
        construct ? std::ranges::find(structures, construct->role) != std::end(structures) : declared;
    if (!structure) {
        return {};
    }
    // The walk of an environment takes its blocks again by their bytes, never its nodes by where the reading
    // kept them: in a list of a thousand items, comparing the trees took as long as the parse did.
    const auto tree = parse(content, input.trees, input.theorems(), false);
    if (!tree) {
        return {};
    }
    const auto root = tree->root();
    if (root.has_error() && !only_tolerated_errors(root, input.text)) {
        return {};
    }
    if (root.child_count() == 0) {
        return {};
    }
    // What follows the `\end` on its line, such as a `\label`, is prose of its own after the block, and an
    // environment that begins there (`\end{lemma}\begin{proof}`) is a block of its own, which may in turn end
    // on a shared line; any other line is not part of this environment.
    const auto environment = *root.child(0);
    std::vector<syntax::Node> rest;
    flat(root, 1, rest);
    auto line_open = end_of(environment);
    for (const auto node : rest) {
        if (node.kind().ends_with("_environment")) {
            if (local_slice(input.text, {line_open, start_of(node)}).contains('\n')) {
                return {};
            }
            line_open = end_of(node);
        }
    }
    if (local_slice(input.text, {line_open, input.content_len}).contains('\n')) {
        return {};
    }
    auto result = b.structured(environment, true);
    if (auto* block = std::get_if<Block>(&result)) {
        Outcome outcome{{}, std::nullopt, true};
        outcome.blocks.push_back(std::move(*block));
        if (!rest.empty()) {
            b.body(rest, end_of(environment), input.content_len, true, Style{}, outcome.blocks);
        }
        return outcome;
    }
    b.forget_structure();
    return {{}, std::get<Refusal>(result).reason, false};
}

Outcome build_document_end(Builder& b, const ChunkInput& input) {
    // Text before `\end{document}` on its line is part of the body: it must not vanish into the panel.
    const auto content = input.body();
    const auto token = content.find("\\end{document}");
    if (token == std::string_view::npos ||
        !is_blank(content.substr(line_start(content, token), token - line_start(content, token)))) {
        return {};
    }
    return {b.display(construct::document_end(), input.content_len), std::nullopt, true};
}

}  // namespace

ChunkView project(const ChunkInput& input, const Caret& caret, bool raw) {
    const auto blank = blank_caret(input, caret);
    Builder b(input, caret, blank && *blank < input.content_len ? blank : std::nullopt);
    // An environment's build keeps its body's blocks for the next; a paragraph's or a heading's, where the
    // walk over its prose stood.
    if (input.trees && !raw &&
        (input.kind == ChunkKind::Environment || input.kind == ChunkKind::Paragraph ||
         input.kind == ChunkKind::Heading)) {
        b.last = std::exchange(input.trees->last, nullptr);
        if (b.last && b.last->declared == input.declared && b.last->bibliography == input.bibliography &&
            b.last->kind == input.kind) {
            const auto& before = b.last->text;
            const auto shared = std::ranges::mismatch(before, input.text).in1 - before.begin();
            b.unchanged = Local{static_cast<std::size_t>(shared)};
            const auto rest = std::min(before.size(), input.text.size()) - static_cast<std::size_t>(shared);
            b.unchanged_end = static_cast<std::size_t>(
                std::mismatch(before.rbegin(), before.rbegin() + static_cast<std::ptrdiff_t>(rest),
                              input.text.rbegin())
                    .first -
                before.rbegin());
            b.grown =
                static_cast<std::ptrdiff_t>(input.text.size()) - static_cast<std::ptrdiff_t>(before.size());
        } else {
            b.last.reset();
        }
        if (auto tail = std::exchange(input.trees->tail, nullptr);
            tail && tail->declared == input.declared && tail->bibliography == input.bibliography &&
            tail->kind == input.kind && !tail->marks.empty()) {
            const auto& before = tail->text;
            const auto rest = std::min(before.size(), input.text.size());
            b.tail_unchanged_end = static_cast<std::size_t>(
                std::mismatch(before.rbegin(), before.rbegin() + static_cast<std::ptrdiff_t>(rest),
                              input.text.rbegin())
                    .first -
                before.rbegin());
            b.tail = std::move(tail);
        }
        // The paragraph that Enter parts is the last build of the chunk that keeps its id and the tail of the
        // other: this build takes from its own copy what it moves on.
        if (b.last && b.last.use_count() > 1) {
            b.last = std::make_shared<LastBuild>(*b.last);
        }
        b.trees = input.trees;
        b.next = std::make_shared<LastBuild>();
        b.next->build = next_build.fetch_add(1, std::memory_order_relaxed);
        // Most of a long list's items are taken again: room for them all, rather than moving them over and
        // over as the lists grow.
        if (b.last && !b.last->blocks.empty()) {
            const auto& last_block = b.last->blocks.back();
            b.next->blocks.reserve(b.last->blocks.size() + 1);
            b.leaves.reserve(last_block.after.leaves + 1);
            b.constructs.reserve(last_block.after.constructs + 1);
        }
    }
    // The blank caret after the content gets its line from `finish`.
    const auto trailing_blank = blank && *blank >= input.content_len ? blank : std::nullopt;
    if (input.trees && input.kind != ChunkKind::Paragraph && input.kind != ChunkKind::Heading) {
        input.trees->pieces.clear();
        input.trees->pieces_text.clear();
        input.trees->read_in_pieces = false;
    }
    Outcome outcome;
    using Kind = ChunkKind;
    switch (input.kind) {
    case Kind::Preamble:
        outcome = {b.display(construct::preamble(), input.content_len), std::nullopt, true};
        break;
    case Kind::Heading: outcome = build_heading(b, input); break;
    case Kind::Paragraph: outcome = build_paragraph(b, input); break;
    case Kind::Environment: outcome = build_environment(b, input); break;
    case Kind::Display:
        if (is_one_display(input.body())) {
            outcome = {b.display(construct::display(), input.content_len), std::nullopt, true};
        }
        break;
    case Kind::Raw: break;
    case Kind::DocumentEnd: outcome = build_document_end(b, input); break;
    }
    b.blank = trailing_blank;
    auto view = b.finish(std::move(outcome.blocks), std::move(outcome.reason), outcome.built, raw, input);
    if (b.next && !b.fell_back && input.kind == ChunkKind::Environment) {
        view.build = b.next->build;
        if (b.last && (!b.taken.empty() || b.took_rows)) {
            view.taken = std::move(b.taken);
            view.taken_from = b.last->build;
        }
    }
    if (input.trees) {
        input.trees->blocks = b.counted;
        input.trees->nodes_taken = b.resumed_after;
        input.trees->nodes_listed = b.nodes_listed;
        input.trees->nodes_rejoined = b.rejoined;
        input.trees->list_children_walked = b.list_children_walked;
        input.trees->last.reset();
        if (b.next && !b.fell_back) {
            auto& next = *b.next;
            // The last build's copy of the text, written over.
            if (b.last) {
                next.text = std::move(b.last->text);
            }
            next.text.assign(input.text);
            next.caret = caret;
            next.declared = input.declared;
            next.bibliography = input.bibliography;
            next.kind = input.kind;
            next.first_reading = input.trees->first_reading;
            if (!next.marks.empty()) {
                next.content_len = input.content_len;
                next.leaves = view.leaves;
                next.constructs = view.constructs;
                next.tables = view.tables;
                next.skipped = view.printed;
                if (const auto* formulas = b.misread_formulas()) {
                    next.text_formulas = *formulas;
                }
            }
            input.trees->last = std::move(b.next);
        }
    }
    return view;
}

std::optional<Local> blank_caret(const ChunkInput& input, const Caret& caret) {
    const auto at = caret.collapsed();
    if (!at) {
        return std::nullopt;
    }
    const auto c = at->value();
    const auto text = input.text;
    if (*at == input.content_len || c > text.size() || !(c < text.size() || input.last)) {
        return std::nullopt;
    }
    if (*at > input.content_len) {
        if (!local_slice(text, {input.content_len, *at}).contains('\n')) {
            return std::nullopt;
        }
        return Local{line_start(text, c)};
    }
    const auto before = text.substr(0, c).rfind('\n');
    if (before == std::string_view::npos) {
        return std::nullopt;
    }
    const auto start = before + 1;
    const auto end = line_end(text, c);
    if (!is_blank(text.substr(start, end - start))) {
        return std::nullopt;
    }
    return Local{start};
}

Touched touched(const std::vector<Occurrence>& constructs, const ChunkInput& input, const Caret& caret,
                bool raw) {
    Touched state;
    for (const auto& occurrence : constructs) {
        if (occurrence.area.touched_by(caret)) {
            state.starts.push_back(occurrence.start);
        }
    }
    std::ranges::stable_sort(state.starts);
    state.blank_caret = blank_caret(input, caret);
    state.raw = raw;
    return state;
}

bool is_current(const ChunkView& view, const ChunkInput& input, const Caret& caret, bool raw) {
    const auto state = touched(view.constructs, input, caret, raw);
    if (state.raw != view.raw || state.starts != view.touched || state.blank_caret != view.blank_caret) {
        return false;
    }
    const auto at = caret.collapsed();
    for (const auto& table : view.tables) {
        std::optional<Local> wanted;
        if (at) {
            for (const auto& row : table.table.rows) {
                for (const auto& cell : row.cells) {
                    if (*at > cell.content.end && *at <= cell.after) {
                        wanted = at;
                    }
                }
            }
        }
        if (table.typing_end != wanted) {
            return false;
        }
    }
    return true;
}

}  // namespace quorbin::latex::projection::project

namespace quorbin::latex::projection {

const ViewBuilder& view_builder() {
    static const ViewBuilder builder{&project::project, &project::is_current};
    return builder;
}

}  // namespace quorbin::latex::projection
