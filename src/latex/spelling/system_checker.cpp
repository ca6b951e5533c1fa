/*
 * Answers spelling questions with Enchant, whose dictionaries are opened on a background worker.
 * The worker job builds a broker together with its dictionary and hands both over through a
 * promise. Checks, guesses and learning reach the result through `dictionary()`, which starts the
 * job if needed, waits for it, and takes ownership once. From then on `opened_` stands for a
 * finished attempt, even one that found nothing, until `set_language` discards the state and
 * starts over. The free functions at the end keep no state and open a broker of their own for each
 * call.
 */
#include "latex/spelling/system_checker.h"

#include "os/system.h"
#include "os/worker_pool.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <enchant.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>

namespace quorbin::latex::spelling {
namespace {

/// Used when the user's locale names no language, as the C locale does.
constexpr std::string_view fallback_language = "en_US";

struct Broker {
    EnchantBroker* broker = enchant_broker_init();

    Broker() = default;
    // A copy would free the same broker a second time.
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;
    ~Broker() {
        if (broker)
            enchant_broker_free(broker);
    }
};

// The sort must come first, since `unique` drops only neighbouring repeats: "en_US", "de_DE",
// "en_US" becomes "de_DE", "en_US".
std::vector<std::string> installed_codes(EnchantBroker* broker) {
    std::vector<std::string> codes;
    enchant_broker_list_dicts(
        broker,
        [](const char* tag, const char*, const char*, const char*, void* data) {
            // The callback is a plain C function pointer, so the lambda captures nothing and the
            // vector arrives through `data`.
            static_cast<std::vector<std::string>*>(data)->emplace_back(tag);
        },
        &codes);
    std::ranges::sort(codes);
    const auto repeats = std::ranges::unique(codes);
    codes.erase(repeats.begin(), repeats.end());
    return codes;
}

/// "de_DE" of "de_DE.UTF-8@euro"; none for the C locale.
std::optional<std::string> locale_language() {
    // In POSIX order of precedence: the first variable that is set and not empty decides alone.
    // With LC_ALL=C and LANG=de_DE.UTF-8 the answer is none.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> value = os::environment_variable(variable);
        if (!value || value->empty())
            continue;
        const std::string_view locale(*value);
        const std::string_view code = locale.substr(0, locale.find_first_of(".@"));
        // The cut above has already turned "C.UTF-8" into "C".
        if (code == "C" || code == "POSIX" || code.empty())
            return std::nullopt;
        return std::string(code);
    }
    return std::nullopt;
}

std::string display_name(const std::string& code) {
    const icu::Locale locale(code.c_str());
    icu::UnicodeString name;
    locale.getDisplayName(icu::Locale::getDefault(), name);
    std::string text;
    name.toUTF8String(text);
    return text.empty() ? code : text;
}

bool has(const std::vector<std::string>& codes, std::string_view code) {
    return std::ranges::find(codes, code) != codes.end();
}

std::vector<std::string_view> hyphenated_parts(std::string_view word) {
    return split(word, '-');
}

/// The scripts that a language is written in: Latin for "en_US", Greek for "el_GR", the kana and Han for
/// "ja". Empty for a code whose script is unknown.
std::vector<UScriptCode> scripts_of(const std::string& code) {
    std::array<UScriptCode, 8> found{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t count = uscript_getCode(code.c_str(), found.data(), found.size(), &status);
    // A language with more scripts than the array holds reports an overflow, which counts as a
    // failure here, so `count` stays within `found` below.
    if (U_FAILURE(status) || count <= 0)
        return {};
    std::vector<UScriptCode> scripts(found.begin(), found.begin() + count);
    // These values name no particular script. If nothing else is left, the list is empty and the
    // script is treated as unknown.
    std::erase_if(scripts, [](UScriptCode script) {
        return script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN;
    });
    return scripts;
}

}  // namespace

struct SystemChecker::Dictionary {
    Broker broker;
    EnchantDict* dict = nullptr;
    /// What its language is written in; empty when not known, and then every word is judged.
    std::vector<UScriptCode> scripts;

    // The body of a destructor runs before the members are destroyed, so the dictionary is given
    // back while its broker still exists.
    ~Dictionary() {
        if (dict)
            enchant_broker_free_dict(broker.broker, dict);
    }

