#pragma once

#include "platform/ui.h"

namespace quorbin::application::transfer {

/// What a file-tree entry is while it is dragged: its project path.
struct DraggedEntry {
    SharedString path;
};

/// Follows the pointer while a file-tree entry is dragged.
class DragGhost : public View {
public:
    explicit DragGhost(SharedString label) : label_(std::move(label)) {}

    Element render(Context& context) override;

private:
    SharedString label_;
};

}  // namespace quorbin::application::transfer
