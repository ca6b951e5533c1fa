/*
 * Holds the table of toolbar tools and works out from it, together with a ToolbarState, what the
 * row displays. look gives one tool its tip and its disabled and selected flags, asking
 * tool_refusal whether the selection's place forbids it. plan_row splits the table between the row
 * and the overflow menu and decides where separators go. Nothing here changes the editor or keeps
 * state, so the results depend on the arguments and the constant table alone.
 */
#include "app/visual/toolbar/tools.h"

#include "app/common/insert_actions.h"
#include "app/common/workspace_actions.h"
#include "tamsi/base/input/actions.h"

#include <fmt/format.h>

namespace quorbin::application::visual::toolbar {
namespace {

using tamsi::CatalogIcon;

// Gives the table a plain function to name for each action type; the action itself is built when
// that function is called.
template <typename A>
AnyAction make() {
    return AnyAction(A{});
}

}  // namespace

// plan_row walks this array in order, so moving an entry moves it among the shown and overflowed
// tools, and `group_start` opens a new group at its entry. Undo needs no mark, as the first group
// is open from the start. Undo, Redo, Outdent and Indent set both `action` and `key_action`; Bold,
// Italic, Equation and Link set only `key_action`. The fields of an entry must keep the order in
// which ToolSpec declares them, or the initializer does not compile.
const std::array<ToolSpec, tool_count> tools = {{
    {.id = "visual-tb-undo",
     .label = "Undo",
     .tip = "Undo",
     .keys = {"⌘Z", "Ctrl+Z"},
     .action = make<tamsi::base::input::Undo>,
     .key_action = make<tamsi::base::input::Undo>,
     .icon = CatalogIcon::Undo2,
     .tool = Tool::Undo},
    {.id = "visual-tb-redo",
     .label = "Redo",
     .tip = "Redo",
     .keys = {"⇧⌘Z", "Ctrl+Shift+Z"},
     .action = make<tamsi::base::input::Redo>,
     .key_action = make<tamsi::base::input::Redo>,
     .icon = CatalogIcon::Redo2,
     .tool = Tool::Redo},
    {.id = "visual-tb-heading",
     .label = "Heading",
     .tip = "Heading level",
     .keys = {"⌥⌘1–3", "Ctrl+Alt+1–3"},
     .icon = CatalogIcon::Heading,
     .group_start = true,
     .tool = Tool::Heading},
    {.id = "visual-tb-bold",
     .label = "Bold",
     .tip = "Bold",
     .keys = {"⌘B", "Ctrl+B"},
     .key_action = make<Bold>,
     .icon = CatalogIcon::Bold,
     .group_start = true,
     .tool = Tool::Bold},
    {.id = "visual-tb-italic",
     .label = "Italic",
     .tip = "Italic",
     .keys = {"⌘I", "Ctrl+I"},
     .key_action = make<Italic>,
     .icon = CatalogIcon::Italic,
     .tool = Tool::Italic},
    {.id = "visual-tb-itemize",
     .label = "Bulleted List",
     .tip = "Bulleted list",
     .icon = CatalogIcon::List,
     .group_start = true,
     .tool = Tool::Itemize},
    {.id = "visual-tb-enumerate",
     .label = "Numbered List",
     .tip = "Numbered list",
     .icon = CatalogIcon::ListOrdered,
     .tool = Tool::Enumerate},
    {.id = "visual-tb-outdent",
     .label = "Outdent List Item",
     .tip = "Outdent list item",
     .keys = {"⌘[ or ⇧Tab", "Ctrl+[ or Shift+Tab"},
     .action = make<tamsi::base::input::Outdent>,
     .key_action = make<tamsi::base::input::Outdent>,
     .icon = CatalogIcon::ListIndentDecrease,
     .tool = Tool::Outdent},
    {.id = "visual-tb-indent",
     .label = "Indent List Item",
     .tip = "Indent list item",
     .keys = {"⌘] or Tab", "Ctrl+] or Tab"},
     .action = make<tamsi::base::input::Indent>,
     .key_action = make<tamsi::base::input::Indent>,
     .icon = CatalogIcon::ListIndentIncrease,
     .tool = Tool::Indent},
    {.id = "visual-tb-inline-math",
     .label = "Inline Math",
     .tip = "Inline math",
     .icon = CatalogIcon::Radical,
     .group_start = true,
     .tool = Tool::InlineMath},
    {.id = "visual-tb-equation",
     .label = "Equation",
     .tip = "Equation",
     .keys = {"⌥⌘E", "Ctrl+Alt+E"},
     .key_action = make<insert::Equation>,
     .icon = CatalogIcon::SquareSigma,
     .tool = Tool::Equation},
    {.id = "visual-tb-link",
     .label = "Link…",
     .tip = "Insert link",
     .keys = {"⌘K", "Ctrl+K"},
     .key_action = make<insert::Link>,
     .icon = CatalogIcon::Link,
     .group_start = true,
     .tool = Tool::Link},
    {.id = "visual-tb-footnote",
     .label = "Footnote",
     .tip = "Insert footnote",
     .icon = CatalogIcon::Superscript,
     .tool = Tool::Footnote},
    {.id = "visual-tb-cite",
     .label = "Citation",
     .tip = "Insert citation",
     .also_label = "Cite from Zotero…",
     .also_action = make<zotero_picker::CiteFromZotero>,
     .icon = CatalogIcon::Quote,
     .tool = Tool::Cite},
    {.id = "visual-tb-ref",
     .label = "Cross-Reference",
     .tip = "Insert cross-reference",
     .icon = CatalogIcon::Hash,
     .tool = Tool::Ref},
    {.id = "visual-tb-figure",
     .label = "Figure…",
     .tip = "Insert figure",
     .icon = CatalogIcon::Image,
     .tool = Tool::Figure},
    {.id = "visual-tb-table",
     .label = "Table",
     .tip = "Insert table",
     .icon = CatalogIcon::Table,
     .tool = Tool::Table},
}};

// A tool without keys keeps its bare text, with no empty brackets: "Bold" with the hint "Ctrl+B"
// becomes "Bold (Ctrl+B)", while "Insert footnote" stays as it is.
std::string with_keys(std::string_view text, os::wording::Spelling keys, os::System system) {
    const std::string_view hint = keys.on(system);
    return hint.empty() ? std::string(text) : fmt::format("{} ({})", text, hint);
}

// Drops one closing ellipsis, so "Link…" gives "Link" and "Table" is unchanged. The character
// takes several bytes in UTF-8, hence its size() rather than 1. The result is a view into `label`,
// not a copy.
std::string_view ToolSpec::plain_label() const {
    constexpr std::string_view ellipsis = "…";
    return label.ends_with(ellipsis) ? label.substr(0, label.size() - ellipsis.size()) : label;
}

// An empty result means that the place does not forbid the tool. Only `block_place` is read here;
// can_undo, can_indent and the like are applied in look.
std::optional<Place> tool_refusal(Tool tool, const ToolbarState& state) {
    if (!state.block_place)
        return std::nullopt;
    const Place place = *state.block_place;
    switch (tool) {
    // These go within a line of text, so a place that refuses a block does not stop them, except
    // for a label header.
    case Tool::Bold:
    case Tool::Italic:
    case Tool::InlineMath:
    case Tool::Link:
    case Tool::Cite:
    case Tool::Ref: return place.is_label_header() ? std::optional(place) : std::nullopt;
    // An equation is a block, so it is refused wherever `block_place` is set.
    case Tool::Equation: return place;
    case Tool::Footnote: {
        using Kind = Place::Kind;
        // Kinds left out of this list, such as a table cell or a float, let the footnote through
        // although they refuse a block.
        const bool refuses = place.is(Kind::Preamble) || place.is(Kind::Math) || place.is(Kind::Footnote) ||
                             place.is(Kind::Caption) || place.is(Kind::Heading) || place.is_label_header();
        return refuses ? std::optional(place) : std::nullopt;
    }
    // Figure and Table end up here too, so their buttons stay enabled even where a block is
    // refused.
    default: return std::nullopt;
    }
}

ToolLook look(Tool tool, const ToolbarState& state, os::System system) {
    const ToolSpec& row = spec(tool);
    ToolLook result;
    const auto refusal = tool_refusal(tool, state);
    // In a table cell the Table button offers changes to that table, so its tip changes as well. A
    // refused tool keeps its usual tip and adds the reason: "Equation (Ctrl+Alt+E): not " followed
    // by the refusal's text.
    if (tool == Tool::Table && state.in_table())
        result.tip = "Rows, columns and alignment";
    else if (refusal)
        result.tip = fmt::format("{}: not {}", row.tip_with_keys(system), refusal->text());
    else
        result.tip = row.tip_with_keys(system);

    // The four history and indent tools follow their own flags and ignore a refusal; the others
    // are disabled exactly when there is one.
    switch (tool) {
    case Tool::Undo: result.disabled = !state.can_undo; break;
    case Tool::Redo: result.disabled = !state.can_redo; break;
    case Tool::Outdent: result.disabled = !state.can_outdent; break;
    case Tool::Indent: result.disabled = !state.can_indent; break;
    default: result.disabled = refusal.has_value(); break;
    }

    using latex::editing::ListKind;
    // `state.list` is optional, and comparing an empty one with a kind gives false, so outside a
    // list neither list button is lit. Table is lit in any cell, including one in a column of set
    // width.
    switch (tool) {
    case Tool::Bold: result.selected = state.bold; break;
    case Tool::Italic: result.selected = state.italic; break;
    case Tool::Itemize: result.selected = state.list == ListKind::Itemize; break;
    case Tool::Enumerate: result.selected = state.list == ListKind::Enumerate; break;
    case Tool::Table: result.selected = state.in_table(); break;
    default: break;
    }
    return result;
}

// Plain text and the LaTeX command "paragraph" both read "Paragraph"; code that must tell them
// apart has to look at `state.heading`.
std::string_view heading_label(const ToolbarState& state) {
    if (!state.heading)
        return "Paragraph";
    constexpr std::array<std::pair<std::string_view, std::string_view>, 7> labels = {{
        {"part", "Part"},
        {"chapter", "Chapter"},
        {"section", "Section"},
        {"subsection", "Subsection"},
        {"subsubsection", "Subsubsection"},
        {"paragraph", "Paragraph"},
        {"subparagraph", "Subparagraph"},
    }};
    for (const auto& [name, label] : labels)
        if (name == *state.heading)
            return label;
    // Reached only by a name that is not in `labels`; a level added to level_names in state.cpp
    // would read "Heading" until it is added above.
    return "Heading";
}

// `shown` is a limit on rank: tools ranked below it stay in the row and the rest go to the menu,
// both in table order. With 0, every tool overflows.
RowPlan plan_row(std::size_t shown) {
    RowPlan plan;
    std::size_t group = 0;
    std::optional<std::size_t> last_shown_group;
    for (const ToolSpec& row : tools) {
        // Counted before the overflow test, so a group advances even if the tool that opens it is
        // not shown. If Bold overflows and Italic stays, Italic is still in group 2 and is set
        // apart from Redo in group 0.
        group += row.group_start ? 1 : 0;
        if (rank(row.tool) >= shown) {
            plan.overflowed.push_back(row.tool);
            continue;
        }
        // The first shown tool gets no separator, having nothing before it. When a whole group
        // overflows, its neighbours are parted by a single separator: with Heading gone, Redo is
        // in group 0 and Bold in group 2.
        const bool separated = last_shown_group && *last_shown_group != group;
        last_shown_group = group;
        plan.shown.push_back({row.tool, separated});
    }
    return plan;
}

// The LaTeX toggle has no entry in `tools`, so its text and keys are given here.
std::string raw_tip(os::System system) {
    return with_keys("Edit as LaTeX", {"⌘.", "Ctrl+."}, system);
}

}  // namespace quorbin::application::visual::toolbar
