#include "math/equation.h"

#include "latex/labels/displays.h"
#include "latex/projection/lexer.h"
#include "latex/syntax/parse.h"
#include "math/source_text.h"
#include "support/scope_exit.h"
#include "support/strings.h"
#include "syntax/cursor.h"
#include "syntax/span.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace quorbin::math {
namespace {

using syntax::Node;
using syntax::Visit;

constexpr std::array<std::string_view, 6> numbered_environments{"equation", "align",   "gather",
                                                                "multline", "flalign", "alignat"};
/// Environments that TeX takes only within math. One that no display of the syntax tree holds stands in a
/// display that the tree does not see, opened by a shorthand of the preamble (`\be` for `\begin{equation}`,
/// say): alone on a page, TeX would refuse it.
constexpr std::array<std::string_view, 5> inner_environments{"aligned", "alignedat", "array", "gathered",
                                                             "split"};

std::string_view environment_name(Node node, std::string_view text) {
    const auto begin = node.child(0);
    const auto name = begin && begin->kind() == "begin" ? begin->field("name") : std::nullopt;
    return name ? latex::braced(name->text(text)) : std::string_view();
}

std::optional<std::string_view> between(std::string_view text, std::string_view open,
                                        std::string_view close) {
    return consume_prefix(text, open) ? strip_suffix(text, close) : std::nullopt;
}

/// `formula` without its dollars, or without its pair of brackets.
std::string_view undelimited(std::string_view formula, std::string_view dollars, std::string_view open,
                             std::string_view close) {
    return between(formula, dollars, dollars).value_or(between(formula, open, close).value_or(formula));
}

std::string in_minipage(std::string_view source) {
    return fmt::format(R"(\begin{{minipage}}{{\linewidth}}{}\end{{minipage}})", source);
}

/// The environment with markers in place of its numbers, which would be wrong outside its document.
std::string unnumbered(std::string_view source, std::string_view name) {
    std::string marked;
    size_t copied = 0;
    if (std::ranges::count(numbered_environments, name) > 0) {
        for (const size_t end : latex::labels::numbered_line_ends(source).value_or(std::vector<size_t>())) {
            marked += slice(source, {std::exchange(copied, end), end});
            marked += number_marker;
        }
    }
    marked += slice_from(source, copied);
    for (const std::string_view environment : numbered_environments) {
        for (const std::string_view command : {"begin", "end"}) {
            const std::string head = fmt::format("\\{}{{{}", command, environment);
            marked = replace_all(marked, fmt::format("{}}}", head), fmt::format("{}*}}", head));
        }
    }
    return marked;
}

/// A float cannot be typeset in a box unless it is fixed in place.
std::string fixed_algorithm(std::string_view source, std::string_view name) {
    const std::string_view body = without_suffix(slice_from(source, header_end(source, name).value_or(0)),
                                                 fmt::format("\\end{{{}}}", name));
    return fmt::format(R"(\begin{{algorithm}}[H]{}\end{{algorithm}})", body);
}

bool is_tag(Node node, std::string_view text) {
    if (node.kind() != "generic_command")
        return false;
    const auto command = node.field("command");
    return command && (command->text(text) == "\\tag" || command->text(text) == "\\tag*");
}

/// Whether `node` holds a node that `wanted` takes.
bool holds(Node node, std::string_view text, bool (*wanted)(Node, std::string_view)) {
    bool found = false;
    syntax::walk(node, [&](Node inner) {
        found = wanted(inner, text);
        return found ? Visit::Stop : Visit::Descend;
    });
    return found;
}

/// Whether `node` holds a split or a `\tag`, which TeX takes in a display but not in a formula of the display
/// style.
bool needs_a_display(Node node, std::string_view text) {
    return holds(node, text, [](Node inner, std::string_view text) {
        return is_tag(inner, text) ||
               (inner.kind() == "math_environment" && environment_name(inner, text) == "split");
    });
}

size_t last_line(Node node) {
    return node.span().end_point.row;
}

std::optional<Equation> math_at(Node node, std::string_view text) {
    if (node.kind() == "math_environment") {
        const std::string_view name = environment_name(node, text);
        std::string source = unnumbered(node.text(text), name);
        if (std::ranges::count(inner_environments, name) > 0)
            source = fmt::format("\\[{}\\]", source);
        return Equation{in_minipage(source), last_line(node)};
    }
    // An inline formula that holds an array or the like is pictured whole, with the delimiters around it, as
    // it stands in the text.
    if (node.kind() == "inline_formula" &&
        holds(node, text, [](Node inner, std::string_view) { return inner.kind() == "math_environment"; }))
        return Equation{in_minipage(node.text(text)), last_line(node)};
    if (node.kind() == "displayed_equation") {
        const std::string_view body = undelimited(node.text(text), "$$", "\\[", "\\]");
        if (needs_a_display(node, text))
            return Equation{in_minipage(fmt::format("\\[{}\\]", body)), last_line(node)};
        return Equation{fmt::format("$\\displaystyle {}$", body), last_line(node)};
    }
    return std::nullopt;
}

std::optional<Equation> picture_at(Node node, std::string_view text) {
    if (node.kind() != "generic_environment")
        return math_at(node, text);
    const std::string_view name = environment_name(node, text);
    const std::string_view source = node.text(text);
    if (name == "tikzpicture")
        return Equation{std::string(source), last_line(node), Diagram::Tikz};
    if (name == "algorithmic")
        return Equation{in_minipage(source), last_line(node), Diagram::Algorithm};
    if (name == "algorithm" || name == "algorithm*")
        return Equation{in_minipage(fixed_algorithm(source, name)), last_line(node), Diagram::Algorithm};
    return std::nullopt;
}

/// A picture that the visual editor shows by itself, in the middle of its column.
std::optional<Equation> shown_alone_at(Node node, std::string_view text) {
    auto picture = picture_at(node, text);
    if (picture && !picture->diagram)
        picture->centred = holds(node, text, is_tag);
    return picture;
}

/// Where the body of a `\def` stands: the tree ends the definition at the name, and its parameters lie
/// between.
std::optional<Range> def_body(Node definition) {
    for (auto next = definition.next_sibling(); next; next = next->next_sibling()) {
        if (next->kind() == "curly_group")
            return next->range();
        if (next->kind() != "text" && next->kind() != "word")
            return std::nullopt;
    }
    return std::nullopt;
}

/// The outermost nodes of `root` that `read` makes a picture of, and that lie within `within`, or with
/// `overlapping` that reach into it; where each stands goes to `places`, if given.
std::vector<Equation> collect_in(Node root, std::string_view text,
                                 std::optional<Equation> (*read)(Node, std::string_view), Range within,
                                 std::vector<Range>* places = nullptr, bool overlapping = false) {
    std::vector<Equation> found;
    std::optional<Range> body_of_def;
    syntax::walk(root, [&](Node node) {
        const std::string_view kind = node.kind();
        if (node.end() <= within.start || node.start() >= within.end || node.child_count() == 0) {
            // The body of a definition before `within` may reach into it.
            if (kind == "old_command_definition")
                body_of_def = def_body(node);
            return Visit::Skip;
        }
        // A definition's body is no formula of the text, and holds its arguments' `#1`: a comment, a
        // verbatim text, a key or a path holds none either.
        if (latex::is_skipped(kind) || node.range() == body_of_def) {
            if (kind == "old_command_definition")
                body_of_def = def_body(node);
            return Visit::Skip;
        }
        auto picture = read(node, text);
        // An inline formula is pictured whole, or not at all.
        if (!picture)
            return kind == "inline_formula" ? Visit::Skip : Visit::Descend;
        if (overlapping || (node.start() >= within.start && node.end() <= within.end)) {
            found.push_back(std::move(*picture));
            if (places)
                places->push_back(node.range());
        }
        return Visit::Skip;
    });
    return found;
}

/// The syntax tree of `text`, in which two formulas side by side, as `$a$$b$`, are two: the grammar takes the
/// pair of dollars between them for a display's. A formula left open ends with its paragraph, as at the
/// `\begin` of one of `theorems`. Its nodes are read in `text` itself.
std::optional<syntax::Tree> parse_apart(std::string_view text, const syntax::Budget& budget = {},
                                        const latex::projection::TheoremNames& theorems = {}) {
    const auto apart = latex::projection::formulas_apart(text, theorems);
    return latex::parse(apart ? std::string_view(*apart) : text, budget);
}

/// How a whole tree of a text is read, as `parse_apart` reads it.
latex::WholeTree::Apart apart_with(const latex::projection::TheoremNames& theorems) {
    return {[theorems](std::string_view text) { return latex::projection::formulas_apart(text, theorems); },
            theorems.key()};
}

/// The outermost nodes that `read` makes a picture of.
std::vector<Equation> collect(std::string_view text, std::optional<Equation> (*read)(Node, std::string_view),
                              const latex::projection::TheoremNames& theorems = {}) {
    const auto tree = parse_apart(text, {}, theorems);
    return tree ? collect_in(tree->root(), text, read, {0, text.size()}) : std::vector<Equation>();
}

}  // namespace

