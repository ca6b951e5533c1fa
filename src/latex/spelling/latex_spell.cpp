/*
 * Answers which words are misspelled by asking a word checker once and caching what it said, and
 * keeps learned words and a project's language in files. A check runs in three steps: unseen
 * collects the words without an answer, remember asks about them in one batch, and recall turns
 * the cached parts into ranges of the text. Learning, unlearning and changing the language each
 * update the checker first and the cache after it, so that no answer from the earlier state
 * remains.
 */
#include "latex/spelling/latex_spell.h"

#include "latex/prose/prose_words.h"
#include "os/files.h"
#include "support/json.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>
#include <unordered_set>

namespace quorbin::latex::spelling {
namespace {

/// Past this many words, the memory of answers is emptied before a check.
constexpr std::size_t most_remembered = 50'000;

const Path spelling_file = Path(".quorbin") / "spelling.json";

std::vector<std::string> file_words(std::string_view text) {
    std::vector<std::string> words;
    for (const std::string_view line : lines(text)) {
        if (!line.empty())
            words.emplace_back(line);
    }
    return words;
}

/// Rewrites the learned-words file through `change`. A file that cannot be read is left alone, and says why.
template <typename Change>
Result<> rewrite(const Path& file, Change change) {
    auto text = os::read_file(file);
    // A missing file counts as an empty list, so the first learned word creates it. Any other read
    // error ends here, before the write could replace words that were not read.
    if (!text && !text.error().is_not_found())
        return fail(std::move(text).error());
    auto words = file_words(text ? *text : std::string());
    change(words);
    std::string written;
    for (const std::string& word : words) {
        written += word;
        written += '\n';
    }
    // The folder is missing until the preferences were first saved.
    TRY(os::create_folders(file.parent_path()));
    return os::write_atomic(file, written);
}

}  // namespace

LatexSpell::LatexSpell(std::unique_ptr<WordChecker> checker, std::optional<Path> dictionary)
    : dictionary_(std::move(dictionary)), checker_(std::move(checker)) {}

std::vector<Range> LatexSpell::misspelled_in(std::string_view text, std::span<const Range> ranges) {
    // The cache is trimmed inside unseen, before the new answers go in, so they are still there
    // for the recall below.
    remember(unseen(text, ranges));
    std::vector<Range> misspelled;
    recall(text, ranges, misspelled);
    return misspelled;
}

void LatexSpell::recall(std::string_view text, std::span<const Range> ranges,
                        std::vector<Range>& found) const {
    for (const Range word : ranges) {
        const auto known = cache_.find(text.substr(word.start, word.size()));
        // A word without an answer adds nothing, the same as a correctly spelled one; ask knows to
        // tell them apart.
        if (known == cache_.end())
            continue;
        // Cached parts count from the start of the word, which lets one answer serve every place
        // it occurs: part 3 to 5 of a word at 10 becomes 13 to 15.
        for (const Range part : known->second)
            found.push_back({word.start + part.start, word.start + part.end});
    }
}

void LatexSpell::bound() {
    // Exactly 50,000 words are kept, and one more empties the whole cache. Calling this between
    // remember and recall could drop the answers about to be used.
    if (cache_.size() > most_remembered)
        cache_.clear();
}

std::vector<Range> LatexSpell::misspelled_words(std::string_view text) {
    return misspelled_in(text, prose_words(text));
}

std::vector<std::string> LatexSpell::unseen(std::string_view text, std::span<const Range> ranges) {
    bound();
    std::vector<std::string> words;
    std::unordered_set<std::string_view> listed;
    for (const Range range : ranges) {
        const std::string_view word = text.substr(range.start, range.size());
        // The set holds views into the text and lets a repeated word through once; only words that
        // are returned get copied.
        if (!cache_.contains(word) && listed.insert(word).second)
            words.emplace_back(word);
    }
    return words;
}

void LatexSpell::remember(std::span<const std::string> words) {
    if (words.empty())
        return;
    auto answers = checker_->misspelled_batch(words);
    // If the checker returns fewer answers than words, the rest stay unknown and are asked about
    // again at the next check.
    for (std::size_t at = 0; at < words.size() && at < answers.size(); ++at)
        cache_.insert_or_assign(words[at], std::move(answers[at]));
}

void LatexSpell::forget(std::string_view word) {
    if (const auto known = cache_.find(word); known != cache_.end())
        cache_.erase(known);
}

std::vector<std::string> LatexSpell::guesses(std::string_view word) {
    return checker_->guesses(word);
}

void LatexSpell::answer(std::string word) {
    // Asks the checker directly and overwrites the cached answer, so this has to follow the change
    // to the checker that it should reflect.
    auto parts = checker_->misspelled(word);
    cache_.insert_or_assign(std::move(word), std::move(parts));
}

Result<> LatexSpell::learn(std::string_view word) {
    checker_->learn(word);
    answer(std::string(word));
    // Without a dictionary file the word is learned by the checker only, and that counts as
    // success.
    if (!dictionary_)
        return {};
    return rewrite(*dictionary_, [&](std::vector<std::string>& words) {
        // A word already listed is not added twice, though the file is still rewritten.
        if (std::ranges::find(words, word) == words.end())
            words.emplace_back(word);
    });
}

Result<> LatexSpell::unlearn(std::string_view word) {
    checker_->unlearn(word);
    answer(std::string(word));
    if (!dictionary_)
        return {};
    // Removes every line equal to the word, so repeated entries go together.
    return rewrite(*dictionary_, [&](std::vector<std::string>& words) { std::erase(words, word); });
}

std::vector<std::string> LatexSpell::learned_words() {
    if (!dictionary_)
        return {};
    const auto text = os::read_file(*dictionary_);
    if (!text)
        return {};
    auto words = file_words(*text);
    // The file may list words that the checker no longer counts as learned; they are left out of
    // the result, and the file stays as it is.
    std::erase_if(words, [&](const std::string& word) { return !checker_->is_learned(word); });
    std::ranges::stable_sort(words, {}, [](const std::string& word) { return unicode::to_lower(word); });
    const auto repeats = std::ranges::unique(words);
    words.erase(repeats.begin(), repeats.end());
    return words;
}

void LatexSpell::set_language(std::optional<std::string> language) {
    language_loaded = true;
    checker_->set_language(language);
    language_ = std::move(language);
    // The cached answers belong to the previous language and would otherwise keep being recalled.
    cache_.clear();
}

Path dictionary_beside(const Path& prefs) {
    return prefs.parent_path() / "learned-words.txt";
}

std::optional<std::string> project_language(const Path& root) {
    const auto text = os::read_file(root / spelling_file);
    if (!text)
        return std::nullopt;
    const auto json = Json::parse(*text);
    if (!json)
        return std::nullopt;
    const Json* language = json->find("language");
    if (!language)
        return std::nullopt;
    const auto code = language->as_string();
    // An empty code reads as no choice, just like a missing key or a value that is not a string.
    if (!code || code->empty())
        return std::nullopt;
    return std::string(*code);
}

Result<void> save_project_language(const Path& root, const std::optional<std::string>& language) {
    const Path file = root / spelling_file;
    if (!language) {
        auto removed = os::remove_file(file);
        // Removing a choice that was never saved succeeds, since the file is gone either way.
        if (!removed && !removed.error().is_not_found())
            return removed;
        return {};
    }
    TRY(os::create_folders(file.parent_path()));
    return os::write_file(file, Json::object({{"language", *language}}).to_compact());
}

}  // namespace quorbin::latex::spelling
