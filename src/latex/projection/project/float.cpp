/*
 * Turns a figure or table float into a Float block in two passes. FloatReader::parts first reads
 * the children into a list of parts in source order and checks that the text between them is
 * markup that can be hidden, calling itself through subfigure() and subfloat_body() for the floats
 * inside. It registers nothing, so a refusal there costs nothing. float_environment() then
 * registers the environment, and place() walks the list, opening leaves and pushing segments. In
 * that second pass only a table can still refuse.
 */
#include "latex/projection/project/float.h"

#include "latex/figures/figure_float.h"
#include "latex/projection/project/builder.h"
#include "support/range.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>
#include <expected>

// Figure and table floats: their parts in source order, everything between them layout markup that the view
// hides. A float that holds anything else stays LaTeX, a figure with the reason.

namespace quorbin::latex::projection::project {

namespace {

// Given wherever a float holds something the view cannot draw. For a table float the reason is
// dropped again in float_environment().
constexpr std::string_view shows_only =
    "a figure shows only images, subfigures, diagrams, captions and labels";

// Where the nodes being read stand, which decides what may appear. Only Figure admits sub-figures
// and \subfloat, so these nest one level deep. TableFloat takes tables and no images, and Subfloat
// takes no \caption, as its caption stands in brackets.
enum class Context : std::uint8_t { Figure, TableFloat, Subfigure, Subfloat };

// One piece of a float that gets a block. start and end span its source, and the next gap to be
// checked begins at end, so parts must neither overlap nor leave source order.
struct Part {
    enum class Kind : std::uint8_t { Subfloat, Subfigure, Image, Table, Caption, Label };
    Kind kind;
    std::optional<syntax::Node> node;
    // Null for a \subfloat, which registers no construct of its own; place() dereferences it for
    // the other kinds.
    const Construct* construct = nullptr;
    Local start;
    Local end;
    /// A caption: where its text lies; a sub-float's caption lies between brackets and is made of `nodes`.
    LocalRange text;
    // Set for a \caption command and empty for a bracket caption; place() uses it to choose
    // between walking this group and running `nodes`.
    std::optional<syntax::Node> long_group;
    std::vector<syntax::Node> nodes;
    /// A sub-figure's end command and where its body starts.
    std::optional<syntax::Node> end_node;
    Local body_start;
    std::vector<Part> parts;
    // Thousandths of the fraction that the width argument gives; unset when the argument is not
    // such a fraction.
    std::optional<std::uint16_t> width;
    // Not zero when the markup before this sub-float breaks the row.
    std::uint8_t row_break = 0;
    bool command = false;

    // Captions and labels do not count: a float made of them alone is refused.
    bool shows_something() const {
        return kind == Kind::Subfloat || kind == Kind::Subfigure || kind == Kind::Image ||
               kind == Kind::Table;
    }
};

using Parts = std::expected<std::vector<Part>, Refusal>;
using One = std::expected<Part, Refusal>;

// Both forms return a bare unexpected, which converts to Parts as well as to One, so each reader
// method can use them.
std::unexpected<Refusal> refuse() {
    return std::unexpected(Refusal{});
}

std::unexpected<Refusal> refuse(std::string_view reason) {
    return std::unexpected(Refusal{table::Unsupported::other(reason)});
}

}  // namespace

/// The float step's reading, kept out of the header: it works on the builder's text and registers nothing.
class FloatReader {
public:
    // Keeps a reference, so the builder must outlive the reader.
    FloatReader(Builder& builder) : b(builder) {}

