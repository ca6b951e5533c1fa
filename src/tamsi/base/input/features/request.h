#pragma once

#include "platform/window/context.h"
#include "tamsi/base/input/buffer/rope_ext.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/base/input/state.h"

/// What the requests of all language features share.
namespace quorbin::tamsi::base::input {

/// Calls `apply(state, value)` in an update of the editor when `answer` comes, unless it is an error.
template <typename T, typename Apply>
Task<> apply_answer(WeakEntity<InputBaseState> editor, Answer<T> answer, Apply apply) {
    if (auto result = co_await std::move(answer))
        editor.update(apply, std::move(*result));
}

/// The same for the answer that `ask(text, context)` gives after `delay`, outside any update of the editor.
template <typename Ask, typename Apply>
Task<> ask_after(Duration delay, WeakEntity<InputBaseState> editor, Ask ask, Apply apply) {
    co_await sleep(delay);
    Context* context = editor ? editor.upgrade()->window().get() : nullptr;
    if (!context)
        co_return;
    auto answer = ask(Rope(editor.upgrade()->text()), *context);
    co_await apply_answer(editor, std::move(answer), std::move(apply));
}

/// The text that an answer about `offset` is about: what it `names` itself, or else the word there.
inline Range described_range(const Rope& text, std::optional<PositionRange> names, size_t offset) {
    return names ? positions_to_range(text, *names) : word_range(text, offset).value_or(Range::at(offset));
}

/// Where the user was when a request about the caret was made.
class CaretStamp {
public:
    explicit CaretStamp(const InputBaseState& state)
        : text_generation_(state.text_generation()), cursor_(state.cursor()) {}

    /// Whether they still are, so that the answer is still wanted.
    bool is_current(const InputBaseState& state) const {
        return state.is_focused() && !state.marked_range() && state.text_generation() == text_generation_ &&
               state.cursor() == cursor_;
    }

private:
    uint64_t text_generation_;
    size_t cursor_;
};

}  // namespace quorbin::tamsi::base::input
