#include "app/workspace/math_preview/math_preview.h"

#include "app/common/announce.h"
#include "app/common/debounce.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/workspace/disk_events.h"
#include "app/workspace/math_preview/math_state.h"
#include "app/workspace/math_preview/shared.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "latex/labels/side.h"
#include "latex/scanner/environments.h"
#include "math/cache.h"
#include "math/mask.h"
#include "os/files.h"
#include "os/system.h"
#include "os/worker_pool.h"
#include "platform/element/canvas.h"
#include "platform/entity/effects.h"
#include "platform/entity/global.h"
#include "platform/paint/scene.h"
#include "platform/text/text_system.h"
#include "support/hash.h"
#include "support/line_shift.h"
#include "support/rope.h"
#include "support/scope_exit.h"
#include "support/strings.h"
#include "support/text_point.h"
#include "tamsi/base/input/display/decoration_handles.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/events.h"
#include "tamsi/base/input/geometry.h"
#include "tamsi/base/input/layout/scroll.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <iterator>
#include <memory>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbin::application::math_preview {

using namespace std::chrono_literals;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::Spacer;

bool main_is_open(const Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    const auto& main = workspace.main_document.value();
    return open && main && *main == open->path;
}

MathState& state(Workspace& workspace) {
    return *workspace.math;
}