    Parts parts(const std::vector<syntax::Node>& nodes, Local start, Local end, std::string_view name,
                Context context);
    One subfigure(syntax::Node node);
    One subfloat_body(syntax::Node body, std::vector<syntax::Node> caption,
                      std::optional<LocalRange> brackets);

private:
    Builder& b;
};

// Collects the parts among `nodes` between start and end. `at` is the end of the last part, and
// the text from there to the next part must be hideable markup for the environment `name`. Nodes
// that match no branch are passed over, and the check on the gap's text decides about them.
Parts FloatReader::parts(const std::vector<syntax::Node>& nodes, Local start, Local end,
                         std::string_view name, Context context) {
    const auto text = b.text;
    std::vector<Part> read;
    Local at = start;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto node = nodes[i];
        const auto kind = node.kind();
        // A line comment that float_markup can hide is left to the gap. Any other comment refuses
        // the float with a reason of its own, ahead of the general one.
        if (kind == "line_comment" && floats::float_markup(node.text(text), name) != floats::unhidable) {
            continue;
        }
        if (is_comment(node)) {
            return std::unexpected(Refusal{table::Unsupported::of(table::Unsupported::Kind::Comment)});
        }
        std::optional<Part> part;
        if (kind == "caption") {
            if (context == Context::Subfloat) {
                return refuse(shows_only);
            }
            const auto long_field = node.field("long");
            const auto long_group = long_field ? group(*long_field) : std::nullopt;
            // The text's group must close the command. Anything after it would lie inside the
            // part, where the gap check does not look.
            if (!long_group || node.has_error() || long_group->end != end_of(node)) {
                return refuse();
            }
            part = Part{Part::Kind::Caption, node,         construct::node("caption"),
                        start_of(node),      end_of(node), long_group->content(),
                        long_field};
        } else if (kind == "graphics_include") {
            if (context == Context::TableFloat) {
                return refuse(shows_only);
            }
            const auto path = node.field("path");
            const auto path_group = path ? group(*path) : std::nullopt;
            if (!path_group || node.has_error()) {
                return refuse();
            }
            // An \includegraphics with blank braces has nothing to draw, so it gets a reason of
            // its own.
            if (trim(local_slice(text, {path_group->content_start, path_group->content_end})).empty()) {
                return refuse("an image in it has no file");
            }
            part = Part{Part::Kind::Image, node, &construct::image(), start_of(node), end_of(node)};
        } else if (kind == "label_definition") {
            const auto last = node.last_child();
            const auto key = last ? group(*last) : std::nullopt;
            if (!key || key->content_start == key->content_end || node.has_error()) {
                return refuse();
            }
            // The part ends with the key's group and not with the node, so whatever the node holds
            // beyond the group is still checked as a gap.
            part =
                Part{Part::Kind::Label, node, construct::node("label_definition"), start_of(node), key->end};
        } else if (kind == "generic_command" && node.child(0) && node.child(0)->text(text) == "\\subfloat" &&
                   context == Context::Figure) {
            // Called on the spot, so that the returns inside leave only this lambda. It also moves
            // `i` past the siblings it consumes.
            auto sub = [&]() -> One {
                const auto command_end = end_of(*node.child(0));
                // With the body group as the command's own child there is no bracket caption.
                // Otherwise the caption and the body are looked for among the siblings that
                // follow.
                if (node.child_count() > 1) {
                    if (node.child_count() != 2) {
                        return refuse(shows_only);
                    }
                    auto body = subfloat_body(*node.child(1), {}, std::nullopt);
                    if (body) {
                        // subfloat_body() gives the span of the group alone. It is widened to take
                        // in the command, or \subfloat itself would be checked as gap text.
                        body->start = start_of(node);
                        body->end = std::max(end_of(*node.child(1)), end_of(node));
                    }
                    return body;
                }
                std::vector<syntax::Node> caption;
                std::optional<LocalRange> brackets;
                std::size_t next = i + 1;
                Local body_at = command_end;
                if (next < nodes.size() && nodes[next].kind() == "[" &&
                    start_of(nodes[next]) == command_end) {
                    // The bracket's tokens are siblings of the command: the caption is what lies between
                    // them, and a "]" inside a group of its own does not close it.
                    std::size_t close = next + 1;
                    while (close < nodes.size() && nodes[close].kind() != "]") {
                        ++close;
                    }
                    if (close >= nodes.size()) {
                        return refuse();
                    }
                    caption.assign(nodes.begin() + static_cast<std::ptrdiff_t>(next + 1),
                                   nodes.begin() + static_cast<std::ptrdiff_t>(close));
                    // For "\subfloat[A]{B}" at offset 0 the command ends at 9, the brackets span 9
                    // to 12, and the body must start at 12.
                    brackets = LocalRange{command_end, end_of(nodes[close])};
                    body_at = end_of(nodes[close]);
                    next = close + 1;
                }
                // The body must touch the command or the closing bracket; even a space between
                // them refuses the figure.
                if (next >= nodes.size() || start_of(nodes[next]) != body_at) {
                    return refuse(shows_only);
                }
                auto body = subfloat_body(nodes[next], std::move(caption), brackets);
                if (body) {
                    body->start = start_of(node);
                    body->end = std::max(end_of(nodes[next]), end_of(node));
                }
                // The loop's own increment then steps past the body, whose contents would
                // otherwise be read a second time as parts of the outer figure.
                i = next;
                return body;
            }();
            if (!sub) {
                return std::unexpected(sub.error());
            }
            part = std::move(*sub);
        } else if (kind == "generic_environment" || kind == "math_environment") {
            const auto first = node.child(0);
            const auto environment = first ? begin_environment(*first, text) : std::nullopt;
            if (!environment) {
                return refuse(shows_only);
            }
            // Null for an environment with no known construct, hence the tests below before it is
            // used.
            const auto* construct = construct::environment(environment->name);
            if (environment->name == "subfigure" && context == Context::Figure) {
                auto sub = subfigure(node);
                if (!sub) {
                    return std::unexpected(sub.error());
                }
                part = std::move(*sub);
            } else if (context == Context::TableFloat && construct &&
                       construct->role == ConstructRole::Tabular) {
                part = Part{Part::Kind::Table, node, construct, start_of(node), end_of(node)};
            } else if (context != Context::TableFloat && construct && construct->is_display() &&
                       !node.has_error()) {
                part = Part{Part::Kind::Image, node, construct, start_of(node), end_of(node)};
            } else {
                return refuse(shows_only);
            }
        }
        // Not a part, so `at` stays put and the node's text falls into the next gap to be checked.
        if (!part) {
            continue;
        }
        const auto markup = floats::float_markup(local_slice(text, {at, part->start}), name);
        if (markup == floats::unhidable) {
            return refuse(shows_only);
        }
        // The gap before a sub-float tells whether it starts a new row; for other parts the row
        // break is only hidden.
        if (part->kind == Part::Kind::Subfloat || part->kind == Part::Kind::Subfigure) {
            part->row_break = markup & floats::row_break;
        }
        at = part->end;
        read.push_back(std::move(*part));
    }
    // The text after the last part, or the whole range when no part was found, has to pass the
    // same check.
    if (floats::float_markup(local_slice(text, {at, end}), name) == floats::unhidable) {
        return refuse(shows_only);
    }
    if (std::ranges::none_of(read, &Part::shows_something)) {
        return refuse("it has no image");
    }
    return read;
}