std::vector<Equation> find(std::string_view text, const latex::projection::TheoremNames& theorems) {
    return collect(text, math_at, theorems);
}

std::optional<std::vector<Equation>> FormulaFinder::find(std::shared_ptr<const std::string> shared,
                                                         std::stop_token stop,
                                                         const latex::projection::TheoremNames& theorems) {
    const std::scoped_lock lock(mutex_);
    const std::string_view text = *shared;
    // The parts of this call, which stand in for those of the last one only once it has read them all.
    std::vector<Placed> placed;
    bool read_in_parts = false;
    const ScopeExit replace_placed(
        [&] { kept_.placed = read_in_parts ? std::move(placed) : std::vector<Placed>{}; });
    std::size_t looked_at = 0;
    const ScopeExit count_looked_at([&] { last_looked_at_ = looked_at; });
    const std::vector<latex::projection::Cut> cuts = kept_.start(shared, theorems);
    // The tree of a rest read in one piece is kept only while the text has one.
    bool has_rest = !cuts.empty() && cuts.back().rest;
    const ScopeExit keep_rest([&] {
        if (!has_rest && !stop.stop_requested()) {
            rest_.reset();
            last_rest_.reset();
        }
    });
    // Keeps what this call read beside what was read before, for when the text reads in parts again.
    const auto keep = [&](std::size_t parts) { kept_.parts.keep_beside(std::max(parts, kept_.last_count)); };
    last_read_whole_ = false;
    const auto read_whole = [&]() -> std::optional<std::vector<Equation>> {
        last_read_whole_ = true;
        // Read with formulas side by side apart, as the spelling reads the same version, which shares it.
        const auto whole = latex::WholeTree::of(shared, stop, apart_with(kept_.theorems));
        // A reading cancelled while it waited for its turn, or while it parsed, made no tree of the text.
        last_read_ = whole ? text.size() : 0;
        if (!whole)
            return std::nullopt;
        return collect_in(whole->root(), text, math_at, {0, text.size()});
    };
    if (cuts.empty())
        return read_whole();

    std::vector<Equation> found;
    std::size_t read = 0;
    // All before `from`, which ends line `at`, reads alone, and so as it reads in the whole text: the rest is
    // read in one piece from there, behind `before`, as the whole text reads it, rather than with all before
    // it, which would make a tree of the whole book for a brace typed near its end. Without `kept`, it is
    // read afresh and not kept for the next reading: one read within a formula's environment left open reads
    // otherwise than one behind the document's beginning alone, from which a later one would be read again
    // about what changed.
    const auto read_rest = [&](std::size_t from, std::string_view before, size_t at,
                               bool kept = true) -> std::optional<std::vector<Equation>> {
        keep(cuts.size());
        last_read_whole_ = true;
        has_rest = true;
        const auto rest = latex::WholeTree::of_rest(shared, from, before, stop, apart_with(kept_.theorems),
                                                    kept ? &rest_ : nullptr);
        last_read_ = read;
        if (!rest)
            return std::nullopt;
        const auto before_lines = static_cast<size_t>(std::ranges::count(before, '\n'));
        for (Picture& picture :
             rest_pictures(*rest, std::string(before).append(text.substr(from)), before.size(), last_read_)) {
            if (picture.at.start < before.size())
                continue;
            picture.equation.line = picture.equation.line - before_lines + at;
            found.push_back(std::move(picture.equation));
        }
        return std::move(found);
    };
    using Missed = latex::projection::KeptParts<Part>::Missed;
    Missed missed = Missed::No;
    // The key of the part of `cut` over `range`: taken over, found among those read before, or read now.
    // None if `stop` ends it, or where two parts have one hash, as `missed` tells.
    const auto part_at = [&](const latex::projection::Cut& cut, Range range) -> std::optional<std::uint64_t> {
        const std::uint64_t framed = latex::projection::frame_key(cut);
        std::uint64_t key = 0;
        if (const auto known = kept_.known_part(shared, range, framed, key, looked_at, missed);
            known || missed != Missed::No)
            return known;
        const std::string_view bytes = slice(text, range);
        std::optional<std::vector<Picture>> pictures;
        std::string left_open;
        // Where the cuts were carried over, the chunks that an edit touched may not read alone as they do in
        // the part.
        if (!kept_.placed.empty() && !framed && !kept_.text.carried() && !kept_.read_left_open) {
            pictures = around_edit(text, range, read, stop);
            if (!pictures && stop.stop_requested()) {
                missed = Missed::Stopped;
                return std::nullopt;
            }
        }
        if (!pictures) {
            const std::string read_as = std::string(cut.before).append(bytes).append(cut.after);
            // The rest of a book from a proof left open is long: the other readings of this version
            // share its tree.
            std::optional<latex::WholeTree> rest;
            std::optional<syntax::Tree> alone;
            if (cut.rest) {
                rest = latex::WholeTree::of_rest(shared, range.start, cut.before, stop,
                                                 apart_with(kept_.theorems), &rest_);
                last_read_whole_ = true;
            } else if (const auto turn = latex::LongTreeTurn::take(read_as.size(), stop)) {
                // Cuts carried over an edit may join many parts into one.
                alone = parse_apart(read_as, {.stop = stop}, kept_.theorems);
            }
            if (!rest && !alone) {
                missed = Missed::Stopped;
                return std::nullopt;
            }
            const Node root = rest ? rest->root() : alone->root();
            // Read alone it is broken, and so what follows it may read differently in the whole text; but
            // where it only begins a formula's environment that runs on to the text's end, it reads as it
            // does there, and the parts after it are read within that environment.
            if (!cut.rest && !latex::projection::reads_as_in_text(root, read_as, cut)) {
                if (framed == 0)
                    left_open = latex::projection::formula_left_open(root, read_as, kept_.theorems)
                                    .value_or(std::string());
                if (left_open.empty()) {
                    read += bytes.size();
                    return kept_.parts.add(key, Part{{shared, range, framed, false}});
                }
            }
            pictures.emplace();
            const Range part = Range::sized(cut.before.size(), bytes.size());
            if (rest) {
                for (Picture& picture : rest_pictures(*rest, read_as, part.start, read)) {
                    if (part.contains(picture.at))
                        pictures->push_back({std::move(picture.equation),
                                             picture.at.shifted(-static_cast<std::ptrdiff_t>(part.start))});
                }
            } else {
                std::vector<Range> places;
                std::vector<Equation> equations = collect_in(root, read_as, math_at, part, &places);
                for (size_t i = 0; i < equations.size(); ++i)
                    pictures->push_back({std::move(equations[i]),
                                         places[i].shifted(-static_cast<std::ptrdiff_t>(part.start))});
                read += bytes.size();
            }
        }
        // Each ends on the line of the end of its source.
        size_t lines = 0;
        size_t counted = 0;
        for (Picture& picture : *pictures) {
            lines += static_cast<size_t>(
                std::ranges::count(bytes.substr(counted, picture.at.end - counted), '\n'));
            counted = picture.at.end;
            picture.equation.line = lines;
        }
        lines += static_cast<size_t>(std::ranges::count(bytes.substr(counted), '\n'));
        const bool whole = left_open.empty();
        return kept_.parts.add(key, Part{{shared, range, framed, whole, cut.rest, std::move(left_open)},
                                         lines,
                                         std::move(*pictures)});
    };
    const auto part_range = [&](std::size_t index) {
        return Range{index == 0 ? 0 : cuts[index - 1].end, cuts[index].end};
    };
    // The pictures of the body from the part at `broken_at`, which reads with an error alone, read with the
    // parts after it up to where that reading falls back in step with theirs, their lines counted from
    // `from_line`, and the part from which those stand for it. None where it does not within a window of a
    // few dozen parts, or where `missed` tells why.
    struct Window {
        std::size_t resume = 0;
        std::vector<Equation> equations;
        /// Whether the parts from `resume` on lie within the error that the grammar made of the document's
        /// environment.
        bool in_error = false;
    };
    std::vector<latex::projection::KeptWindow<std::vector<Equation>>> windows;
    const ScopeExit keep_windows([&] {
        if (!stop.stop_requested())
            kept_.windows = std::move(windows);
    });
    const auto read_window = [&](std::size_t broken_at, size_t from_line) -> std::optional<Window> {
        const std::size_t from = part_range(broken_at).start;
        // Lines counted from the window's start, and from `from_line` as given.
        const auto given = [&](std::vector<Equation> equations) {
            for (Equation& equation : equations)
                equation.line += from_line;
            return equations;
        };
        if (const auto earlier = std::ranges::find_if(
                kept_.windows, [&](const auto& window) { return window.holds(text, cuts, broken_at, from); });
            earlier != kept_.windows.end()) {
            windows.push_back(*earlier);
            return Window{broken_at + earlier->stood_for, given(earlier->result), earlier->in_error};
        }
        const std::string_view frame = latex::projection::rest_frame;
        // A window reaches neither the document's end, a part of its own, nor the rest from a part left open.
        for (std::size_t count = latex::projection::window_parts;
             count <= 8 * latex::projection::window_parts && broken_at + count + 1 < cuts.size() &&
             !cuts[broken_at + count].rest;
             count *= 2) {
            const std::size_t last = broken_at + count;
            const std::size_t end = cuts[last].end;
            const std::string read_as = std::string(frame)
                                            .append(text.substr(from, end - from))
                                            .append(latex::projection::body_end_frame);
            std::optional<syntax::Tree> tree;
            if (const auto turn = latex::LongTreeTurn::take(read_as.size(), stop))
                tree = parse_apart(read_as, {.stop = stop}, kept_.theorems);
            if (!tree) {
                missed = Missed::Stopped;
                return std::nullopt;
            }
            read += end - from;
            // Where the bytes of the text at `at` stand in the window's.
            const auto in_window = [&](std::size_t at) { return frame.size() + at - from; };
            const auto alike = [&](std::size_t index) {
                const Range range = part_range(index);
                const std::optional<std::uint64_t> key =
                    missed == Missed::No ? part_at(cuts[index], range) : std::nullopt;
                if (!key || !kept_.parts.at(*key).whole)
                    return false;
                const std::vector<Picture>& alone = kept_.parts.at(*key).pictures;
                std::vector<Range> places;
                const std::vector<Equation> equations = collect_in(
                    tree->root(), read_as, math_at, {in_window(range.start), in_window(range.end)}, &places);
                if (equations.size() != alone.size())
                    return false;
                for (size_t i = 0; i < equations.size(); ++i) {
                    const Equation& own = alone[i].equation;
                    if (equations[i].source != own.source || equations[i].diagram != own.diagram ||
                        equations[i].whole_height != own.whole_height ||
                        equations[i].centred != own.centred ||
                        places[i].shifted(-static_cast<std::ptrdiff_t>(in_window(range.start))) !=
                            alone[i].at)
                        return false;
                }
                return true;
            };
            // The document's end, read alone, holds no formulas.
            const bool ends_alike =
                collect_in(tree->root(), read_as, math_at, {in_window(end), read_as.size()}).empty();
            const std::optional<std::size_t> resume = latex::projection::back_in_step(
                tree->root(), broken_at, last, ends_alike,
                [&](std::size_t index) { return in_window(part_range(index).start); }, alike);
            if (missed != Missed::No)
                return std::nullopt;
            if (resume) {
                const auto frame_lines = static_cast<size_t>(std::ranges::count(frame, '\n'));
                std::vector<Equation> equations = collect_in(
                    tree->root(), read_as, math_at, {in_window(from), in_window(part_range(*resume).start)});
                for (Equation& equation : equations)
                    equation.line -= frame_lines;
                const bool in_error =
                    latex::open_at(tree->root(), latex::projection::document_in_frame,
                                   in_window(part_range(*resume).start)) == latex::OpenAt::ParagraphsInError;
                latex::projection::KeptWindow<std::vector<Equation>> window{
                    std::string(text.substr(from, end - from)),
                    {},
                    *resume - broken_at,
                    std::move(equations),
                    in_error};
                for (std::size_t index = broken_at; index <= last; ++index)
                    window.ends.push_back(cuts[index].end - from);
                windows.push_back(window);
                return Window{*resume, given(std::move(window.result)), in_error};
            }
        }
        return std::nullopt;
    };
    const auto stopped = [&]() -> std::optional<std::vector<Equation>> {
        keep(cuts.size());
        return std::nullopt;
    };

    // Whether a window stood for some parts, which the next call then finds by their bytes.
    bool windowed = false;
    // Where the first window that fell back in step within the error that the grammar made of the document's
    // environment was read from, on which line, and how many pictures came before it. A part after it that
    // reads with an error alone is read with that one: behind a frame of its own, an `\end` in it may close
    // the document's environment, which in the whole text the error has left unpaired.
    struct InError {
        std::size_t from = 0;
        size_t line = 0;
        std::size_t found = 0;
    };
    std::optional<InError> in_error;
    size_t line = 0;
    // Where the part that begins a formula's environment left open to the text's end starts, with how many
    // formulas and lines came before it: a part within it that does not read there as alone has the rest read
    // from there, or from itself on within the environment.
    struct LeftOpen {
        std::size_t from = 0;
        std::size_t found = 0;
        std::size_t line = 0;
    };
    std::optional<LeftOpen> left_open;
    // Where a part that the cuts did not tell leaves such an environment open, what the parts after it are
    // read behind, and its `\begin`.
    std::string open_frame;
    std::string_view open_within;
    bool read_left_open = false;
    for (std::size_t index = 0; index < cuts.size();) {
        if (stop.stop_requested())
            return stopped();
        const Range range = part_range(index);
        latex::projection::Cut cut = cuts[index];
        if (!open_within.empty())
            cut = {cut.end, open_frame, {}, false, open_within};
        const std::optional<std::uint64_t> key = part_at(cut, range);
        if (key && !kept_.parts.at(*key).whole && left_open) {
            // Where the chunks find that environment still left open alone, this part ends nothing begun
            // before it: those before it read within the environment as they do in the whole text, and so
            // does all from this one on, read within it. Else all from the part that begins it is the rest.
            if (!kept_.text.carried() && kept_.text.cuts_within_formula())
                return read_rest(range.start, open_frame, line, false);
            found.resize(left_open->found);
            return read_rest(left_open->from, latex::projection::rest_frame, left_open->line);
        }
        if (key && !kept_.parts.at(*key).whole && !kept_.parts.at(*key).left_open.empty() && !left_open) {
            // It begins a formula's environment that runs on to the text's end: read as it stands, it reads
            // as in the whole text, and the parts after it are read within that environment.
            const Part& part = kept_.parts.at(*key);
            left_open = LeftOpen{range.start, found.size(), line};
            open_frame = std::string(latex::projection::rest_frame).append(part.left_open).append("\n");
            open_within = std::string_view(open_frame)
                              .substr(latex::projection::rest_frame.size(), part.left_open.size());
            read_left_open = true;
            for (const Picture& picture : part.pictures)
                found.push_back(
                    {picture.equation.source, picture.equation.line + line, picture.equation.diagram});
            line += part.lines;
            ++index;
            continue;
        }
        if (key && !kept_.parts.at(*key).whole) {
            if (in_error) {
                found.resize(in_error->found);
                return read_rest(in_error->from, latex::projection::rest_frame, in_error->line);
            }
            if (range.start > 0 && latex::projection::windows_end_as_text(cuts)) {
                if (std::optional<Window> window = read_window(index, line)) {
                    if (window->in_error)
                        in_error = InError{range.start, line, found.size()};
                    std::ranges::move(window->equations, std::back_inserter(found));
                    windowed = true;
                    const Range stood_for{range.start, part_range(window->resume).start};
                    line += static_cast<size_t>(std::ranges::count(slice(text, stood_for), '\n'));
                    index = window->resume;
                    continue;
                }
            }
            if (missed == Missed::No)
                return read_rest(range.start,
                                 range.start == 0 ? cuts[index].before : latex::projection::rest_frame, line);
        }
        if (!key) {
            if (missed == Missed::SharedHash) {
                keep(cuts.size());
                return read_whole();
            }
            return stopped();
        }
        const Part& part = kept_.parts.at(*key);
        for (const Picture& picture : part.pictures)
            found.push_back(
                {picture.equation.source, picture.equation.line + line, picture.equation.diagram});
        line += part.lines;
        placed.push_back({range, *key});
        ++index;
    }
    read_in_parts = !windowed;
    kept_.read_left_open = read_left_open;
    last_read_ = read;
    if (cuts.back().rest) {
        // The rest stands for many parts of the text once the environment is ended: those read before are
        // kept for then, as while the text is read whole. The rests of other versions are not: each holds
        // its version of the text, and a key typed in the rest makes a new one at every pause.
        kept_.parts.drop_rests();
        keep(kept_.last_count);
        return found;
    }
    kept_.last_count = cuts.size();
    // Carried over an edit, the cuts may join parts into one, and a window stands for the parts it read:
    // those read before are kept for when the text is cut by its own chunks again, or mended.
    if (kept_.text.carried() || windowed)
        keep(cuts.size());
    else
        kept_.parts.keep_found();
    return found;
}

