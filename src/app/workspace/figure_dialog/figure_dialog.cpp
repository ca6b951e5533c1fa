/*
 * Carries a figure from opening the dialog to the written source. Opening takes a snapshot: the
 * images of the last tree reload and, for an edit, the float's text and range. The stored values
 * stay beside the input fields, so that untouched ones go back as they were. Uploads, pastes and
 * drops share one import, whose callback chooses the image as a click would. Submitting checks the
 * fields in turn, and an edit is written only if the source still holds the snapshot's text.
 */
#include "app/workspace/figure_dialog/figure_dialog.h"

#include "app/common/edit_in_editor.h"
#include "app/workspace/attach/attach.h"
#include "app/workspace/figure_dialog/dialog_state.h"
#include "app/workspace/language_cells.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/workspace.h"
#include "core/files.h"
#include "core/project/project.h"
#include "platform/window/app.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/utf8.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/window/window_ext.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::application::figure_dialog {

namespace files = core::files;
namespace figures = latex::figures;
using tamsi::push_notification;
using tamsi::base::input::ChangeOptions;
using tamsi::base::input::InputBaseState;
using tamsi::base::input::InputEvent;
using tamsi::base::input::TextReplacement;

namespace {

constexpr float dialog_width = 560;
constexpr float new_figure_width = 0.8f;
constexpr float narrowest = 0.05f;

bool is_tex_file(const Workspace& workspace) {
    const disk_sync::Document* open = workspace.text_document();
    return open && ascii::ends_with_ignoring_case(open->path.view(), ".tex");
}

/// Where TeX runs, and so where figure names start: the main document's folder, else the open file's.
std::string names_folder(const Workspace& workspace) {
    const auto& main = workspace.main_document.value();
    if (main)
        return std::string(files::parent(*main));
    const disk_sync::Document* open = workspace.text_document();
    return open ? std::string(files::parent(open->path.view())) : std::string();
}

/// TeX would read a name with one of these as a comment, a parameter, a command or a group, and the figure's
/// closing brace would be lost: such files can't be included as they are named.
bool is_includable(std::string_view path) {
    return files::is_graphic(path) && path.find_first_of("%#\\{}") == std::string_view::npos;
}

/// The first of the imported files, if it is an image that a figure can name. A file already in the project
/// keeps its name, which may be one that TeX can't include.
const std::string* includable_image(const std::vector<attach::Insertion>& imported) {
    if (imported.empty() || imported.front().kind != figures::FileKind::Graphic ||
        !is_includable(imported.front().path))
        return nullptr;
    return &imported.front().path;
}

ImagePlaces image_places(const Workspace& workspace) {
    ImagePlaces places{.folder = names_folder(workspace), .root = workspace.project->root()};
    // The tree's last reload, so that opening reads no folder. It may not have come yet.
    if (workspace.files) {
        for (const std::string& path : *workspace.files) {
            if (is_includable(path))
                places.images.push_back(files::as_written(places.folder, path));
        }
    }
    std::ranges::sort(places.images);
    places.image_folders = *workspace.cells.image_folders;
    return places;
}

/// The figure float at `range` of `text`, from its `\begin`; nothing for a range that is not one of the text.
std::optional<Result<Target>> target_at(std::string_view text, Range range) {
    if (range.start > range.end || range.end > text.size() || !utf8::is_boundary(text, range.start) ||
        !utf8::is_boundary(text, range.end))
        return std::nullopt;
    const std::string_view within = slice(text, range);
    // Drops what stands before the `\begin`: for a range of 100 to 180 with `\begin` four bytes
    // in, the target is 104 to 180. With no `\begin`, the whole range goes to the parser.
    const size_t begin = std::min(within.find("\\begin"), within.size());
    const Range figure_range{range.start + (begin == within.size() ? 0 : begin), range.end};
    std::string figure_text(slice(text, figure_range));
    auto figure = figures::parse(figure_text);
    if (!figure)
        return Result<Target>(fail("{}", figure.error().message()));
    // Text and range are trimmed alike; write_figure relies on that when it compares the source at
    // the range with the text.
    return Result<Target>(Target{std::move(figure_text), std::move(*figure), figure_range});
}

/// Where an end of the selection goes when `range` becomes `length` bytes long.
size_t moved(size_t offset, Range range, size_t length) {
    // With `range` 10 to 50 and a length of 60, offset 5 stays, 30 falls back to 10, and 70
    // becomes 70 - 40 + 60 = 90. Offset 50, right at the end, lands on 70, the end of the new
    // text.
    if (offset <= range.start)
        return offset;
    if (offset < range.end)
        return range.start;
    return offset - range.size() + length;
}

/// Writes the figure into the source. The error is a sentence for the dialog.
Result<> write_figure(Workspace& workspace, const std::optional<Target>& target,
                      const figures::Fields& fields, Context& window) {
    if (target) {
        const std::string text = workspace.source->value();
        const Range range = target->range;
        // Text typed above the figure would shift it, so the offsets count only if the same text
        // is still there. The bounds come first because slice needs a valid range.
        if (range.end < range.start || range.end > text.size() || !utf8::is_boundary(text, range.start) ||
            !utf8::is_boundary(text, range.end) || slice(text, range) != target->text)
            return fail("The figure changed while the dialog was open. Nothing was written.");
        std::string rewritten = target->figure.rewrite(target->text, fields);
        if (rewritten != target->text) {
            // Read before the edit, while the offsets still refer to the old text that `moved`
            // maps from.
            const Range selected = workspace.source->selections().active_range();
            const size_t length = rewritten.size();
            const latex::editing::Edit edit{
                .text = std::move(rewritten),
                .range = range,
                .selection = {moved(selected.start, range, length), moved(selected.end, range, length)},
            };
            apply_in_editor(workspace.source, edit);
        }
    } else {
        // No place only in the visual editor, which has said why.
        const auto place = attach::place_float(workspace, window);
        if (!place)
            return {};
        attach::load_package(workspace, figures::Package::Graphicx, place->start, place->end, window);
        // The callback builds the edit from the text and selection handed to it, not from offsets
        // captured here. It copies `fields`, which belongs to the caller.
        attach::insert_float(
            workspace, *place,
            [fields, wide = place->multicols](std::string_view text, Range selection) {
                return Result<latex::editing::Edit>(
                    figures::insert(text, selection, fields, latex::editing::FloatEnv{.wide = wide}));
            },
            window);
    }
    window.focus(workspace.source->focus_handle());
    return {};
}

// Steps over the character after each backslash. In `50\% more` the sign is skipped; in `\\%` it
// is the second backslash that is skipped, so the sign is bare. A backslash at the very end just
// ends the loop.
bool has_bare_percent(std::string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '%')
            return true;
    }
    return false;
}