// Reads a subfigure environment: an optional width group right after the begin command, then a
// body read by parts(). A width group that does not touch the begin command is not taken as a
// width and stays in the body.
One FloatReader::subfigure(syntax::Node node) {
    const auto text = b.text;
    std::vector<syntax::Node> children;
    flat(node, 0, children);
    if (children.size() < 2) {
        return refuse();
    }
    const auto environment = matched_env(children.front(), children.back(), text);
    if (!environment) {
        return refuse();
    }
    Part part{Part::Kind::Subfigure, node, &construct::subfigure(), start_of(node), end_of(node)};
    part.end_node = children.back();
    std::size_t body_index = 1;
    part.body_start = end_of(children.front());
    if (children.size() > 2) {
        const auto width = group(children[1]);
        if (children[1].kind() == "curly_group" && width && width->start == end_of(children.front())) {
            const auto content = local_slice(text, {width->content_start, width->content_end});
            // The prefix puts the bare argument in the form of an image's width option, which
            // width_fraction reads. An argument it cannot read leaves the width unset, but the
            // group is still skipped as part of the head.
            if (const auto fraction = latex::figures::width_fraction("width=" + std::string(content))) {
                // Multiplied in single precision, as the fraction was read: 0.45 gives 450.
                part.width = static_cast<std::uint16_t>(std::min(65535.0f, *fraction * 1000.0f));
            }
            body_index = 2;
            part.body_start = width->end;
        }
    }
    const std::vector<syntax::Node> body(children.begin() + static_cast<std::ptrdiff_t>(body_index),
                                         children.end() - 1);
    auto inner =
        parts(body, part.body_start, start_of(children.back()), environment->name, Context::Subfigure);
    if (!inner) {
        return std::unexpected(inner.error());
    }
    part.parts = std::move(*inner);
    return part;
}