std::vector<FormulaFinder::Picture> FormulaFinder::rest_pictures(const latex::WholeTree& tree,
                                                                 std::string read_as, std::size_t frame,
                                                                 std::size_t& read) {
    const std::optional<std::uint64_t> reading = tree.reading();
    const auto alike = reading && last_rest_ && last_rest_->theorems == kept_.theorems
                           ? tree.alike_since(last_rest_->reading)
                           : std::nullopt;
    // The pictures of the tree's nodes within `within`, or those that reach into it.
    const auto pictures_of = [&](Range within, bool overlapping) {
        std::vector<Range> places;
        std::vector<Equation> equations =
            collect_in(tree.root(), read_as, math_at, within, &places, overlapping);
        std::vector<Picture> pictures;
        pictures.reserve(equations.size());
        for (size_t i = 0; i < equations.size(); ++i)
            pictures.push_back({std::move(equations[i]), places[i]});
        return pictures;
    };
    std::vector<Picture> pictures;
    if (alike) {
        // Outside what the edits since the last rest changed, its pictures stand as they stood, moved with
        // the text; within it, and wherever a picture that reaches into it lies, they are found again.
        const std::string_view before = last_rest_->read_as;
        const std::string_view after = read_as;
        const auto [front, back] = shared_ends(before, after, alike->first, alike->second);
        const std::size_t start = line_start(after, front);
        const std::size_t end = std::min(line_end(after, after.size() - back) + 1, after.size());
        std::vector<Picture> found = pictures_of({start, end}, true);
        const std::size_t low = found.empty() ? start : std::min(start, found.front().at.start);
        const std::size_t high = found.empty() ? end : std::max(end, found.back().at.end);
        const std::size_t old_high = high + before.size() - after.size();
        const auto moved =
            static_cast<std::ptrdiff_t>(after.size()) - static_cast<std::ptrdiff_t>(before.size());
        const auto lines = [](std::string_view bytes) { return std::ranges::count(bytes, '\n'); };
        const std::ptrdiff_t lines_moved = lines(after.substr(front, after.size() - back - front)) -
                                           lines(before.substr(front, before.size() - back - front));
        for (const Picture& picture : last_rest_->pictures) {
            if (picture.at.end <= low)
                pictures.push_back(picture);
        }
        std::ranges::move(found, std::back_inserter(pictures));
        for (const Picture& picture : last_rest_->pictures) {
            if (picture.at.start >= old_high) {
                Picture kept = picture;
                kept.at = kept.at.shifted(moved);
                kept.equation.line =
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kept.equation.line) + lines_moved);
                pictures.push_back(std::move(kept));
            }
        }
        read += end - start;
    } else {
        pictures = pictures_of({0, read_as.size()}, false);
        read += read_as.size() - std::min(frame, read_as.size());
    }
    last_read_whole_ = !alike;
    if (reading)
        last_rest_ = RestPictures{*reading, kept_.theorems, std::move(read_as), pictures};
    else
        last_rest_.reset();
    return pictures;
}