namespace {

/// Formulas are looked for once typing has paused this long.
constexpr Duration typing_pause = 700ms;
/// After a change of font size, the new line height is known once the editor has been laid out again.
constexpr Duration refit_delay = 80ms;
/// Before the editor's first layout.
constexpr float fallback_line_height = 20;
/// Free space around a picture inside its rows: half above it, and at least half below.
constexpr float picture_margin = 12;
constexpr float picture_offset = picture_margin / 2;
/// The text size that pictures are typeset for.
constexpr float picture_text_size = 13;

bool visual_mode(const Workspace& workspace) {
    return !workspace.source_shown();
}

void find_math(Workspace& workspace);
void opened(Workspace& workspace);
void place_kept(Workspace& workspace);
/// Another file became the main document.
void main_document_changed(Workspace& workspace);
/// Fits the spacer rows to a new font size, once it has been laid out.
void fit_math_to_font(Workspace& workspace);

/// How wide a picture under a line may be drawn: from where the text begins to the editor's right edge. None
/// before the editor's first layout.
std::optional<float> picture_room(const InputBaseState& editor) {
    const auto& display = editor.display();
    if (!display.last_layout)
        return std::nullopt;
    return display.input_bounds.size.width - display.last_layout->text_x;
}

/// The size that a picture is drawn at: one wider than the room is narrowed to it, as the visual editor
/// narrows it to its column, for cut at the edge it would read as another formula.
Size drawn_size(Size picture, std::optional<float> room) {
    if (!room || *room <= 0 || picture.width <= *room)
        return picture;
    return {*room, picture.height * *room / picture.width};
}

/// How far down a formula's picture, drawn at `drawn`, or its failure, reaches under the line, counted from
/// where the one before it on the same line ends.
float extent_under(std::optional<Size> drawn, bool failure, float line_height) {
    return drawn ? drawn->height + picture_margin : failure ? line_height : 0;
}

/// The rows that a height of `extent` under a line takes.
size_t rows_for(float extent, float line_height) {
    return static_cast<size_t>(std::ceil(extent / line_height));
}

/// The rows under those of `formulas` on `lines` that have pictures.
std::vector<Spacer> spacers_of(const PicturesByLine& formulas, Range lines = {0, SIZE_MAX}) {
    std::vector<Spacer> spacers;
    formulas.for_each_in(lines, [&](size_t line, const PictureRows& under) {
        if (under.shows())
            spacers.push_back({.line = line, .rows = under.rows});
    });
    return spacers;
}

/// Whether `one` and `other` draw the same: the same formulas typeset alike, in the same colour, or the same
/// failures, on the same lines with the same rows under them. A picture's key stands for its source, its
/// preamble and its size, so its pixels are not compared.
bool shows_alike(const PicturesByLine& one, const PicturesByLine& other) {
    const auto same = [](const PicturesByLine::Placed& mine, const PicturesByLine::Placed& theirs) {
        const auto& [picture, failure, rows] = mine.item;
        const auto& other_picture = theirs.item.picture;
        if (mine.line != theirs.line || rows != theirs.item.rows || failure != theirs.item.failure ||
            picture.has_value() != other_picture.has_value())
            return false;
        return !picture ||
               (picture->key == other_picture->key && picture->colour == other_picture->colour &&
                picture->size == other_picture->size && picture->mask.paint == other_picture->mask.paint &&
                picture->mask.width == other_picture->mask.width &&
                picture->mask.height == other_picture->mask.height);
    };
    return one.size() == other.size() && std::ranges::equal(one.to_vector(), other.to_vector(), same);
}

/// Where the formulas of `shown` end in the text as it is now.
std::vector<size_t> current_lines(const MathState& preview) {
    std::vector<size_t> lines;
    lines.reserve(preview.shown.size());
    if (preview.spacers->formulas.size() == preview.shown.size()) {
        preview.spacers->formulas.for_each([&](size_t line, const PictureRows&) { lines.push_back(line); });
    } else {
        for (const Shown& shown : preview.shown)
            lines.push_back(shown.equation.line);
    }
    return lines;
}

/// That of the source editor's last layout; before its first, `known` or a guess.
float line_height_of(const Workspace& workspace, std::optional<float> known = std::nullopt) {
    if (const auto& layout = workspace.source->display().last_layout; layout && layout->line_height > 0)
        return layout->line_height;
    return known.value_or(fallback_line_height);
}

/// The line at the top of the source editor, which the rows of pictures that come or go above it are not to
/// move: a view that the user scrolled away from the caret, wherever they put it, would otherwise show
/// another place, thousands of lines off in a book. Rows above a caret in view keep the caret's line already,
/// and a scroll still to come wins.
std::optional<size_t> line_in_view(const InputBaseState& editor) {
    const auto& scroll = editor.display().scroll;
    if (scroll.pending_scroll || scroll.pending_anchor || source_top::caret_on_screen(editor))
        return std::nullopt;
    return source_top::top_place(editor, std::nullopt);
}

/// Puts the pictures of `shown` under `lines`, one for each, with rows to fit them, and gives the source
/// editor those rows in place of the ones it has. Rows are counted at `known_line_height` until the editor
/// has been laid out.
void place_pictures(Workspace& workspace, std::span<const size_t> lines,
                    std::optional<float> known_line_height = std::nullopt) {
    auto& preview = state(workspace);
    const float line_height = line_height_of(workspace, known_line_height);
    // A narrowed picture is lower too, and its rows are counted for the height that it is drawn at.
    const auto room = picture_room(*workspace.source);
    float widest = 0;
    std::vector<PicturesByLine::Placed> placed;
    placed.reserve(preview.shown.size());
    // The pictures of one line stand one under the other in the order of their formulas, and the line's rows
    // are counted for all of them together: each formula has the rows that its own picture adds to them.
    float below = 0;
    for (size_t i = 0; i < preview.shown.size(); ++i) {
        const auto& [equation, picture, failure] = preview.shown[i];
        if (i == 0 || lines[i] != lines[i - 1])
            below = 0;
        const size_t rows_before = rows_for(below, line_height);
        below += extent_under(picture ? std::optional(drawn_size(picture->size, room)) : std::nullopt,
                              !picture && failure, line_height);
        if (picture)
            widest = std::max(widest, picture->size.width);
        placed.push_back(
            {lines[i],
             {picture, picture ? std::nullopt : failure, rows_for(below, line_height) - rows_before}});
    }
    PicturesByLine formulas(placed);
    const bool rows_differ = spacers_of(formulas) != spacers_of(preview.spacers->formulas);
    const RowsCounted& counted = preview.spacers->counted;
    const bool drawn_alike = !rows_differ && counted.room == room && counted.widest == widest &&
                             shows_alike(formulas, preview.spacers->formulas);
    preview.spacers->formulas = std::move(formulas);
    preview.spacers->counted = {room, widest};
    // The pictures may have changed even where their rows did not; the formulas looked for again at each
    // pause in typing mostly find them as they were, and then nothing is drawn again.
    if (drawn_alike)
        return;
    workspace.notify();
    if (rows_differ) {
        workspace.source.update([&](InputBaseState& editor) {
            const auto first_line = !visual_mode(workspace) ? line_in_view(editor) : std::nullopt;
            tamsi::base::input::refresh_spacers(editor);
            if (first_line)
                tamsi::base::input::request_scroll_to_anchor(editor, {.top = *first_line});
        });
        workspace.keep_source_top();
    }
}

/// The formulas are looked for again only once typing pauses. Till then their rows and pictures move with
/// the lines that edits add or take away, so that they stay under their formulas, and so do those of formulas
/// whose pictures come meanwhile. The editor moves the rows by itself, in the same way, and asks again only
/// for the lines that an edit wrote.
void follow_edits(Workspace& workspace, std::span<const tamsi::base::input::EditRecord> edits) {
    PicturesByLine& formulas = state(workspace).spacers->formulas;
    bool moved = false;
    for (const auto& record : edits)
        moved = formulas.follow(LineShift::of(record.edit)) || moved;
    // Only the source editor shows the pictures, and showing it draws them where they are by then: while
    // it is hidden, a line added or taken away draws nothing again.
    if (moved && !visual_mode(workspace))
        workspace.notify();
}

/// TeX's error where the picture would be, in the row under the formula.
void paint_failure(Context& context, std::string_view why, Point origin, float line_height) {
    const std::string text = fmt::format("Not drawn: {}", why);
    TextRun run = context.text_style().to_run(text.size());
    run.color = tamsi::theme().colors.danger_background;
    const float size = std::min(picture_text_size, line_height * 0.8f);
    text_system().shape_line(text, size, run).paint(context.scene(), origin, line_height);
}

/// The kept pictures of formulas on the text's first lines are read from the cache before a file's first
/// frame, which shows its top; those further down come with the search for its formulas, as a book's
/// hundreds would take longer to read than that frame does to draw.
constexpr size_t kept_lines = 200;

/// Where the places of the pictures of the file at `path` are kept, for the density that they were drawn at.
Path kept_places_file(const visual::Assets& assets, std::string_view path) {
    const auto name =
        SipHasher().write_string(path).write_u32(std::bit_cast<std::uint32_t>(assets.scale)).finish();
    return assets.folder / fmt::format("{:016x}.placed", name);
}

/// The files that the main document's preamble was last gathered from, with the digests of what was read of
/// them; none while it is being gathered, or when they are not all known.
std::optional<std::vector<KeptPlaces::Source>> preamble_sources(const Workspace& workspace) {
    const auto& preview = *workspace.math;
    const auto& last = preview.files.last;
    const auto& main = workspace.main_document.value();
    const disk_sync::Document* open = workspace.text_document();
    if (!open || !main || preview.preamble_task.is_pending() || !last || last->main != main->view() ||
        last->epoch != preview.files.epoch || !last->head)
        return std::nullopt;
    std::vector<KeptPlaces::Source> sources;
    // What was read of the open file is its text, which the record has a digest of.
    if (!main_is_open(workspace))
        sources.push_back({last->main, text_digest(last->head->text)});
    for (const std::string& path : last->gathered.files) {
        if (path == last->main || path == open->path.view())
            continue;
        const auto read = preview.files.read.find(path);
        // A name that the record's lines could not hold is not kept.
        if (read == preview.files.read.end() || path.contains('\n') || path.contains('\r'))
            return std::nullopt;
        sources.push_back(
            {path, read->second ? std::optional(text_digest(read->second->text)) : std::nullopt});
    }
    if (last->main.contains('\n') || last->main.contains('\r'))
        return std::nullopt;
    return sources;
}

/// Keeps where the open file's pictures stand now, for the next time it is opened, once it differs from
/// what was kept last.
void keep_places(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    auto& preview = state(workspace);
    if (!open)
        return;
    const auto& main = workspace.main_document.value();
    KeptPlaces kept{.preamble = preview.assets->math_preamble.hash(),
                    .main = main ? main->str() : std::string(),
                    .sources = preamble_sources(workspace),
                    .line_height = line_height_of(workspace),
                    .font_size = workspace.view().font_size};
    preview.spacers->formulas.for_each([&](size_t line, const PictureRows& under) {
        if (under.picture)
            kept.formulas.push_back({line, under.picture->key});
    });
    const std::uint64_t version = workspace.source->text_generation();
    if (kept.formulas.empty() ||
        (preview.kept_places && preview.kept_places->first == version && preview.kept_places->second == kept))
        return;
    preview.kept_places.emplace(version, kept);
    os::blocking_jobs().submit([file = kept_places_file(*preview.assets, open->path.view()),
                                text = workspace.source->text(), kept = std::move(kept)]() mutable {
        kept.text = text_digest(text);
        // A file that cannot be written only costs the next open its pictures in the first frame.
        std::ignore = os::write_atomic(file, kept.serialised());
    });
}

/// The project files that a preamble reads are small; those of a record that reads more are not read before
/// the first frame, and its pictures come with the search.
constexpr size_t kept_sources_limit = 1 << 20;

/// Whether the files that the preamble of `kept` was gathered from hold what they held, so that the same text
/// has the same preamble: read now, as the file is opened, while the preamble is gathered again.
bool sources_unchanged(const Workspace& workspace, const KeptPlaces& kept) {
    const auto& main = workspace.main_document.value();
    if (!kept.sources || !main || main->view() != kept.main)
        return false;
    size_t left = kept_sources_limit;
    for (const auto& [path, digest] : *kept.sources) {
        const auto file = workspace.project->resolve(path);
        if (!file)
            return false;
        std::optional<std::uint64_t> now;
        if (auto bytes = os::read_file(*file, left)) {
            left -= bytes->size();
            // As the preamble reads them: what is not text is no file of it.
            if (const auto decoded = core::text_file::decode(*bytes)) {
                std::string_view text = decoded->text;
                if (path == kept.main) {
                    if (const auto begin = latex::begin_document(text))
                        text = text.substr(0, begin->start);
                }
                now = text_digest(text);
            }
        } else if (os::exists(*file)) {
            // Too large to read here, or unreadable now: what the preamble will make of it is not known.
            return false;
        }
        if (now != digest)
            return false;
    }
    return true;
}

/// Shows the pictures kept for the text just opened where they stood, if it is the text they stood in and
/// their preamble is the one it has now; the search that follows finds them there, and nothing moves.
void place_kept(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    auto& preview = state(workspace);
    if (!open || !open->latex || preview.searched || !preview.shown.empty())
        return;
    const visual::Ink ink{tamsi::theme().colors.foreground.to_rgba(), picture_text_size};
    std::vector<Shown> shown;
    std::vector<size_t> lines;
    std::optional<float> line_height;
    preview.assets.update([&](visual::Assets& assets) {
        const auto read = os::read_file(kept_places_file(assets, open->path.view()), 1 << 20);
        const auto kept = read ? KeptPlaces::parse(*read) : std::nullopt;
        if (!kept || kept->font_size != workspace.view().font_size ||
            kept->text != text_digest(workspace.source->text()))
            return;
        // While the files that the preamble reads are read again, theirs is the same if they hold the same.
        if (preview.preamble_task.is_pending() ? !sources_unchanged(workspace, *kept)
                                               : kept->preamble != assets.math_preamble.hash())
            return;
        line_height = kept->line_height;
        for (const auto& [line, key] : kept->formulas) {
            if (line >= kept_lines)
                break;
            std::optional<math::mask::Mask> mask;
            if (const auto* slot = assets.drawn.find(key); slot && slot->is_ready() && !slot->value->error)
                mask = slot->value->mask;
            else if ((mask = math::mask::load(assets.folder, key)))
                assets.drawn.insert(key, visual::Slot<visual::Drawn>::ready({*mask, std::nullopt}));
            if (!mask)
                continue;
            const Size size{static_cast<float>(mask->width) / assets.scale,
                            static_cast<float>(mask->height) / assets.scale};
            shown.push_back(
                {math::Equation{.line = line}, visual::InkedFormula{key, *mask, ink.rgb(), size}, {}});
            lines.push_back(line);
        }
    });
    if (shown.empty())
        return;
    preview.shown = std::move(shown);
    place_pictures(workspace, lines, line_height);
}

struct Found {
    std::vector<math::Equation> equations;
    latex::labels::Side side = latex::labels::Side::Right;
    /// Whether a long text was read whole, not in parts: a search of it again costs as much.
    bool whole = false;
};

}  // namespace

