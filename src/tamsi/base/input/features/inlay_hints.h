#pragma once

#include "platform/text/font.h"
#include "support/shared_string.h"
#include "support/sum_tree.h"
#include "tamsi/base/input/buffer/edit_shift.h"
#include "tamsi/base/input/display/line_wrapping.h"
#include "tamsi/base/input/features/protocol.h"

#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace quorbin::tamsi::base::input {

/// A label that is shown inside the text without being part of it.
struct Inlay {
    /// Padded, and on one line.
    SharedString label;
    size_t offset = 0;
    /// Whether text that is typed at `offset` goes before the label.
    bool follows_insertion = true;

    bool operator==(const Inlay&) const = default;
};

/// In the order of `InlayHints`.
std::vector<Inlay> inlays_from_response(const Rope& text, std::span<const lsp::InlayHint> hints);

/// The room that wrapping must leave for the inlays of some bytes.
struct InlayRoom {
    /// Where the inlays lie, both ends included; none for the whole text.
    std::optional<Range> bytes;
    std::vector<InlineMetric> metrics;
};

class DisplayMap;

/// Gives the display map the room for the inlays in place of what it had for the same bytes.
void hand_over(std::vector<InlayRoom> rooms, DisplayMap& map);

/// The inlays of one editor, by offset, and at one offset those that do not follow insertions first. Each
/// holds its offset as the bytes from the one before, so that an edit moves all those after it by changing
/// one.
class InlayHints {
public:
    std::vector<Inlay> inlays() const;
    /// Those whose offsets lie in `offsets`.
    std::vector<Inlay> in(Range offsets) const;
    bool empty() const { return entries_.empty(); }
    /// Grows with every change of the list.
    uint64_t generation() const { return generation_; }

    /// `inlays` must be in order.
    void set(std::vector<Inlay> inlays);
    void clear();
    /// Moves the inlays with their text. Those strictly inside a replaced range go. It costs what the edits
    /// touch.
    void adjust_batch(std::span<const EditShift> edits);

    /// What changed since the last call of the room that wrapping must leave for the inlays, which is none
    /// without `soft_wrap`: all of it after a new list, font or wrapping, and otherwise only the room where
    /// edits wrote.
    std::vector<InlayRoom> changed_room(const Font& font, float font_size, bool soft_wrap);

private:
    struct WidthKey {
        Font font;
        float font_size = 0;
        uint64_t list_generation = 0;
        bool soft_wrap = false;

        bool operator==(const WidthKey&) const = default;
    };

    struct Summary {
        size_t bytes = 0;

        Summary& operator+=(const Summary& later) {
            bytes += later.bytes;
            return *this;
        }
    };
    struct Entry {
        SharedString label;
        size_t from_previous = 0;
        bool follows_insertion = true;

        Summary summary() const { return {from_previous}; }
    };
    using Entries = SumTree<Entry>;

    static size_t offset_of(const Entries::Cursor& at) { return at.before().bytes + at->from_previous; }
    /// The first whose offset is `offset` or more.
    Entries::Cursor first_from(size_t offset) const;
    /// Puts `inlays`, which lie between the neighbours of the entries `indexes`, in their place.
    void replace(Range indexes, std::span<const Inlay> inlays);
    void follow(EditShift edit);
    float width_of(const SharedString& label);
    std::vector<InlineMetric> metrics_of(std::span<const Inlay> inlays);
    /// Merges the edited bytes that touch, and keeps only a few runs of them.
    void normalize_edited();

    Entries entries_;
    uint64_t generation_ = 0;
    /// Grows when the list is set anew, not when it moves with edits.
    uint64_t list_generation_ = 0;
    /// The bytes that edits wrote since the last `changed_room`, both ends included.
    std::vector<Range> edited_;
    WidthKey width_key_;
    /// Of the labels in use, in the font of `width_key_`.
    std::unordered_map<SharedString, float> widths_;
};

}  // namespace quorbin::tamsi::base::input
