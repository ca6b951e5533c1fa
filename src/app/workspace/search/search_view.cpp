#include "app/common/panel_header.h"
#include "app/workspace/open_file.h"
#include "app/workspace/search/search.h"
#include "app/workspace/search/search_state.h"
#include "app/workspace/workspace.h"
#include "platform/element/canvas.h"
#include "platform/element/text_element.h"
#include "platform/element/uniform_list.h"
#include "platform/text/text_system.h"
#include "platform/window/context.h"
#include "support/range.h"
#include "support/saturating.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/component/controls/button.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/list/list_item.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>

namespace quorbin::application::search {

using namespace tamsi;

namespace {

// A hit shows two rows of its line, so that the narrow side column still has words on either side of the
// match.
constexpr float text_line_height = 18;
constexpr std::uint32_t hit_lines = 2;
constexpr float row_height = text_line_height * hit_lines + 4;
// No-break spaces: the text is never parted from its line number, which a match too long for the first row
// could otherwise follow only on the second.
constexpr std::string_view number_gap = "\u00a0\u00a0";
constexpr std::string_view ellipsis = "\u2026";
constexpr std::string_view word_joiner = "\u2060";
constexpr float match_opacity = 0.4F;
constexpr float hit_text_size = 14;

struct Toggle {
    std::string_view id;
    std::string_view label;
    std::string_view tooltip;
    bool latex::search::Query::* option;
};

constexpr Toggle toggles[] = {
    {"search-case", "Aa", "Match case", &latex::search::Query::match_case},
    {"search-word", "ab", "Whole word", &latex::search::Query::whole_word},
    {"search-regex", ".*", "Regular expression", &latex::search::Query::regular_expression},
};

Element file_row(const FileRow& row) {
    const ThemeColor& colors = theme().colors;
    return v_flex()
        .h(px(row_height))
        .justify_center()
        .px(0.25_rem)
        .line_height(px(text_line_height))
        .child(h_flex()
                   .flex_row_dir()
                   .gap(0.375_rem)
                   .child(div()
                              .min_w(0_px)
                              .flex_1()
                              .truncate()
                              .font_weight(FontWeight::Medium)
                              .child(one_line(row.name)))
                   .child(div()
                              .flex_none()
                              .text_xs()
                              .text_color(colors.muted_foreground)
                              .child(std::to_string(row.count))))
        .child(div().min_w(0_px).truncate().text_xs().text_color(colors.muted_foreground).child(row.folder));
}

/// The bytes from the match's start to the end of the word it ends in, which the rows keep together.
size_t match_word_bytes(std::string_view snippet, Range match) {
    const std::string_view after = slice_from(snippet, match.end);
    return match.size() + std::min(after.find_first_of(" \t"), after.size());
}

/// How wide the first row of a hit is with `shown` after its line number, up to the end of the match's word.
using FirstRowWidth = std::function<float(const latex::search::Preview& shown)>;

/// `row` fitted so that the word of its match ends in the first row: with words before it, the rows would
/// otherwise break in front of a match too long for what is left. The line is shown from its start when the
/// match's word ends in the first row; else `first_row`, how many characters the row holds by an average
/// letter, gives the words kept before the match, which are cut further while the row's letters are wider.
latex::search::Preview fit_to_first_row(const MatchRow& row, size_t first_row, float room,
                                        const FirstRowWidth& width_of) {
    const size_t match_chars = utf8::char_count(slice(row.snippet, row.highlight));
    const size_t word = utf8::char_count(
        row.snippet.substr(row.highlight.start, match_word_bytes(row.snippet, row.highlight)));
    const size_t total = utf8::char_count(row.snippet);
    const latex::search::Preview whole{row.snippet, row.highlight};
    if (width_of(whole) <= room)
        return whole;
    const auto kept_before = [&](size_t before) {
        // Never more than the snippet holds, which `fit` would keep whole.
        latex::search::Preview shown =
            latex::search::fit(row.snippet, row.highlight, std::min(2 * before + match_chars, total - 1));
        // An ellipsis right before the match stays with it: the rows would break after it and send a match
        // that does not fit beside it to the second row.
        if (shown.range.start == ellipsis.size() && shown.text.starts_with(ellipsis)) {
            shown.text.insert(ellipsis.size(), word_joiner);
            shown.range = shown.range + word_joiner.size();
        }
        return shown;
    };
    // The ellipsis that says the line was cut before the match always stays, also beside a word that runs
    // past the first row whatever stands before it, as the rest of a line with no blank.
    for (size_t before = std::max<size_t>(1, std::min(first_row / 2, saturating_sub(first_row, word)));;
         --before) {
        latex::search::Preview shown = kept_before(before);
        if (before == 1 || width_of(shown) <= room)
            return shown;
    }
}

Element match_row(const MatchRow& row, size_t index, float width, WeakEntity<Workspace> workspace,
                  Context& context) {
    const ThemeColor& colors = theme().colors;
    // The line number leads the text, whose second row runs on below it, so that the narrow column keeps
    // its whole width for the words around the match.
    std::string text = fmt::format("{}{}", row.line + 1, number_gap);
    latex::search::Preview shown{row.snippet, row.highlight};
    if (width > 0) {
        const Font font = context.text_style().font();
        const size_t word = match_word_bytes(row.snippet, row.highlight);
        const auto width_of = [&](const latex::search::Preview& preview) {
            const std::string first = text + preview.text.substr(0, preview.range.start + word);
            const TextRun run{.len = first.size(), .font = font};
            // Through the cache: each frame measures the rows in view again.
            return text_system().layout_line(first, hit_text_size, {&run, 1})->width;
        };
        shown = fit_to_first_row(row, saturating_sub(fitting_chars(width), utf8::char_count(text)),
                                 text_room(width), width_of);
    }
    const size_t number = text.size() - number_gap.size();
    const Range match = shown.range + text.size();
    text += shown.text;
    HighlightStyle muted;
    muted.color = colors.muted_foreground;
    HighlightStyle marked;
    marked.background_color = colors.warning_background.opacity(match_opacity);
    // The list's text size, which a list item would otherwise set to its own.
    return ListItem(ElementId("hit", index))
        .h(px(row_height))
        .text_size(px(hit_text_size))
        .on_click([workspace, path = row.path, range = row.range](const ClickEvent&, Context& window) {
            workspace.update(
                [&](Workspace& self) { self.open_at(SharedString(path), JumpTarget(range), false, window); });
        })
        .child(
            div()
                .min_w(0_px)
                .py(2_px)
                .line_height(px(text_line_height))
                .line_clamp(hit_lines)
                .text_ellipsis()
                .child(StyledText(std::move(text)).with_highlights({{{0, number}, muted}, {match, marked}})));
}

Element results(const Panel& panel, WeakEntity<Workspace> workspace) {
    return uniform_list("search-results", panel.rows->size(),
                        [rows = panel.rows, width = panel.width, workspace](Range range, Context& context) {
                            Elements built;
                            for (size_t index = range.start; index < range.end; ++index) {
                                const ResultRow& row = (*rows)[index];
                                if (const auto* file = std::get_if<FileRow>(&row))
                                    built.push_back(file_row(*file));
                                else
                                    built.push_back(match_row(std::get<MatchRow>(row), index, *width,
                                                              workspace, context));
                            }
                            return built;
                        })
        .size_full()
        .px(4_px)
        .text_size(px(hit_text_size));
}

Div options_row(const Panel& panel, Workspace& workspace, Context& context) {
    Div row = h_flex().flex_row_dir().px(0.5_rem).pb(0.25_rem).gap(0.25_rem);
    for (const Toggle& toggle : toggles) {
        row.child(Button(toggle.id)
                      .xsmall()
                      .compact()
                      .subtle()
                      .label(SharedString(toggle.label))
                      .tooltip(SharedString(toggle.tooltip))
                      .selected(panel.query.*toggle.option)
                      .on_click(context.listener(&workspace, [option = toggle.option](Workspace& self) {
                          if (!self.search)
                              return;
                          self.search->query.*option = !(self.search->query.*option);
                          run_search(self);
                      })));
    }
    return row;
}

}  // namespace

Element render_search(Workspace& workspace, Context& context) {
    if (!workspace.search)
        return div();
    Panel& panel = *workspace.search;
    const ThemeColor& colors = theme().colors;
    Elements controls;
    controls.push_back(Button("search-replace-toggle")
                           .xsmall()
                           .subtle()
                           .icon(Icon(IconName::Replace))
                           .tooltip("Replace")
                           .selected(panel.show_replace)
                           .on_click(context.listener(&workspace, [](Workspace& self) {
                               if (self.search) {
                                   self.search->show_replace = !self.search->show_replace;
                                   self.notify();
                               }
                           })));
    controls.push_back(Button("search-close")
                           .xsmall()
                           .subtle()
                           .icon(Icon(IconName::Close))
                           .tooltip("Close (Esc)")
                           .on_click(context.listener(&workspace, &close_search)));

    Div column =
        v_flex()
            .id("search-panel")
            .key_context("SearchPanel")
            .relative()
            .size_full()
            .bg(colors.sidebar_background)
            .on_action<CloseSearch>(context.listener(&workspace, &close_search))
            .child(canvas([width = panel.width](Bounds bounds, Context&) { *width = bounds.width(); },
                          [](Bounds, Context&) {})
                       .absolute()
                       .inset(0_px))
            .child(panel_header("SEARCH", std::move(controls)))
            .child(div().px(0.5_rem).pt(0.375_rem).pb(0.25_rem).child(Input(panel.query_input).small()))
            .child(options_row(panel, workspace, context));
    if (panel.show_replace) {
        column.child(h_flex()
                         .flex_row_dir()
                         .px(0.5_rem)
                         .pb(0.25_rem)
                         .gap(0.25_rem)
                         .child(div().flex_1().min_w(0_px).child(Input(panel.replace_input).small()))
                         .child(Button("search-replace-all")
                                    .xsmall()
                                    .label("Replace all")
                                    .disabled(panel.match_count == 0)
                                    .on_click(context.listener(&workspace, &ask_replace_all))));
    }
    if (std::string status = status_text(panel); !status.empty()) {
        const bool failed = std::holds_alternative<Invalid>(panel.status);
        column.child(div()
                         .px(0.5_rem)
                         .pb(0.25_rem)
                         .text_xs()
                         .text_color(failed ? colors.danger_background : colors.muted_foreground)
                         .child(status));
    }
    return std::move(column).child(div().flex_1().min_h(0_px).child(results(panel, weak_from(&workspace))));
}

}  // namespace quorbin::application::search
