/*
 * Finds the innermost text view and table cell through global stacks, which nest as the drawing
 * does.
 */
#include "tamsi/base/text/inline/inline_host.h"

namespace quorbin::tamsi::base::text {

void PaintedText::register_copy_projection(CopyProjection projection) {
    // Outside any table cell, `projection.cell` stays as the caller passed it.
    if (const auto& cells = GlobalState::get().table_cell_stack; !cells.empty())
        projection.cell = cells.back();
    copy_projections.push_back(std::move(projection));
}

std::shared_ptr<InlineHost> InlineHost::current() {
    const auto& stack = GlobalState::get().text_view_stack;
    return stack.empty() ? nullptr : stack.back();
}

void InlineHost::with(std::shared_ptr<InlineHost> host, FunctionRef<void()> body) {
    GlobalState::get().text_view_stack.push_back(std::move(host));
    body();
    // Takes off whatever is last, so `body` must leave the stack as it found it.
    GlobalState::get().text_view_stack.pop_back();
}

}  // namespace quorbin::tamsi::base::text
