#pragma once

#include "tamsi/base/input/buffer/input_buffer.h"
#include "tamsi/base/input/language/language.h"

#include <optional>
#include <string_view>

/// How pairs of brackets and quotes behave under a single caret. With a selection, several carets or a
/// composition, none of these rules applies.
namespace quorbin::tamsi::base::input {

/// Where the caret goes if typing `typed` only steps over a closer that is already there.
std::optional<size_t> skip_over_target(const InputBuffer& buffer, const EditorLanguage& language,
                                       std::string_view typed);

/// The pair that typing `typed` opens, if its closer is to be inserted too.
std::optional<AutoClosingPair> auto_close_target(const InputBuffer& buffer, const EditorLanguage& language,
                                                 std::string_view typed);

/// The empty pair around the caret, which Backspace deletes whole.
std::optional<Range> closing_pair_around_caret(const InputBuffer& buffer, const EditorLanguage& language);

/// Whether the caret stands between two matching brackets in code, which Enter puts on lines of their own.
bool caret_is_between_brackets(const InputBuffer& buffer, const EditorLanguage& language);

}  // namespace quorbin::tamsi::base::input