// Reads the braces of a \subfloat, with the caption's nodes and bracket range passed in by the
// caller. The span it returns covers only the group; the caller widens it.
One FloatReader::subfloat_body(syntax::Node body, std::vector<syntax::Node> caption,
                               std::optional<LocalRange> brackets) {
    const auto body_group = group(body);
    if (body.kind() != "curly_group" || !body_group) {
        return refuse(shows_only);
    }
    auto children = body.children();
    // The first and last children are the braces, which are not content.
    if (children.size() >= 2) {
        children = std::vector<syntax::Node>(children.begin() + 1, children.end() - 1);
    }
    auto inner =
        parts(children, body_group->content_start, body_group->content_end, "subfloat", Context::Subfloat);
    if (!inner) {
        return std::unexpected(inner.error());
    }
    Part part{Part::Kind::Subfloat, body, nullptr, start_of(body), end_of(body)};
    part.command = true;
    if (brackets) {
        // The part spans the brackets and its text lies one character inside them: for brackets
        // from 9 to 12, the text is 10 to 11. The caption goes in ahead of the body's parts
        // because it stands first in the source.
        Part title{
            Part::Kind::Caption, std::nullopt,  construct::node("caption"),
            brackets->start,     brackets->end, {brackets->start + Local{1}, brackets->end - Local{1}}};
        title.nodes = std::move(caption);
        part.parts.push_back(std::move(title));
    }
    for (auto& one : *inner) {
        part.parts.push_back(std::move(one));
    }
    return part;
}