std::vector<Spacer> PreviewSpacers::spacers(Range lines) {
    return spacers_of(formulas, lines);
}

void set_scale(Workspace& workspace, float scale) {
    state(workspace).assets.update([&](visual::Assets& assets) { assets.set_scale(scale); });
}

void join(Workspace& workspace) {
    auto preview = std::make_unique<MathState>();
    const float scale = workspace.window().get() ? workspace.window().get()->scale_factor() : 1;
    preview->assets =
        make_entity<visual::Assets>(math::cache::folder(workspace.project->root()) / "display", scale);
    workspace.source.update([&](InputBaseState& editor) { set_spacer_provider(editor, preview->spacers); });
    // Each delivery of pictures, and each theme, asks for them again: now they are ready, or in a new colour.
    preview->kept.push_back(workspace.observe(preview->assets, [](Workspace& self) { show_math(self); }));
    preview->kept.push_back(
        observe_global<tamsi::Theme>(workspace.callback([](Workspace& self) { show_math(self); })));
    preview->kept.push_back(workspace.subscribe<Opened>(entity_from(&workspace), &opened));
    preview->kept.push_back(
        workspace.subscribe<MainDocumentChanged>(entity_from(&workspace), &main_document_changed));
    preview->kept.push_back(workspace.subscribe<FontSizeChanged>(entity_from(&workspace), &fit_math_to_font));
    // The source editor shown again looks for the formulas that the visual editor's edits moved.
    preview->kept.push_back(workspace.subscribe<EditorSwitched>(entity_from(&workspace), [](Workspace& self) {
        if (!visual_mode(self))
            refresh_math(self);
    }));
    preview->kept.push_back(workspace.subscribe<Edited>(
        entity_from(&workspace), [](Workspace& self, const Edited&) { schedule_math(self); }));
    preview->kept.push_back(
        workspace.subscribe<Written>(entity_from(&workspace), [](Workspace& self, const Written& written) {
            if (const auto& main = self.main_document.value(); main && *main == written.path)
                reset_main_preamble(self);
            preamble_files_changed(self, std::array{written.path.view()});
        }));
    preview->kept.push_back(workspace.subscribe<Reloaded>(entity_from(&workspace), [](Workspace& self) {
        if (!self.latex_open())
            return;
        refresh_preamble(self, main_is_open(self) ? self.source->value() : std::string());
        schedule_math(self);
    }));
    // Pictures are typeset with the main document's preamble and the files that it reads, which the open file
    // need not be.
    preview->kept.push_back(workspace.subscribe<ChangedOnDisk>(
        entity_from(&workspace), [](Workspace& self, const ChangedOnDisk& changed) {
            preamble_files_changed(self,
                                   std::vector<std::string_view>(changed.paths.begin(), changed.paths.end()));
            const auto& main = self.main_document.value();
            if (main && changed.paths.contains(main->view())) {
                reset_main_preamble(self);
                if (self.latex_open() && !main_is_open(self))
                    refresh_preamble(self, "");
            }
        }));
    preview->kept.push_back(workspace.subscribe<tamsi::base::input::InputEditsEvent>(
        workspace.source, [](Workspace& self, const tamsi::base::input::InputEditsEvent& event) {
            follow_edits(self, event.edits);
            state(self).followed_text = self.source->text_generation();
        }));
    workspace.math = std::move(preview);
}

