#pragma once

#include "support/range.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace quorbin::bench {

/// The same text typed at one place and taken out again by turns, a step an iteration, so that a document
/// keeps its size over each pair of steps. A step is told as an editor tells an edit: the bytes it
/// replaced, what it put in their place, and where the caret stands after it.
class Typing {
public:
    /// With `typed` in the text already, the first step takes it out.
    explicit Typing(std::size_t at, std::string text = "x", bool typed = false)
        : at_(at), text_(std::move(text)), typed_(typed) {}

    /// Types the text where it is out, and takes it out where it is in.
    void next() { typed_ = !typed_; }

    /// The next step, made in `text` too.
    void next(std::string& text) {
        next();
        if (typed_)
            text.insert(at_, text_);
        else
            text.erase(at_, text_.size());
    }

    /// Whether the text is in after the last step.
    bool typed() const { return typed_; }

    /// What the last step replaced, in the text before it.
    Range replaced() const { return typed_ ? Range::at(at_) : Range::sized(at_, text_.size()); }

    /// What the last step put in place of `replaced`.
    std::string_view inserted() const { return typed_ ? std::string_view(text_) : std::string_view(); }

    /// The caret after the last step: after what it typed, or where it took it from.
    std::size_t caret() const { return at_ + (typed_ ? text_.size() : 0); }

private:
    std::size_t at_;
    std::string text_;
    bool typed_;
};

}  // namespace quorbin::bench
