#pragma once

#include "app/workspace/attach/labels.h"
#include "app/workspace/attach/layout.h"
#include "latex/figures/figure_files.h"
#include "latex/figures/figure_float.h"
#include "os/path.h"
#include "platform/element/element.h"
#include "platform/input/focus.h"
#include "platform/task/task.h"

#include <optional>
#include <string>
#include <vector>

namespace quorbin::tamsi::base::input {
class InputBaseState;
struct InputEvent;
}  // namespace quorbin::tamsi::base::input

namespace quorbin::application {
class Workspace;
}

namespace quorbin::application::figure_dialog {

/// The figure float being edited, as it was when the dialog opened.
struct Target {
    /// From its `\begin`.
    std::string text;
    latex::figures::Float figure;
    /// Where `text` was in the source.
    Range range;
};

/// What the dialog finds images with. Names are written as `\includegraphics` writes them: relative to the
/// main document's folder, where TeX runs.
struct ImagePlaces {
    std::vector<std::string> images;
    std::string folder;
    Path root;
    latex::figures::ImageFolders image_folders;
};

/// One open figure dialog.
class FigureDialog final : public View {
public:
    FigureDialog(WeakEntity<Workspace> workspace, std::optional<Target> target, ImagePlaces places,
                 Context& context);

    Element render(Context& context) override;

    /// Makes `name` the image, and fills in a fresh label unless the user typed one.
    void choose(const std::string& name, const attach::LabelSet& taken);
    void set_width(float fraction);
    /// Copies the sources into the project and chooses the first image among them.
    void import(std::vector<attach::Source> sources, Context& context);
    void drop_paths(const std::vector<Path>& paths, Context& context);
    void upload(Context& context);
    void paste(Context& context);
    void submit(Context& context);
    void focus_first();

    /// The images whose names hold the search, in order.
    std::vector<std::string> image_list() const;

    const std::optional<Target>& target() const { return target_; }
    const std::optional<std::string>& image() const { return image_; }
    const std::optional<std::string>& error() const { return error_; }

private:
    using Field = Entity<tamsi::base::input::InputBaseState>;

    /// The field's text, trimmed.
    std::string text(const Field& field) const;
    void on_input(const tamsi::base::input::InputEvent& event);
    void fail(std::string message);
    attach::LabelSet taken_labels() const;

    Element image_rows(Context& context) const;
    Element preview_row() const;

    WeakEntity<Workspace> workspace_;
    std::optional<Target> target_;
    ImagePlaces places_;
    latex::figures::Fields fields_;
    std::string auto_label_;
    std::optional<std::string> image_;
    std::optional<Path> preview_;
    FocusHandle focus_ = FocusHandle::create();
    std::optional<std::string> error_;
    Field search_;
    Field width_;
    Field caption_;
    Field label_;
    Task<> upload_task_;
};

}  // namespace quorbin::application::figure_dialog
