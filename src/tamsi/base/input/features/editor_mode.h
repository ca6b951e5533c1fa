#pragma once

#include "tamsi/base/input/kind.h"

namespace quorbin::tamsi::base::input {

/// The code editor: a multi-line input with a gutter and language features.
class EditorMode final : public InputModeKind {
public:
    bool is_code_editor() const override { return true; }
};

}  // namespace quorbin::tamsi::base::input
