#include "app/workspace/math_preview/math_preview.h"

#include "app/common/debounce.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "latex/labels/side.h"
#include "latex/scanner/environments.h"
#include "math/cache.h"
#include "os/files.h"
#include "os/system.h"
#include "platform/element/canvas.h"
#include "platform/entity/global.h"
#include "platform/paint/scene.h"
#include "support/hash.h"
#include "support/line_shift.h"
#include "support/rope.h"
#include "support/text_point.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <algorithm>
#include <cmath>
#include <ranges>

namespace quorbin::application::math_preview {

using namespace std::chrono_literals;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::Spacer;

namespace {

/// Formulas are looked for once typing has paused this long.
constexpr Duration typing_pause = 700ms;
/// From this size on, what finding the formulas frees is worth giving back to the system.
constexpr size_t long_text = 262'144;
/// After a change of font size, the new line height is known once the editor has been laid out again.
constexpr Duration refit_delay = 80ms;
/// Before the editor's first layout.
constexpr float fallback_line_height = 20;
/// Free space around a picture inside its rows: half above it, and at least half below.
constexpr float picture_margin = 12;
constexpr float picture_offset = picture_margin / 2;
/// The text size that pictures are typeset for.
constexpr float picture_text_size = 13;

/// The main document is read only this far; a larger file is no LaTeX source.
constexpr size_t main_read_limit = 16 << 20;

bool visual_mode(const Workspace& workspace) {
    return !workspace.source_shown();
}

bool main_is_open(const Workspace& workspace) {
    const Document* open = workspace.text_document();
    const auto& main = workspace.main_document.value();
    return open && main && *main == open->path;
}

MathState& state(Workspace& workspace) {
    return *workspace.math;
}

void find_math(Workspace& workspace);

/// Gives the source editor `spacers` in place of the rows it has; says whether they differ.
bool store_spacers(Workspace& workspace, std::vector<Spacer> spacers) {
    auto& stored = state(workspace).spacers->stored;
    // By line, for the editor to find those of a few lines.
    std::ranges::stable_sort(spacers, {}, &Spacer::line);
    if (spacers == stored)
        return false;
    stored = std::move(spacers);
    workspace.source.update([](InputBaseState& editor) { tamsi::base::input::refresh_spacers(editor); });
    return true;
}

/// The formulas are looked for again only once typing pauses. Till then their rows and pictures move with
/// the lines that edits add or take away, so that they stay under their formulas. The editor moves the rows
/// by itself, in the same way, and asks again only for the lines that an edit wrote.
void follow_edits(Workspace& workspace, std::span<const tamsi::base::input::EditRecord> edits) {
    const auto moves_lines = [](const tamsi::base::input::EditRecord& record) {
        return LineShift::of(record.edit).delta != 0;
    };
    if (std::ranges::none_of(edits, moves_lines))
        return;
    auto& preview = state(workspace);
    auto pictures = std::make_shared<std::vector<LinePicture>>(*preview.pictures);
    for (const auto& record : edits | std::views::filter(moves_lines)) {
        const auto shift = LineShift::of(record.edit);
        for (Spacer& spacer : preview.spacers->stored)
            spacer.line = shift.nearest_line_after(spacer.line);
        for (LinePicture& picture : *pictures)
            picture.line = shift.nearest_line_after(picture.line);
    }
    if (!std::ranges::equal(*pictures, *preview.pictures, {}, &LinePicture::line, &LinePicture::line)) {
        preview.pictures = std::move(pictures);
        workspace.notify();
    }
}

struct Found {
    std::vector<math::Equation> equations;
    latex::labels::Side side = latex::labels::Side::Right;
};

}  // namespace

MainPreamble MainPreamble::from_source(std::string_view text) {
    const auto begin = latex::begin_document(text);
    return {math::preamble(text), std::string(begin ? text.substr(0, begin->start) : text)};
}

std::vector<Spacer> PreviewSpacers::spacers(Range lines) {
    const auto first = std::ranges::lower_bound(stored, lines.start, {}, &Spacer::line);
    const auto end = std::ranges::lower_bound(first, stored.end(), lines.end, {}, &Spacer::line);
    return {first, end};
}

void join(Workspace& workspace) {
    auto preview = std::make_unique<MathState>();
    const float scale = workspace.window().get() ? workspace.window().get()->scale_factor() : 1;
    preview->assets =
        make_entity<visual::Assets>(math::cache::dir(workspace.project->root()) / "display", scale);
    workspace.source.update([&](InputBaseState& editor) { set_spacer_provider(editor, preview->spacers); });
    // Each delivery of pictures, and each theme, asks for them again: now they are ready, or in a new colour.
    preview->kept.push_back(workspace.observe(preview->assets, [](Workspace& self) { show_math(self); }));
    preview->kept.push_back(
        observe_global<tamsi::Theme>(workspace.callback([](Workspace& self) { show_math(self); })));
    preview->kept.push_back(workspace.subscribe<tamsi::base::input::InputEditsEvent>(
        workspace.source, [](Workspace& self, const tamsi::base::input::InputEditsEvent& event) {
            follow_edits(self, event.edits);
        }));
    workspace.math = std::move(preview);
}

void opened(Workspace& workspace) {
    const Document* open = workspace.text_document();
    if (open && open->latex)
        refresh_preamble(workspace, main_is_open(workspace) ? workspace.source->text().to_string() : "");
    clear_math(workspace);
    if (!open || !open->latex || visual_mode(workspace))
        state(workspace).math_task = {};
    else if (state(workspace).preamble_task.is_pending())
        schedule_math(workspace);  // the main document's preamble is still being read
    else
        // The pause is for typing: a file just opened has its formulas looked for at once, so that their
        // pictures come with its first frames and do not move its text under the reader later on.
        find_math(workspace);
}

void schedule_math(Workspace& workspace) {
    const Document* open = workspace.text_document();
    if (!open || !open->latex)
        return;
    state(workspace).math_task =
        debounce::after(typing_pause, workspace, [](Workspace& self) { refresh_math(self); });
}

void refresh_math(Workspace& workspace) {
    const Document* open = workspace.text_document();
    if (!open || !open->latex)
        return;
    const bool main_open = main_is_open(workspace);
    if (visual_mode(workspace) && !main_open)
        return;
    refresh_preamble(workspace, main_open ? workspace.source->text().to_string() : "");
    if (!visual_mode(workspace))
        find_math(workspace);
}

namespace {

void find_math(Workspace& workspace) {
    const Document* open = workspace.text_document();
    auto finding = in_background([text = workspace.source->text(), head = state(workspace).preamble_head] {
        const std::string whole = text.to_string();
        const auto begin = latex::begin_document(whole);
        std::vector<std::string_view> preambles{head};
        if (begin)
            preambles.push_back(std::string_view(whole).substr(0, begin->start));
        Found found{math::find(whole), latex::labels::equation_side(preambles)};
        // The formulas are found in the text's syntax tree, which for a book leaves some seventy megabytes of
        // small blocks behind that the allocator would keep for this worker alone.
        if (whole.size() >= long_text)
            os::return_free_memory();
        return found;
    });
    state(workspace).math_task =
        spawn([finding = std::move(finding), self = weak_from(&workspace), path = open->path,
               version = workspace.source->text_generation()]() mutable -> Task<> {
            Found found = co_await std::move(finding);
            self.update([&](Workspace& workspace) {
                const Document* now = workspace.text_document();
                if (!now || now->path != path || workspace.source->text_generation() != version)
                    return;
                auto& preview = state(workspace);
                preview.equations = std::move(found.equations);
                const bool reqno = found.side == latex::labels::Side::Right;
                preview.assets.update([&](visual::Assets& assets) {
                    if (assets.reqno == reqno)
                        return;
                    assets.reqno = reqno;
                    assets.retypeset();
                });
                show_math(workspace);
            });
        });
}

}  // namespace

void refresh_preamble(Workspace& workspace, std::string_view text) {
    auto& preview = state(workspace);
    if (!workspace.text_document())
        return;
    const auto& main = workspace.main_document.value();
    if (!main) {
        apply_preamble(workspace, {});
    } else if (main_is_open(workspace)) {
        apply_preamble(workspace, MainPreamble::from_source(text));
    } else if (*preview.main_preamble) {
        apply_preamble(workspace, **preview.main_preamble);
    } else {
        auto file = workspace.project->resolve(*main);
        auto reading = in_blocking_pool([file = std::move(file)] {
            if (!file)
                return MainPreamble{};
            const auto bytes = os::read_file(*file, main_read_limit);
            const auto decoded = bytes ? core::text_file::decode(*bytes) : std::nullopt;
            return decoded ? MainPreamble::from_source(decoded->text) : MainPreamble{};
        });
        preview.preamble_task = spawn([reading = std::move(reading), self = weak_from(&workspace),
                                       stamp = preview.main_preamble.stamp()]() mutable -> Task<> {
            MainPreamble read = co_await std::move(reading);
            self.update([&](Workspace& workspace) {
                auto& preview = state(workspace);
                if (preview.main_preamble.stamp() != stamp) {
                    // The main document was written, changed or replaced while it was read.
                    refresh_preamble(workspace,
                                     main_is_open(workspace) ? workspace.source->text().to_string() : "");
                    return;
                }
                preview.main_preamble.set(read);
                if (apply_preamble(workspace, read))
                    refresh_math(workspace);
            });
        });
        return;
    }
    preview.preamble_task = {};
}

bool apply_preamble(Workspace& workspace, const MainPreamble& main) {
    auto& preview = state(workspace);
    const bool lines_differ = main.lines != preview.preamble.text();
    const bool heads_differ = main.head != preview.preamble_head;
    if (!lines_differ && !heads_differ)
        return false;
    if (lines_differ) {
        preview.preamble = math::Preamble(main.lines);
        preview.assets.update([&](visual::Assets& assets) { assets.set_preamble(preview.preamble); });
    }
    if (lines_differ || heads_differ) {
        workspace.visual_editor.update(
            [&](visual::editor::VisualEditor& editor) { editor.set_preamble(preview.preamble, main.head); });
    }
    // The `\graphicspath` of the head is followed by the workspace's image folders themselves.
    if (heads_differ)
        preview.preamble_head = main.head;
    return true;
}

void reset_main_preamble(Workspace& workspace) {
    if (workspace.math)
        state(workspace).main_preamble.set(std::nullopt);
}

void main_document_changed(Workspace& workspace) {
    reset_main_preamble(workspace);
    if (workspace.latex_open())
        refresh_preamble(workspace, main_is_open(workspace) ? workspace.source->text().to_string() : "");
}

void show_math(Workspace& workspace) {
    const Document* open = workspace.text_document();
    if (!open || visual_mode(workspace))
        return;
    auto& preview = state(workspace);
    const auto owner = sip_hash_string(open->path.view());
    const visual::Ink ink{tamsi::theme().colors.foreground.to_rgba(), picture_text_size};
    std::vector<std::optional<visual::InkedFormula>> asked;
    preview.assets.update([&](visual::Assets& assets) {
        asked = assets.ask_only(owner, preview.equations, ink);
        assets.flush();
    });
    const auto old = std::exchange(preview.shown, {});
    auto earlier = earlier_pictures(old, preview.equations);
    for (size_t i = 0; i < preview.equations.size(); ++i)
        preview.shown.push_back(
            {preview.equations[i], asked[i] ? std::move(asked[i]) : std::move(earlier[i])});
    update_math_spacers(workspace);
}

size_t spacer_rows(float picture_height, float line_height) {
    return static_cast<size_t>(std::ceil((picture_height + picture_margin) / line_height));
}

void update_math_spacers(Workspace& workspace) {
    auto& preview = state(workspace);
    float line_height = fallback_line_height;
    if (const auto& layout = workspace.source->display().last_layout; layout && layout->line_height > 0)
        line_height = layout->line_height;
    std::vector<Spacer> spacers;
    auto pictures = std::make_shared<std::vector<LinePicture>>();
    for (const auto& shown : preview.shown) {
        if (shown.picture) {
            spacers.push_back(
                {.line = shown.equation.line, .rows = spacer_rows(shown.picture->size.height, line_height)});
            pictures->push_back({shown.equation.line, *shown.picture});
        }
    }
    std::ranges::stable_sort(*pictures, {}, &LinePicture::line);
    preview.pictures = std::move(pictures);
    // The pictures may have changed even where their rows did not.
    workspace.notify();
    if (store_spacers(workspace, std::move(spacers)))
        workspace.keep_source_top();
}

void clear_math(Workspace& workspace) {
    auto& preview = state(workspace);
    preview.equations.clear();
    preview.shown.clear();
    update_math_spacers(workspace);
}

void fit_math_to_font(Workspace& workspace) {
    state(workspace).fit_task =
        debounce::after(refit_delay, workspace, [](Workspace& self) { update_math_spacers(self); });
}

std::vector<std::optional<visual::InkedFormula>> earlier_pictures(std::span<const Shown> old,
                                                                  std::span<const math::Equation> equations) {
    const size_t n = std::min(old.size(), equations.size());
    size_t prefix = 0;
    while (prefix < n && old[prefix].equation.source == equations[prefix].source)
        ++prefix;
    size_t suffix = 0;
    while (suffix < n - prefix &&
           old[old.size() - 1 - suffix].equation.source == equations[equations.size() - 1 - suffix].source)
        ++suffix;
    const bool single = old.size() - prefix - suffix == 1 && equations.size() - prefix - suffix == 1;
    std::vector<std::optional<visual::InkedFormula>> pictures(equations.size());
    for (size_t i = 0; i < equations.size(); ++i) {
        if (i < prefix)
            pictures[i] = old[i].picture;
        else if (i >= equations.size() - suffix)
            pictures[i] = old[i + old.size() - equations.size()].picture;
        else if (single)
            pictures[i] = old[prefix].picture;
    }
    return pictures;
}

Element render_math_overlay(Workspace& workspace) {
    std::shared_ptr<const std::vector<LinePicture>> pictures;
    WeakEntity<visual::Assets> assets;
    if (workspace.math && !visual_mode(workspace)) {
        pictures = workspace.math->pictures;
        assets = workspace.math->assets.weak();
    }
    return canvas([editor = workspace.source.weak(), pictures = std::move(pictures),
                   assets = std::move(assets)](Bounds bounds, Context& context) {
               const auto source = editor.upgrade();
               const auto* layout =
                   source && source->display().last_layout ? &*source->display().last_layout : nullptr;
               if (!layout || !pictures || pictures->empty())
                   return;
               // Only the lines of this frame have a place: a book holds thousands of formulas.
               const Range lines = layout->buffer_line_range();
               auto first = std::ranges::lower_bound(*pictures, lines.start, {}, &LinePicture::line);
               context.with_content_mask(bounds.intersect(context.scene().content_mask()), [&] {
                   for (auto item = first; item != pictures->end() && item->line < lines.end; ++item) {
                       const auto row = tamsi::base::input::row_bounds(*source, item->line);
                       if (!row)
                           continue;
                       const auto picture =
                           assets.update([&](visual::Assets& self) { return self.picture(item->formula); });
                       if (!picture)
                           return;
                       const Point at{row->origin.x + layout->text_x,
                                      row->origin.y + row->size.height + picture_offset};
                       context.scene().paint_image({at, picture->size}, picture->image);
                   }
               });
           })
        .absolute()
        .inset(0_px)
        .size_full();
}

}  // namespace quorbin::application::math_preview
