#pragma once

#include "platform/entity/entity.h"
#include "platform/text/text_style.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/display/fold_range.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::tamsi::base::input {

class InputBaseState;

/// Gives the look of a highlight name such as "keyword". This base class styles nothing.
class HighlightStyleResolver {
public:
    virtual ~HighlightStyleResolver() = default;
    virtual std::optional<HighlightStyle> style(std::string_view) const { return std::nullopt; }
};

/// What a highlighter is told whenever the text of its editor has changed.
struct HighlighterUpdate {
    /// In the order they were applied. None when the highlighter is to read `text` from scratch.
    std::span<const EditRecord> edits;
    const Rope& text;
    bool want_folds;
    /// To notify, and to hand fold ranges to, when background work ends. It is being updated during this
    /// call.
    WeakEntity<InputBaseState> editor;
    /// Whether another view draws the text meanwhile, so that colours found now would show to nobody until
    /// `shown_again`.
    bool drawn_elsewhere = false;
};

/// A copy of a whole text written, byte for byte in place, as its document would have the highlighter's
/// grammar read it where the language alone reads it otherwise, as a LaTeX chapter reads the theorems that
/// its main file declares; none where it reads as the text stands.
using TextReading = std::function<std::optional<std::string>(std::string_view text)>;

/// Colours the text of one code editor and finds what can be folded in it.
class InputHighlighter {
public:
    virtual ~InputHighlighter() = default;

    virtual std::string_view language() const = 0;
    virtual void update(const HighlighterUpdate& update) = 0;
    /// Reads the text as `reading` writes it from now on, or, with none, as its language alone does: the
    /// colours of the text as `update` has it follow once it is read so. Before the first `update`, only
    /// keeps the reading for it.
    virtual void read_as(TextReading reading, const HighlighterUpdate& update) {
        (void)reading;
        (void)update;
    }

    /// The editor's own view draws its text again, after another view drew it (`set_drawn_elsewhere`); what
    /// was left for then is found now, and `editor` told of it.
    virtual void shown_again(const WeakEntity<InputBaseState>& editor, bool want_folds) {
        (void)editor;
        (void)want_folds;
    }

    /// Ascending, and covering `range` without gaps.
    virtual std::vector<Highlight> styles(Range range, const HighlightStyleResolver& resolver) = 0;

    /// Whether the ranges below are those of the text. Until a highlighter that reads in the background has
    /// read the text once, it finds none, and hands what it finds to
    /// `InputBaseState::apply_highlighter_fold_candidates` when it has.
    virtual bool knows_fold_ranges() const { return true; }
    virtual std::vector<FoldRange> fold_ranges(const Rope& text) = 0;
    /// The fold ranges that touch `lines`, the rows that an edit wrote, which the caller knows already.
    virtual std::vector<FoldRange> fold_ranges_for_edit(Range lines, const Rope& text) = 0;
};

/// Returns null for a language that it cannot highlight.
using HighlighterFactory = std::function<std::unique_ptr<InputHighlighter>(std::string_view language)>;

}  // namespace quorbin::tamsi::base::input
