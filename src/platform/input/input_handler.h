#pragma once

#include "platform/layout/geometry.h"
#include "support/utf16.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin {

class Context;

struct Utf16Selection {
    Utf16Range range;
    bool reversed = false;  ///< The caret is at the start.

    bool operator==(const Utf16Selection&) const = default;
};

/// How typing and input methods edit an entity's text. The entity derives from this, and its element
/// registers it each time it paints; every call then runs inside an update of the entity.
///
/// Offsets count UTF-16 code units (`Utf16`, never the bytes of the text) and may lie beyond the text or
/// inside a character; texts are UTF-8. Text that is being composed is stored in the document like any other,
/// and is "marked".
class InputHandler {
public:
    virtual std::optional<Utf16Selection> selected_text_range(Context&) = 0;
    virtual std::optional<Utf16Range> marked_text_range(Context&) = 0;

    /// The text in `range`. Sets `adjusted` if the ends had to move to stay on characters of the text.
    virtual std::optional<std::string> text_for_range(Utf16Range range, std::optional<Utf16Range>& adjusted,
                                                      Context&) = 0;

    /// Replaces `range`, or else the marked text, or else the selection. Ends a composition.
    virtual void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text, Context&) = 0;

    /// One step of a composition: replaces likewise and marks `text`. `selection` is relative to `text`.
    /// An empty text cancels the composition.
    virtual void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                                std::optional<Utf16Range> selection, Context&) = 0;

    /// Ends a composition and keeps its text.
    virtual void unmark_text(Context&) = 0;

    /// Where `range` is drawn in the window, so that a list of candidates can open beside it.
    virtual std::optional<Bounds> bounds_for_range(Utf16Range range, Bounds element_bounds, Context&) = 0;

    virtual std::optional<Utf16> character_index_for_point(Point, Context&) { return std::nullopt; }
    virtual void set_selected_text_range(Utf16Range, Context&) {}
    virtual std::optional<Utf16> text_length_utf16(Context&) { return std::nullopt; }
    virtual bool accepts_text_input(Context&) { return true; }

protected:
    ~InputHandler() = default;
};

/// The focused text field, for the length of one call.
struct ActiveInput {
    InputHandler& handler;
    Context& context;
    Bounds element_bounds;
};

}  // namespace quorbin