void FormulaFinder::pictures_between(Range range, std::ptrdiff_t to, std::vector<Picture>& pictures) const {
    if (range.empty())
        return;
    latex::projection::each_part_within(
        std::span<const Placed>(kept_.placed), range, kept_.parts, [&](const Part& part, std::size_t start) {
            for (const Picture& picture : part.pictures) {
                const Range at = picture.at.shifted(static_cast<std::ptrdiff_t>(start));
                if (at.start >= range.start && at.end <= range.end)
                    pictures.push_back({picture.equation, at.shifted(-to)});
            }
        });
}

std::optional<std::vector<FormulaFinder::Picture>>
FormulaFinder::around_edit(std::string_view text, Range range, std::size_t& read,
                           const std::stop_token& stop) const {
    return kept_.around_edit<Picture>(
        text, range, read,
        [&](Range within, std::ptrdiff_t to, std::vector<Picture>& pictures) {
            pictures_between(within, to, pictures);
        },
        [&](std::string_view bytes, std::ptrdiff_t by, std::vector<Picture>& pictures) {
            const auto tree = parse_apart(bytes, {.stop = stop}, kept_.theorems);
            if (!tree || !latex::reads_alone(tree->root(), bytes))
                return false;
            std::vector<Range> places;
            std::vector<Equation> equations =
                collect_in(tree->root(), bytes, math_at, {0, bytes.size()}, &places);
            for (size_t i = 0; i < equations.size(); ++i)
                pictures.push_back({std::move(equations[i]), places[i].shifted(by)});
            return true;
        });
}