// Escaped braces don't count, by the same stepping. The depth may not dip below zero even if it
// recovers: `}{` has one of each, but would close the caption's own group, and fails at its first
// character.
bool has_balanced_braces(std::string_view text) {
    int depth = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '{')
            ++depth;
        else if (text[at] == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

}  // namespace

// An empty factor is shown as 1. width_of compares the typed text with this one, so the field has
// to be filled from here too.
std::string width_text(float fraction) {
    const std::string shown = figures::factor(fraction);
    return shown.empty() ? "1" : shown;
}

// Text equal to what the field showed gives back the stored number itself, not a parse of the
// text. Rounding in the display thus can't change it, and a stored width outside the range
// survives.
Result<std::optional<float>> width_of(std::string_view typed, std::optional<float> stored) {
    if (stored && typed == width_text(*stored))
        return stored;
    if (typed.empty())
        return std::optional<float>();
    const auto value = parse_float(typed);
    // Negating the whole range test also refuses NaN, for which both comparisons are false.
    if (!value || !(*value >= narrowest && *value <= 1))
        return fail("The width is a fraction of the line width, from 0.05 to 1.");
    return value;
}

Result<std::string> caption_of(std::string_view typed, std::string_view stored) {
    // Only the words are compared: a stored caption broken over two lines matches the same words
    // on one, and comes back with its line break. This precedes the checks, so a caption already
    // in the source is not refused while its words stay.
    if (split_whitespace(typed) == split_whitespace(stored))
        return std::string(stored);
    if (!has_balanced_braces(typed))
        return fail("The caption has a brace without its partner.");
    // TeX would take the rest of the caption's line, and the brace that closes it, for a comment.
    if (has_bare_percent(typed))
        return fail("The caption has a % that would hide the rest of it. Write \\% for a percent sign.");
    return std::string(typed);
}

std::optional<std::string_view> label_refusal(std::string_view label) {
    if (label.find_first_of(" #%\\{}") != std::string_view::npos)
        return "A label cannot hold spaces, braces, \\, % or #.";
    return std::nullopt;
}

