#pragma once

#include "latex/spelling/word_checker.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorbin::latex::spelling {

/// The word checker of the desktop, over the dictionaries installed on it. Without a dictionary for its
/// language it finds every word right and guesses nothing. Words it learns are the user's, for every program
/// that shares the desktop's dictionaries.
class SystemChecker final : public WordChecker {
public:
    SystemChecker();
    ~SystemChecker() override;

    std::vector<Range> misspelled(std::string_view word) override;
    std::vector<std::vector<Range>> misspelled_batch(std::span<const std::string> words) override;
    std::vector<std::string> guesses(std::string_view word) override;
    void learn(std::string_view word) override;
    void unlearn(std::string_view word) override;
    bool is_learned(std::string_view word) override;
    /// A code that is not installed leaves the checker without a dictionary.
    void set_language(std::optional<std::string> language) override;
    /// Starts reading the dictionary in the background, which takes a good part of a second.
    bool is_ready() override;
    std::shared_future<void> readiness() override;

    /// The language that checks use: the one set, or else the user's own if it is installed.
    std::optional<std::string> language();

private:
    struct Dictionary;

    /// Waits for the dictionary, if it is still being read.
    Dictionary* dictionary();
    void start_reading();

    std::optional<std::string> chosen_;
    std::optional<std::future<std::unique_ptr<Dictionary>>> reading_;
    /// Ready once `reading_` is.
    std::shared_future<void> read_;
    std::unique_ptr<Dictionary> dictionary_;
    bool opened_ = false;
};

struct SpellingLanguage {
    std::string code;
    /// In the user's language, such as "English (United States)".
    std::string name;

    bool operator==(const SpellingLanguage&) const = default;
};

/// The installed dictionaries, by name whatever its case, then by code.
std::vector<SpellingLanguage> languages();

/// Whether `code` is one of `languages()`.
bool is_installed(std::string_view code);

}  // namespace quorbin::latex::spelling