namespace {

/// The open file changed: reads its preamble, and looks for its formulas at once.
void opened(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (open && open->latex)
        refresh_preamble(workspace, main_is_open(workspace) ? head_of(workspace.source->text()) : "");
    const std::uint64_t text = workspace.source->text_generation();
    if (std::exchange(state(workspace).followed_text, text) != text)
        clear_math(workspace);
    // What another file's search finds is of no use now.
    state(workspace).finding.cancel();
    if (!open || !open->latex || visual_mode(workspace))
        state(workspace).math_task = {};
    else if (state(workspace).preamble_task.is_pending()) {
        place_kept(workspace);
        schedule_math(workspace);  // the main document's preamble is still being read
    } else {
        place_kept(workspace);
        // The pause is for typing: a file just opened has its formulas looked for at once, so that their
        // pictures come with its first frames and do not move its text under the reader later on.
        find_math(workspace);
    }
}

}  // namespace

void schedule_math(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open || !open->latex)
        return;
    state(workspace).math_task =
        debounce::after(typing_pause, workspace, [](Workspace& self) { refresh_math(self); });
}

void refresh_math(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open || !open->latex)
        return;
    const bool main_open = main_is_open(workspace);
    if (visual_mode(workspace) && !main_open)
        return;
    refresh_preamble(workspace, main_open ? open_head(workspace) : "");
    if (!visual_mode(workspace))
        find_math(workspace);
}

