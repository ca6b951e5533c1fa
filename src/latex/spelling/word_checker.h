#pragma once

#include "support/range.h"

#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex::spelling {

/// A spell checker of single words. Ranges are byte offsets into the word, on character boundaries.
class WordChecker {
public:
    virtual ~WordChecker() = default;

    /// The misspelled parts of `word`, in order; none when it is right.
    virtual std::vector<Range> misspelled(std::string_view word) = 0;
    /// One answer of `misspelled` for each word, in order.
    virtual std::vector<std::vector<Range>> misspelled_batch(std::span<const std::string> words) = 0;
    /// Replacements, the best first.
    virtual std::vector<std::string> guesses(std::string_view word) = 0;
    /// Counts `word` as right from now on.
    virtual void learn(std::string_view word) = 0;
    virtual void unlearn(std::string_view word) = 0;
    virtual bool is_learned(std::string_view word) = 0;
    /// Later checks use `language`, or the checker's own choice for none.
    virtual void set_language(std::optional<std::string> language) = 0;
    /// Whether it can answer without waiting, as it cannot while it reads a dictionary.
    virtual bool is_ready() { return true; }
    /// Becomes ready once `is_ready` holds; unlike the checker, it may be waited for on any thread.
    virtual std::shared_future<void> readiness();
};

}  // namespace quorbin::latex::spelling
