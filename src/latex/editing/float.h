#pragma once

#include <string>
#include <string_view>

namespace quorbin::latex::editing {

enum class FloatKind { Figure, Table };

/// The lines that open and close a float, without line breaks.
struct FloatEnv {
    /// The starred form, which spans all the columns of the page.
    bool wide = false;

    std::string begin(FloatKind kind) const;
    std::string end(FloatKind kind) const;
};

/// What a source line is to a float that looks for a place.
enum class LineBlock {
    Blank,
    Text,
    Before,  ///< A float goes before it.
    After,   ///< A float goes after it.
    Label,   ///< It belongs to the block above.
};

LineBlock line_block(std::string_view line);

}  // namespace quorbin::latex::editing