namespace {

/// Looks for the formulas of the open text and shows them.
Task<> find_formulas(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open || !open->latex || visual_mode(workspace))
        return {};
    auto find = [text = workspace.source->text(), head = state(workspace).preamble_head,
                 theorems = state(workspace).theorems,
                 finder = state(workspace).finder](std::stop_token stop) {
        // Shared with the other readings of this version of the text that want it in one piece.
        const std::shared_ptr<const std::string> whole = flat_text(text);
        const auto begin = latex::begin_document(*whole);
        std::vector<std::string_view> preambles{head};
        if (begin)
            preambles.push_back(std::string_view(*whole).substr(0, begin->start));
        std::optional<Found> found;
        const auto equations = finder->find(whole, stop, theorems);
        const bool read_long = finder->last_read() >= os::long_text;
        if (equations)
            found = Found{std::move(*equations), latex::labels::equation_side(preambles),
                          read_long && finder->last_read_whole()};
        // A text read whole leaves a book's syntax tree behind, some seventy megabytes of small blocks that
        // the allocator would keep for this worker alone.
        if (read_long)
            os::return_free_memory();
        return found;
    };
    // A book read whole waits for its turn at a whole tree while the spelling holds one: a wait that must not
    // hold a thread of the short jobs.
    const bool long_text = workspace.source->text().size() >= os::long_text;
    auto finding = long_text ? in_blocking_pool(std::move(find)) : in_background(std::move(find));
    return spawn([finding = std::move(finding), self = weak_from(&workspace), path = open->path,
                  version = workspace.source->text_generation()]() mutable -> Task<> {
        std::optional<Found> searched = co_await std::move(finding);
        if (!searched)
            co_return;
        Found& found = *searched;
        self.update([&](Workspace& workspace) {
            const disk_sync::Document* now = workspace.text_document();
            if (!now || now->path != path)
                return;
            auto& preview = state(workspace);
            if (workspace.source->text_generation() != version) {
                // Typed into meanwhile. Pictures already shown move with the edits until the pause after the
                // typing. A text whose formulas were never found has none, as a book typed into in the
                // seconds after it opens, while its first search runs: the finder keeps what it read of this
                // version, so the text as it stands is looked for at once, reading again only what the edits
                // touched. A text that had to be read whole would be read whole again, at each key that
                // came during the search before: it is looked for after the pause in typing, as ever.
                if (!preview.searched && !found.whole)
                    find_math(workspace);
                return;
            }
            preview.searched = true;
            preview.found_in = version;
            preview.equations = std::move(found.equations);
            preview.found = true;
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

void find_math(Workspace& workspace) {
    // A search through a book takes longer than a pause in typing: the one under way finishes, and one more
    // follows.
    state(workspace).finding.request(workspace, find_formulas);
}

}  // namespace

namespace {

void main_document_changed(Workspace& workspace) {
    reset_main_preamble(workspace);
    if (!workspace.latex_open())
        return;
    refresh_preamble(workspace, main_is_open(workspace) ? head_of(workspace.source->text()) : "");
    // A file opened before its project's main document was known has the pictures kept for it once the
    // preamble that they were typeset with is known too, or the files that it reads are as they were.
    if (!visual_mode(workspace))
        place_kept(workspace);
}

}  // namespace

void show_math(Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    if (!open || visual_mode(workspace))
        return;
    auto& preview = state(workspace);
    // Till the open text's formulas are found, it shows none but those kept where they stood.
    if (!preview.searched)
        return;
    const auto owner = sip_hash_string(open->path.view());
    const visual::Ink ink{tamsi::theme().colors.foreground.to_rgba(), picture_text_size};
    std::vector<std::optional<visual::InkedFormula>> asked;
    std::vector<std::optional<SharedString>> failures;
    preview.assets.update([&](visual::Assets& assets) {
        asked = assets.ask_only(owner, preview.equations, ink);
        assets.flush();
        for (size_t i = 0; i < asked.size(); ++i)
            failures.push_back(asked[i] ? std::nullopt : assets.failure(preview.equations[i], ink));
    });
    // Formulas found since they were last shown are where they were found; the others have moved with the
    // edits since, as their rows have.
    std::vector<size_t> lines;
    if (std::exchange(preview.found, false) || preview.shown.size() != preview.equations.size())
        std::ranges::transform(preview.equations, std::back_inserter(lines), &math::Equation::line);
    else
        lines = current_lines(preview);
    // Only places where every formula has its own picture, or TeX's word why it has none, are kept, and only
    // for the text that the formulas were found in: one typed into since still has the picture of what it
    // was.
    const bool settled = preview.found_in == workspace.source->text_generation() &&
                         std::ranges::all_of(std::views::iota(size_t{0}, asked.size()),
                                             [&](size_t i) { return asked[i] || failures[i]; });
    const auto old = std::exchange(preview.shown, {});
    auto earlier = earlier_pictures(old, preview.equations);
    // An earlier picture stands in while the formula is typeset again, but not for one that failed.
    for (size_t i = 0; i < preview.equations.size(); ++i) {
        auto picture = asked[i] || failures[i] ? std::move(asked[i]) : std::move(earlier[i]);
        preview.shown.push_back({preview.equations[i], std::move(picture), std::move(failures[i])});
    }
    place_pictures(workspace, lines);
    if (settled)
        keep_places(workspace);
}

size_t spacer_rows(float picture_height, float line_height) {
    return rows_for(picture_height + picture_margin, line_height);
}

void update_math_spacers(Workspace& workspace) {
    place_pictures(workspace, current_lines(state(workspace)));
}

void clear_math(Workspace& workspace) {
    auto& preview = state(workspace);
    preview.equations.clear();
    preview.shown.clear();
    preview.found = false;
    preview.searched = false;
    update_math_spacers(workspace);
}

namespace {

void fit_math_to_font(Workspace& workspace) {
    state(workspace).fit_task =
        debounce::after(refit_delay, workspace, [](Workspace& self) { update_math_spacers(self); });
}

/// Whether the rows under the pictures were counted for another room than `now`, in which a picture would be
/// drawn at another height: the editor was made wider or narrower, or laid out for the first time.
bool counted_for_another_room(const RowsCounted& counted, std::optional<float> now) {
    constexpr float tolerance = 0.5f;
    if (!now || (counted.room && std::abs(*counted.room - *now) < tolerance))
        return false;
    return counted.widest > (counted.room ? std::min(*counted.room, *now) : *now);
}

}  // namespace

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
    PicturesByLine formulas;
    WeakEntity<visual::Assets> assets;
    std::shared_ptr<size_t> on_screen;
    RowsCounted counted;
    if (workspace.math && !visual_mode(workspace)) {
        formulas = workspace.math->spacers->formulas;
        assets = workspace.math->assets.weak();
        on_screen = workspace.math->on_screen;
        counted = workspace.math->spacers->counted;
    }
    return canvas([editor = workspace.source.weak(), owner = weak_from(&workspace),
                   formulas = std::move(formulas), assets = std::move(assets),
                   on_screen = std::move(on_screen), counted](Bounds bounds, Context& context) {
               const auto source = editor.upgrade();
               const auto* layout =
                   source && source->display().last_layout ? &*source->display().last_layout : nullptr;
               const auto room = source ? picture_room(*source) : std::nullopt;
               // The rows are counted again once the width holds, as they are after a change of font size.
               if (counted_for_another_room(counted, room))
                   quorbin::defer(
                       [owner] { owner.update([](Workspace& workspace) { fit_math_to_font(workspace); }); });
               size_t drawn = 0;
               // A drive from outside cannot tell a column whose pictures are drawn from a stopped program's,
               // which holds still too. Effects queued while drawing come once the frame is on screen.
               const ScopeExit tell([&] {
                   if (on_screen && std::exchange(*on_screen, drawn) != drawn)
                       quorbin::defer([drawn] { announce(fmt::format("formula pictures drawn {}", drawn)); });
               });
               if (!layout || formulas.empty())
                   return;
               // The layer lies over the whole editor, its find panel too: the pictures belong to the rows of
               // the text, and are cut to where the text is drawn.
               const Bounds text = bounds.intersect(source->display().input_bounds);
               context.with_content_mask(text.intersect(context.scene().content_mask()), [&] {
                   // Only the lines of this frame have a place: a book holds thousands of formulas.
                   // Those of one line stand one under the other, each below where the one before ends.
                   std::optional<size_t> last_line;
                   float below = 0;
                   formulas.for_each_in(layout->buffer_line_range(), [&](size_t line,
                                                                         const PictureRows& under) {
                       if (std::exchange(last_line, line) != line)
                           below = 0;
                       const auto row =
                           under.shows() ? tamsi::base::input::row_bounds(*source, line) : std::nullopt;
                       if (!row)
                           return;
                       const float top = row->bottom() + below;
                       below +=
                           extent_under(under.picture ? std::optional(drawn_size(under.picture->size, room))
                                                      : std::nullopt,
                                        !under.picture && under.failure, layout->line_height);
                       if (under.failure) {
                           paint_failure(context, *under.failure, {row->origin.x + layout->text_x, top},
                                         layout->line_height);
                           return;
                       }
                       const auto picture =
                           assets.update([&](visual::Assets& self) { return self.picture(*under.picture); });
                       if (!picture)
                           return;
                       context.scene().paint_image({{row->origin.x + layout->text_x, top + picture_offset},
                                                    drawn_size(picture->size, room)},
                                                   picture->image);
                       ++drawn;
                   });
               });
           })
        .absolute()
        .inset(0_px)
        .size_full();
}

}  // namespace quorbin::application::math_preview
