/*
 * Decides what the document's place shows: an image, a hint, the visual editor or the source pane.
 * Both editors sit in a box that takes dropped files, and both are cached views. The source pane
 * holds the workspace weakly and builds the source editor and the formula overlay from it when it
 * is drawn.
 */
#include "app/visual/editor/editor.h"
#include "app/workspace/attach/attach.h"
#include "app/workspace/chrome.h"
#include "app/workspace/insert/insert.h"
#include "app/workspace/layout/workspace_layout.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/transfer/drag_ghost.h"
#include "app/workspace/workspace.h"
#include "core/project/project.h"
#include "platform/element/div.h"
#include "platform/element/image_element.h"
#include "platform/window/context.h"
#include "tamsi/component/input/input.h"
#include "tamsi/component/menu/native_menu.h"
#include "tamsi/component/theme/theme.h"

namespace quorbin::application {

using namespace tamsi;

namespace {

// The size of a cached view in its parent: the whole of it, both ways.
LayoutStyle filling() {
    LayoutStyle style;
    style.size.width = full_length;
    style.size.height = full_length;
    return style;
}

Div centred() {
    return div().size_full().flex().items_center().justify_center().p(1_rem);
}

// A path that the project cannot resolve leaves the muted box empty, with no message.
Element image(const Workspace& workspace, std::string_view path) {
    Div box = centred().bg(theme().colors.muted_background);
    // Contain keeps the proportions, and the two maximums keep a large picture inside the box.
    if (const Result<Path> file = workspace.project->resolve(path))
        box.child(img(ImageSource::file(*file))
                      .max_w(full_length)
                      .max_h(full_length)
                      .object_fit(ObjectFit::Contain));
    return box;
}

Element editor(Workspace& workspace) {
    return Editor(workspace.source)
        .framed(false)
        .id("source-editor")
        .accessibility_label("Source editor")
        .text_size(Length(workspace.view().font_size))
        .size_full()
        .context_menu([editor = workspace.source.weak()](NativeMenu& menu, Context&) {
            // The handle is weak, so the menu's callback does not keep the editor alive. Once the
            // editor is gone, the menu stays as it was passed in.
            if (const auto source = editor.upgrade())
                menu = insert::context_menu(std::move(menu), *source);
        })
        .on_paste([workspace = weak_from(&workspace)](const ClipboardItem& item, Context& context) {
            // Passes on the answer of paste_attachments, or false if the workspace is gone.
            return workspace
                .update([&](Workspace& self) { return attach::paste_attachments(self, item, context); })
                .value_or(false);
        });
}

/// Takes files dragged from other programs and entries dragged from the file tree.
Div drop_target(Workspace& workspace, Context& context) {
    // One tint for both kinds of drag. Each kind needs its own drag_over and on_drop, since these
    // are chosen by the type of what is dragged.
    const Style dragged_over = Style().bg(theme().colors.drop_target_background.opacity(0.15f));
    return div()
        .relative()
        .size_full()
        .drag_over<ExternalPaths>(dragged_over)
        .drag_over<transfer::DraggedEntry>(dragged_over)
        .on_drop<ExternalPaths>(context.listener(
            &workspace, [](Workspace& self, const ExternalPaths& dropped,
                           Context& context) { attach::drop_files(self, dropped.paths, context); }))
        .on_drop<transfer::DraggedEntry>(context.listener(
            &workspace, [](Workspace& self, const transfer::DraggedEntry& dropped, Context& context) {
                attach::drop_entry(self, dropped.path.str(), context);
            }));
}

}  // namespace

Element render_document(Workspace& workspace, Context& context) {
    // Images come first: they have no text document, so the next test would show them the hint.
    if (const auto* shown = std::get_if<ImageDocument>(&workspace.document()))
        return image(workspace, shown->path);
    // Neither image nor text is open. While a file is still opening, the box stays empty instead
    // of asking the user to pick one.
    if (!workspace.text_document()) {
        Div box = centred();
        if (!workspace.opening)
            box.child(div()
                          .text_sm()
                          .text_color(theme().colors.muted_foreground)
                          .child("Pick a file in the tree to edit it."));
        return box;
    }
    // Each editor draws on its own, so that a key leaves the frame around it as it was.
    if (!workspace.source_shown())
        return drop_target(workspace, context).child(cached(workspace.visual_editor, filling()));
    return drop_target(workspace, context).child(cached(workspace.chrome.source_pane, filling()));
}

SourcePane::SourcePane(const Entity<Workspace>& workspace) : workspace_(workspace) {}

Element SourcePane::render(Context&) {
    // The pane can outlast the workspace, and then draws nothing.
    const Entity<Workspace> workspace = workspace_.upgrade();
    if (!workspace)
        return Element();
    // Read, so that the pane is drawn again whenever the workspace changes: its font size, or the formulas.
    (void)*workspace;
    // The overlay is added after the editor, in the same relative box, so it lies on top of it.
    return workspace.update([&](Workspace& open) {
        return div()
            .relative()
            .size_full()
            .child(editor(open))
            .child(math_preview::render_math_overlay(open));
    });
}

}  // namespace quorbin::application