    // Needs a `dict` that is not null, which holds for the dictionaries that `start_reading` hands
    // over. Enchant answers 0 for a word it finds; any other result, an error included, counts as
    // wrong.
    bool is_right(std::string_view word) const {
        return enchant_dict_check(dict, word.data(), static_cast<ssize_t>(word.size())) == 0;
    }

    /// A dictionary has no letters of another script, so it would find every word of one wrong: a Greek word
    /// in an English text is not its to judge. Digits, marks and signs that all scripts share don't count.
    bool judges(std::string_view word) const {
        if (scripts.empty())
            return true;
        for (std::size_t at = 0; at < word.size();) {
            const utf8::Char decoded = utf8::decode(word, at);
            at = decoded.end();
            const char32_t c = decoded.value;
            if (c < 0x80)
                continue;
            UErrorCode status = U_ZERO_ERROR;
            const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
            if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED ||
                script == USCRIPT_UNKNOWN)
                continue;
            // One shared script is enough, as for Japanese with its several. A character used in
            // more than one script belongs to each of them. The first foreign character settles
            // the whole word.
            if (std::ranges::none_of(scripts, [c](UScriptCode own) {
                    return uscript_hasScript(static_cast<UChar32>(c), own);
                }))
                return false;
        }
        return true;
    }
};

// Constructor and destructor are defined here because `unique_ptr` needs the complete `Dictionary`
// to delete it.
SystemChecker::SystemChecker() = default;

// A dictionary still being read is freed by the job that reads it.
SystemChecker::~SystemChecker() = default;

namespace {

/// The language that checks use: the one chosen, or else the user's own if it is installed.
std::optional<std::string> language_of(const std::optional<std::string>& chosen) {
    // A chosen code is returned without a look at what is installed; `start_reading` checks that
    // itself.
    if (chosen)
        return chosen;
    Broker broker;
    if (!broker.broker)
        return std::nullopt;
    const auto installed = installed_codes(broker.broker);
    if (auto own = locale_language()) {
        if (has(installed, *own))
            return own;
        // A locale of "de_AT" settles for a dictionary "de" when its own is missing, but not for
        // "de_DE".
        const std::string_view base = std::string_view(*own).substr(0, own->find('_'));
        if (has(installed, base))
            return std::string(base);
        return std::nullopt;
    }
    return has(installed, fallback_language) ? std::optional<std::string>(fallback_language) : std::nullopt;
}

}  // namespace

std::optional<std::string> SystemChecker::language() {
    return language_of(chosen_);
}

void SystemChecker::start_reading() {
    if (opened_ || reading_)
        return;
    auto promise = std::make_shared<std::promise<std::unique_ptr<Dictionary>>>();
    reading_ = promise->get_future();
    auto read = std::make_shared<std::promise<void>>();
    read_ = read->get_future().share();
    // The job holds the promises and a copy of the chosen code, not `this`, so the checker may be
    // destroyed or change its language while the job runs.
    os::short_jobs().submit([promise, read, chosen = chosen_] {
        auto opened = std::make_unique<Dictionary>();
        const auto code = language_of(chosen);
        if (opened->broker.broker && code && has(installed_codes(opened->broker.broker), *code)) {
            opened->dict = enchant_broker_request_dict(opened->broker.broker, code->c_str());
            opened->scripts = scripts_of(*code);
        }
        // Without a dictionary the waiting side gets null, and the broker is freed when the job
        // ends.
        promise->set_value(opened->dict ? std::move(opened) : nullptr);
        // Fulfilled second, so that whoever wakes through `read_` finds `reading_` ready.
        read->set_value();
    });
}