FigureDialog::FigureDialog(WeakEntity<Workspace> workspace, std::optional<Target> target, ImagePlaces places,
                           Context& context)
    : workspace_(std::move(workspace)), target_(std::move(target)), places_(std::move(places)) {
    namespace input = tamsi::base::input;
    // A new figure starts with this width and nothing else. An edit replaces all four values, so a
    // float without a width shows an empty field, not 0.8.
    fields_.width = new_figure_width;
    if (target_) {
        const figures::Float& figure = target_->figure;
        fields_ = {figure.file, figure.caption_text, figure.label_key, figure.width};
    }
    if (!fields_.file.empty()) {
        // Set directly, not through choose, which would give a label to a float that has none.
        image_ = fields_.file;
        preview_ = figures::resolve(places_.root, places_.folder, places_.image_folders, *image_);
    }
    search_ = input::make_input(context, {.placeholder = "Search the project's images"});
    width_ = input::make_input(
        context, {.placeholder = "None", .default_value = fields_.width ? width_text(*fields_.width) : ""});
    caption_ = input::make_input(context, {.placeholder = "No caption", .default_value = fields_.caption});
    label_ = input::make_input(context, {.placeholder = "No label", .default_value = fields_.label});
    for (const Field& field : {search_, width_, caption_, label_})
        keep(subscribe<InputEvent>(field, &FigureDialog::on_input));
}

std::string FigureDialog::text(const Field& field) const {
    return std::string(trim(field->value()));
}

void FigureDialog::on_input(const InputEvent& event) {
    if (event.kind != InputEvent::Change)
        return;
    // Typing clears the last message. The search field reports here too, and the redraw is what
    // filters the list again.
    error_.reset();
    notify();
}

// Inside the class this name hides the free `fail` that makes a Result: methods here put the
// message in the dialog.
void FigureDialog::fail(std::string message) {
    error_ = std::move(message);
    notify();
}

attach::LabelSet FigureDialog::taken_labels() const {
    return workspace_.update([](Workspace& workspace) { return attach::taken_labels(workspace); })
        .value_or(attach::LabelSet{});
}

void FigureDialog::choose(const std::string& name, const attach::LabelSet& taken) {
    const std::string typed = text(label_);
    // Replaces a label only if it is empty or still the one filled in last. Choosing a second
    // image renews an untouched label; one that the user edited stays. In an edit `auto_label_`
    // starts empty, so the float's own label is kept.
    if (typed.empty() || typed == auto_label_) {
        auto_label_ = figures::free_label(name, taken);
        label_.update([&](InputBaseState& field) {
            field.change_text(TextReplacement::whole(auto_label_), ChangeOptions::start_over());
        });
    }
    // The list dates from opening, so a freshly imported image is missing from it. Adding it here
    // lets its row show as chosen, and sorting restores the order.
    if (std::ranges::find(places_.images, name) == places_.images.end()) {
        places_.images.push_back(name);
        std::ranges::sort(places_.images);
    }
    preview_ = figures::resolve(places_.root, places_.folder, places_.image_folders, name);
    image_ = name;
    error_.reset();
    notify();
}

void FigureDialog::set_width(float fraction) {
    width_.update([&](InputBaseState& field) {
        field.change_text(TextReplacement::whole(width_text(fraction)), ChangeOptions::start_over());
    });
    error_.reset();
    notify();
}

void FigureDialog::import(std::vector<attach::Source> sources, Context& context) {
    const auto workspace = workspace_.upgrade();
    if (!workspace)
        return;
    workspace.update([&](Workspace& self) {
        // The callback holds the dialog weakly, since the user may have closed it by then: the
        // tree still reloads, and only the choice is dropped. A failure shows as a notification,
        // which needs no open dialog.
        attach::import_then(self, std::move(sources), context,
                            [dialog = weak_from(this)](Workspace& workspace,
                                                       Result<std::vector<attach::Insertion>> imported,
                                                       Context& window) {
                                if (!imported)
                                    return push_notification(window, fmt::format("Couldn't add the image: {}",
                                                                                 imported.error().chain()));
                                sidebar::reload_tree(workspace);
                                const std::string* image = includable_image(*imported);
                                const auto taken = attach::taken_labels(workspace);
                                dialog.update([&](FigureDialog& self) {
                                    if (image)
                                        self.choose(*image, taken);
                                    else
                                        self.fail("That is not an image LaTeX can include.");
                                });
                            });
    });
}