namespace {

// Makes one block for each part, in order, calling itself for the parts of a sub-float. On a
// refusal the blocks made so far are dropped.
std::expected<std::vector<Block>, Refusal> place(Builder& b, std::vector<Part>& parts) {
    std::vector<Block> blocks;
    for (auto& part : parts) {
        switch (part.kind) {
        case Part::Kind::Table: {
            auto table = b.tabular(*part.node, *part.construct);
            if (auto* refusal = std::get_if<Refusal>(&table)) {
                return std::unexpected(*refusal);
            }
            blocks.push_back(std::get<Block>(std::move(table)));
            break;
        }
        case Part::Kind::Image: {
            const auto leaf = b.open(part.start, leaf_role::Picture{});
            const auto registered = b.construct(*part.construct, part.start, part.end, std::nullopt);
            // One replacement character stands for the image's whole source, up to part.end.
            b.push(part.end, unicode::object_replacement, AtomSegment{Role::Whole, registered.index},
                   Style{});
            blocks.push_back(Block{block::Picture{leaf}});
            break;
        }
        case Part::Kind::Caption: {
            const auto registered = b.construct(*part.construct, part.start, part.end, std::nullopt);
            // Everything before the text, including any optional argument of \caption, belongs to
            // the begin side, and everything after it to the end side. Only the text between them
            // goes into the leaf.
            b.add_range({part.start, part.text.start}, registered.index, Role::Begin);
            b.add_range({part.text.end, part.end}, registered.index, Role::End);
            const auto leaf = b.open(part.text.start, leaf_role::Caption{});
            b.scoped([&] {
                if (part.long_group) {
                    b.walk(*part.long_group, part.text.end, Style{});
                } else {
                    b.run(part.nodes, part.text.end, Style{});
                }
            });
            blocks.push_back(Block{block::Caption{leaf}});
            break;
        }
        case Part::Kind::Label: {
            const auto node = *part.node;
            // With the cursor already at the label, its source is pushed here in three pieces that
            // meet end to end: up to the key, the key, and the closing brace. Otherwise the
            // builder's general path for nodes draws it.
            if (b.cursor == part.start) {
                const auto leaf = b.open(part.start, leaf_role::Label{});
                const auto key = group(*node.last_child());
                const auto registered =
                    b.construct(*part.construct, part.start, part.end, std::nullopt, key->content());
                b.push(key->content_start, "",
                       HiddenSegment{Hide::Prefix, Side{registered.index, Role::Begin}}, Style{});
                // A touched label shows its key as text; an untouched one shows a single
                // replacement character in the key's place.
                if (registered.touched) {
                    b.push(key->content_end, std::nullopt, TextSegment{}, Style{});
                } else {
                    b.push(key->content_end, unicode::object_replacement,
                           AtomSegment{Role::Whole, registered.index}, Style{});
                }
                b.push(part.end, "", HiddenSegment{Hide::Suffix, Side{registered.index, Role::End}}, Style{});
                blocks.push_back(Block{block::Paragraph{leaf}});
            } else {
                const auto leaf = b.open(part.start, leaf_role::Label{});
                b.node(node, Style{});
                blocks.push_back(Block{block::Paragraph{leaf}});
            }
            break;
        }
        case Part::Kind::Subfigure:
        case Part::Kind::Subfloat: {
            // Only the environment form has begin and end commands to register. This comes before
            // its parts are placed, and body_start makes the width group part of the head.
            if (part.kind == Part::Kind::Subfigure) {
                b.environment_with_header(*part.construct, *part.node->child(0), part.body_start,
                                          *part.end_node, false);
            }
            auto inner = place(b, part.parts);
            if (!inner) {
                return inner;
            }
            blocks.push_back(
                Block{block::Subfloat{std::move(*inner), part.width, part.command, part.row_break != 0}});
            break;
        }
        }
    }
    return blocks;
}

}  // namespace

// Reads the whole float before changing the builder, then registers the environment and places the
// parts. Fewer than three children means that nothing stands between the begin and end commands.
Structured Builder::float_environment(syntax::Node node, const Construct& construct) {
    std::vector<syntax::Node> children;
    flat(node, 0, children);
    if (node.kind() != "generic_environment" || children.size() < 3) {
        return Refusal{};
    }
    const auto environment = matched_env(children.front(), children.back(), text);
    if (!environment) {
        return Refusal{};
    }
    const bool table_float = construct.role == ConstructRole::TableFloat;
    const std::vector<syntax::Node> inside(children.begin() + 1, children.end() - 1);
    FloatReader reader(*this);
    // The range takes in the begin and end commands themselves, so they and any options are
    // checked as gap text along with the markup inside.
    auto parts = reader.parts(inside, start_of(children.front()), end_of(children.back()), environment->name,
                              table_float ? Context::TableFloat : Context::Figure);
    if (!parts) {
        return table_float ? Refusal{} : parts.error();
    }
    // parts() has made sure of at least one table, so past this test a table float holds exactly
    // one.
    if (table_float && std::ranges::count_if(*parts, &Part::shows_something) > 1) {
        return Refusal{};
    }
    this->environment(construct, children.front(), children.back());
    // The check comes after the reading, so a float that cannot be read is refused even while its
    // source is shown.
    if (show_source) {
        return Block{block::Float{}};
    }
    // A table that tabular() turns down refuses the whole float, with the table's own refusal
    // passed on.
    auto blocks = place(*this, *parts);
    if (!blocks) {
        return blocks.error();
    }
    return Block{block::Float{std::move(*blocks)}};
}

}  // namespace quorbin::latex::projection::project
