#pragma once

#include "platform/text/font.h"
#include "support/shared_string.h"
#include "support/sum_tree.h"
#include "tamsi/base/input/buffer/edit_shift.h"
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

    /// The room that wrapping must leave for each inlay, or for none without `soft_wrap`. Nothing if that is
    /// still what the last call gave.
    std::optional<std::vector<float>> changed_widths(const Font& font, float font_size, bool soft_wrap);

private:
    struct WidthKey {
        Font font;
        float font_size = 0;
        uint64_t generation = 0;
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

    Entries entries_;
    uint64_t generation_ = 0;
    WidthKey width_key_;
    /// Of the labels in use, in the font of `width_key_`.
    std::unordered_map<SharedString, float> widths_;
};

}  // namespace quorbin::tamsi::base::input