void FigureDialog::drop_paths(const std::vector<Path>& paths, Context& context) {
    // Imports the first usable image and ignores the rest: of notes.txt, a.png and b.jpg, only
    // a.png goes in. Names that aren't UTF-8 are passed over.
    for (const Path& path : paths) {
        const std::string& name = path.native();
        if (utf8::is_valid(name) && files::is_graphic(name))
            return import({path}, context);
    }
    fail("Drop an image (pdf, png, jpg, jpeg, eps).");
}

void FigureDialog::paste(Context& context) {
    const auto item = app().read_clipboard();
    if (!item)
        return fail("The clipboard is empty.");
    // Copied files come before picture data, so a clipboard with both gives the file. If none of
    // the files is an image, the picture is tried next.
    for (const Path& path : item->paths) {
        if (utf8::is_valid(path.native()) && files::is_graphic(path.native()))
            return import({path}, context);
    }
    if (item->image)
        return import({attach::Pasted{item->image->bytes}}, context);
    fail("The clipboard holds no image.");
}

void FigureDialog::upload(Context& context) {
    auto asking = app().prompt_for_paths(
        {.files = true, .directories = false, .multiple = false, .prompt = "Add to the project"});
    // The prompt is answered after this call has returned, so the task keeps a window handle and a
    // weak dialog, not the `context` reference. Cancelling leaves the dialog as it was.
    upload_task_ = spawn([asking = std::move(asking), dialog = weak_from(this),
                          window = context.handle()]() mutable -> Task<> {
        auto chosen = co_await std::move(asking);
        if (!chosen || chosen->empty())
            co_return;
        window.update(dialog, [&](FigureDialog& self, Context& window) {
            self.import(std::vector<attach::Source>(chosen->begin(), chosen->end()), window);
        });
    });
}

void FigureDialog::submit(Context& context) {
    if (!image_)
        return fail("Choose an image for the figure.");
    // The checks stop at the first refusal, before anything is written. `fields_` still holds the
    // values from opening, against which width_of and caption_of recognise an untouched field.
    auto width = width_of(text(width_), fields_.width);
    if (!width)
        return fail(width.error().message());
    auto caption = caption_of(text(caption_), fields_.caption);
    if (!caption)
        return fail(caption.error().message());
    std::string label = text(label_);
    if (const auto refusal = label_refusal(label))
        return fail(std::string(*refusal));
    const figures::Fields fields{*image_, std::move(*caption), std::move(label), *width};
    const auto written = workspace_.update(
        [&](Workspace& workspace) { return write_figure(workspace, target_, fields, context); });
    // Two layers: the outer value is missing when the workspace is gone, the inner one carries the
    // error of write_figure. After an error the dialog stays open with what the user entered.
    if (!written)
        return;
    if (!*written)
        return fail(written->error().message());
    tamsi::close_dialog(context);
}

void FigureDialog::focus_first() {
    (target_ ? caption_ : search_).update(&InputBaseState::focus);
}

std::vector<std::string> FigureDialog::image_list() const {
    // Only ASCII letters are lowered: "PLOT" finds "plot1.pdf", but accented letters must match in
    // case. An empty search is contained in each name and so lists them all.
    const std::string search = ascii::to_lower(text(search_));
    std::vector<std::string> shown;
    for (const std::string& name : places_.images) {
        if (ascii::to_lower(name).contains(search))
            shown.push_back(name);
    }
    return shown;
}

void open(Workspace& workspace, std::optional<Range> edited, Context& window) {
    if (!is_tex_file(workspace))
        return push_notification(window, "Figures go in a .tex file.");
    std::optional<Target> target;
    if (edited) {
        auto found = target_at(workspace.source->value(), *edited);
        if (!found)
            return;
        if (!*found)
            return push_notification(window, found->error().message());
        target = std::move(**found);
    }
    // Noted before `target` moves into the dialog, because the callback below still needs it for
    // the title.
    const bool editing = target.has_value();
    const auto dialog =
        make_entity<FigureDialog>(weak_from(&workspace), std::move(target), image_places(workspace), window);
    tamsi::open_dialog(window, [dialog, editing](tamsi::Dialog& frame, Context&) {
        frame.title(editing ? "Edit figure" : "Insert figure").width(dialog_width).child(dialog);
    });
    dialog.update(&FigureDialog::focus_first);
}

}  // namespace quorbin::application::figure_dialog