bool SystemChecker::is_ready() {
    start_reading();
    // A wait of zero seconds only polls. After `start_reading`, either `opened_` holds or
    // `reading_` has a value.
    return opened_ || reading_->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::shared_future<void> SystemChecker::readiness() {
    start_reading();
    return opened_ ? WordChecker::readiness() : read_;
}

SystemChecker::Dictionary* SystemChecker::dictionary() {
    start_reading();
    if (reading_) {
        // A future gives its value only once, so the result moves into `dictionary_` and the
        // future is dropped. `opened_` is set for a null result too, which keeps later calls from
        // trying again.
        dictionary_ = reading_->get();
        reading_.reset();
        opened_ = true;
    }
    return dictionary_.get();
}

std::vector<Range> SystemChecker::misspelled(std::string_view word) {
    Dictionary* dict = dictionary();
    if (!dict || word.empty())
        return {};
    const bool judged = dict->judges(word);
    if (judged && dict->is_right(word))
        return {};
    // Of a compound such as "Hilbert-Ἀριστοτέλης", the parts of the dictionary's own script are judged.
    std::vector<Range> parts;
    std::size_t start = 0;
    for (const std::string_view part : hyphenated_parts(word)) {
        if (!part.empty() && dict->judges(part) && !dict->is_right(part))
            parts.push_back({start, start + part.size()});
        // The hyphen takes one byte. For "well-knwon" the second part starts at 4 + 1 = 5, so a
        // wrong "knwon" yields 5 to 10.
        start += part.size() + 1;
    }
    // The whole was found wrong though each part passes alone, so all of it is marked. A whole
    // that was not judged stays unmarked.
    if (parts.empty() && judged)
        parts.push_back({0, word.size()});
    return parts;
}

std::vector<std::vector<Range>> SystemChecker::misspelled_batch(std::span<const std::string> words) {
    std::vector<std::vector<Range>> answers;
    answers.reserve(words.size());
    for (const std::string& word : words)
        answers.push_back(misspelled(word));
    return answers;
}

std::vector<std::string> SystemChecker::guesses(std::string_view word) {
    Dictionary* dict = dictionary();
    if (!dict || word.empty())
        return {};
    std::size_t count = 0;
    char** list = enchant_dict_suggest(dict->dict, word.data(), static_cast<ssize_t>(word.size()), &count);
    std::vector<std::string> found;
    for (std::size_t at = 0; list && at < count; ++at)
        found.emplace_back(list[at]);
    // The list belongs to Enchant and goes back through the same dictionary, after its strings
    // have been copied.
    if (list)
        enchant_dict_free_string_list(dict->dict, list);
    return found;
}

void SystemChecker::learn(std::string_view word) {
    if (Dictionary* dict = dictionary(); dict && !word.empty())
        enchant_dict_add(dict->dict, word.data(), static_cast<ssize_t>(word.size()));
}

void SystemChecker::unlearn(std::string_view word) {
    // A true answer also proves that there is a dictionary, so the pointer below needs no check.
    if (is_learned(word)) {
        Dictionary* dict = dictionary();
        enchant_dict_remove(dict->dict, word.data(), static_cast<ssize_t>(word.size()));
    }
}

bool SystemChecker::is_learned(std::string_view word) {
    Dictionary* dict = dictionary();
    return dict && !word.empty() &&
           enchant_dict_is_added(dict->dict, word.data(), static_cast<ssize_t>(word.size()));
}

void SystemChecker::set_language(std::optional<std::string> language) {
    // The second condition matters on a fresh checker: `chosen_` is already empty there, and
    // setting no language must still start the reading.
    if (language == chosen_ && (opened_ || reading_))
        return;
    // Dropping a promise's future does not wait for the job. Futures handed out earlier by
    // `readiness()` still become ready when that job ends.
    reading_.reset();
    chosen_ = std::move(language);
    dictionary_.reset();
    opened_ = false;
    start_reading();
}

std::vector<SpellingLanguage> languages() {
    Broker broker;
    if (!broker.broker)
        return {};
    std::vector<SpellingLanguage> found;
    for (std::string& code : installed_codes(broker.broker)) {
        // The name is made before `code` is moved from.
        std::string name = display_name(code);
        found.push_back({std::move(code), std::move(name)});
    }
    std::ranges::stable_sort(found, [](const SpellingLanguage& a, const SpellingLanguage& b) {
        const std::string left = unicode::to_lower(a.name);
        const std::string right = unicode::to_lower(b.name);
        return left != right ? left < right : a.code < b.code;
    });
    return found;
}

bool is_installed(std::string_view code) {
    Broker broker;
    return broker.broker && has(installed_codes(broker.broker), code);
}

}  // namespace quorbin::latex::spelling
