#pragma once

// The boxes that a dialog is made of. Each starts out with its look, which any style method overrides.

#include "tamsi/base/overlay/dialog.h"

namespace quorbin::tamsi {

struct DialogHeader : WithDiv {
    DialogHeader();
    Element render(Context&) { return std::move(base_); }
};

/// A row of buttons at the trailing edge.
struct DialogFooter : WithDiv {
    DialogFooter();
    Element render(Context&) { return std::move(base_); }
};

struct DialogContent : WithDiv {
    DialogContent();
    Element render(Context&) { return std::move(base_); }
};

struct DialogTitle : base::DialogTitle {
    DialogTitle();
};

struct DialogDescription : base::DialogDescription {
    DialogDescription();
};

}  // namespace quorbin::tamsi
