#pragma once

#include "latex/spelling/word_checker.h"
#include "os/path.h"
#include "support/result.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/// Spelling of the prose of LaTeX sources, with the user's learned words and a language for each project.
namespace quorbin::latex::spelling {

/// A word checker with its answers remembered, and the file of the words that the user taught it. One
/// thread uses it.
class LatexSpell {
public:
    /// `dictionary` is the learned-words file, if the user has one.
    LatexSpell(std::unique_ptr<WordChecker> checker, std::optional<Path> dictionary);

    /// The misspelled parts of the words at `ranges` of `text`, as ranges of `text`, in order. Asks the
    /// checker only about words it has not seen.
    std::vector<Range> misspelled_in(std::string_view text, std::span<const Range> ranges);
    /// The misspelled parts of the prose of a LaTeX text. Parses it.
    std::vector<Range> misspelled_words(std::string_view text);

    /// The distinct words at `ranges` that the checker was never asked about, in order of first use. Empties
    /// the memory first once it holds too many words.
    std::vector<std::string> unseen(std::string_view text, std::span<const Range> ranges);
    /// Asks the checker about `words` at once and remembers the answers.
    void remember(std::span<const std::string> words);
    /// Has the next check ask the checker about `word` again.
    void forget(std::string_view word);
    /// Whether the checker's answer about `word` is remembered.
    bool knows(std::string_view word) const { return cache_.contains(word); }
    /// Appends the remembered misspelled parts of the words at `ranges`, as ranges of `text`, to `found`.
    void recall(std::string_view text, std::span<const Range> ranges, std::vector<Range>& found) const;
    /// Empties the memory if it holds too many words.
    void bound();

    /// Whether the checker can answer at once; a check waits for it rather than block.
    bool is_ready() { return checker_->is_ready(); }
    /// Becomes ready once the checker is, and may be waited for on any thread.
    std::shared_future<void> readiness() { return checker_->readiness(); }

    std::vector<std::string> guesses(std::string_view word);
    /// Also writes the learned-words file: fails when it cannot, while the checker knows the word as learned
    /// all the same until the program ends.
    Result<> learn(std::string_view word);
    Result<> unlearn(std::string_view word);
    /// The words of the file that the checker still counts as learned, ordered regardless of case.
    std::vector<std::string> learned_words();

    /// Applies a language, or none, and forgets every answer.
    void set_language(std::optional<std::string> language);
    const std::optional<std::string>& language() const { return language_; }
    /// Whether a language, or the choice of none, was applied.
    bool language_loaded = false;

private:
    void answer(std::string word);

    std::optional<Path> dictionary_;
    std::unique_ptr<WordChecker> checker_;
    /// Looked up by views, so that checking a long text copies none of its words.
    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>()(word); }
    };
    std::unordered_map<std::string, std::vector<Range>, WordHash, std::equal_to<>> cache_;
    std::optional<std::string> language_;
};

/// The learned-words file beside the preferences file at `prefs`.
Path dictionary_beside(const Path& prefs);

/// The language that the project at `root` chose for itself; none for a missing or unreadable choice.
std::optional<std::string> project_language(const Path& root);
/// Writes the project's choice; none removes it.
Result<void> save_project_language(const Path& root, const std::optional<std::string>& language);

}  // namespace quorbin::latex::spelling
