#pragma once

#include "tamsi/base/text/text.h"
#include "tamsi/base/text/view/selection_adapter.h"
#include "tamsi/base/text/view/state.h"

namespace quorbin::tamsi::base::text {

/// Shows Markdown or HTML. It is built anew in each frame; what lasts is kept under its id. Copies are cheap.
class TextView : public WithStyle {
public:
    static TextView markdown(ElementId id, SharedString text) {
        return {id, TextFormat::Markdown, std::move(text)};
    }
    static TextView html(ElementId id, SharedString text) { return {id, TextFormat::Html, std::move(text)}; }
    /// For an owner that keeps the state, and sets the text there.
    explicit TextView(Entity<TextViewState> state) : id_("text-view", state.id()), state_(std::move(state)) {}

    /// In place of the application's. It is never adapted to the text around the view.
    QUORBIN_BUILDER(view_style, (SharedStyle style), self.own_style_ = std::move(style))
    // These are laid over their parts of whichever style applies.
    QUORBIN_BUILDER(inline_code_style, (Style style), self.inline_code_ = std::move(style))
    QUORBIN_BUILDER(list_item_style, (Style style), self.list_item_ = std::move(style))
    QUORBIN_BUILDER(blockquote_style, (Style style), self.blockquote_ = std::move(style))

    QUORBIN_BUILDER(extensions, (SharedExtensions extensions),
                    self.settings_.extensions = std::move(extensions))
    QUORBIN_BUILDER(motion, (TextViewMotion motion), self.settings_.motion = std::move(motion))
    /// Fills its parent, and draws only the blocks in view.
    QUORBIN_BUILDER(scrollable, (bool scrollable = true), self.settings_.scrollable = scrollable)
    QUORBIN_BUILDER(max_lines, (size_t lines), self.settings_.max_lines = lines)
    QUORBIN_BUILDER(selectable, (bool selectable), self.settings_.selectable = selectable)
    QUORBIN_BUILDER(copy_format, (CopyFormat format), self.settings_.copy_format = format)

    QUORBIN_BUILDER(on_link_click, (LinkClickHandler handler),
                    self.settings_.hooks.on_link_click = std::move(handler))
    QUORBIN_BUILDER(on_task_toggle, (Handler<TaskToggle> handler),
                    self.settings_.hooks.on_task_toggle = std::move(handler))
    QUORBIN_BUILDER(link_resolver, (decltype(RenderHooks::resolve_link) resolve),
                    self.settings_.hooks.resolve_link = std::move(resolve))
    QUORBIN_BUILDER(image_resolver, (decltype(RenderHooks::image_resolver) resolve),
                    self.settings_.hooks.image_resolver = std::move(resolve))
    QUORBIN_BUILDER(table_actions, (decltype(RenderHooks::table_actions) render),
                    self.settings_.hooks.table_actions = std::move(render))
    QUORBIN_BUILDER(code_block_actions, (decltype(RenderHooks::code_block_actions) render),
                    self.settings_.hooks.code_block_actions = std::move(render))
    QUORBIN_BUILDER(shared_code_block_highlighter, (CodeBlockHighlighter highlighter),
                    self.settings_.hooks.code_block_highlighter = std::move(highlighter))

    /// Called after the frame, and not during a drag.
    QUORBIN_BUILDER(on_selection_change, (Handler<std::optional<TextViewSelection>> handler),
                    self.on_selection_change_ = std::move(handler))
    /// Gets the place of what is being revealed while that is out of sight, for an owner that scrolls by
    /// itself.
    QUORBIN_BUILDER(on_reveal_scroll, (Handler<Bounds> handler), self.on_reveal_scroll_ = std::move(handler))

    /// The Markdown or HTML.
    const SharedString& source() const { return state_ ? state_->document().source : text_; }

    Element into_element() &&;

private:
    class Node;

    TextView(ElementId id, TextFormat format, SharedString text)
        : id_(id), format_(format), text_(std::move(text)) {}

    ElementId id_;
    TextFormat format_ = TextFormat::Markdown;
    SharedString text_;
    Entity<TextViewState> state_;
    TextViewSettings settings_;
    SharedStyle own_style_;
    std::optional<Style> inline_code_;
    std::optional<Style> list_item_;
    std::optional<Style> blockquote_;
    Handler<std::optional<TextViewSelection>> on_selection_change_;
    Handler<Bounds> on_reveal_scroll_;
};

}  // namespace quorbin::tamsi::base::text