std::size_t FormulaFinder::last_read() const {
    const std::scoped_lock lock(mutex_);
    return last_read_;
}

bool FormulaFinder::last_read_whole() const {
    const std::scoped_lock lock(mutex_);
    return last_read_whole_;
}

std::size_t FormulaFinder::last_looked_at() const {
    const std::scoped_lock lock(mutex_);
    return last_looked_at_;
}

std::optional<Equation> display(std::string_view snippet) {
    auto pictures = collect(snippet, shown_alone_at);
    return pictures.empty() ? std::nullopt : std::optional(std::move(pictures.front()));
}

std::optional<InlineBody> inline_body(std::string_view snippet) {
    // The grammar takes an empty formula for the start of a display.
    if (snippet == "$$")
        return InlineBody{0, slice(snippet, Range::at(1))};
    const auto tree = parse_apart(snippet);
    if (!tree)
        return std::nullopt;
    for (std::optional node = tree->root().descendant_for(Range::at(1)); node; node = node->parent()) {
        if (node->kind() == "inline_formula")
            return InlineBody{last_line(*node), undelimited(node->text(snippet), "$", "\\(", "\\)")};
    }
    return std::nullopt;
}

bool inline_is_blank(std::string_view snippet) {
    const auto formula = inline_body(snippet);
    return formula && is_blank(formula->body);
}

}  // namespace quorbin::math
