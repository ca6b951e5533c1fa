/*
 * Keeps language configurations and fold queries by name, and compiles a language's queries on
 * first demand. A caller's name is looked up under one mutex, its grammar is checked, and the
 * compiled result is cached under the name as it was asked for. Registering a language or a fold
 * query empties that cache and raises a version number, by which a compilation already running
 * learns that its inputs may be outdated. Compilation itself runs outside the registry's mutex, so
 * lookups go on meanwhile.
 */
#include "tamsi/component/highlighter/language_registry.h"

#include "os/worker_pool.h"
#include "support/embedded.h"
#include "support/unicode.h"
#include "tamsi/component/highlighter/queries.h"

namespace quorbin::embedded {
extern const EmbeddedFiles json_queries;
}

namespace quorbin::tamsi::highlighter {

LanguageRegistry& LanguageRegistry::singleton() {
    // Never destroyed: workers may still be parsing when the program exits.
    static auto* const registry = new LanguageRegistry;
    return *registry;
}

LanguageRegistry::LanguageRegistry() {
    languages_["json"] = std::make_shared<LanguageConfig>(LanguageConfig{
        .name = "json",
        .grammar = syntax::Language::json(),
        .highlights = std::string(embedded::json_queries.find("highlights.scm").value()),
    });
    // Having no grammar, this entry makes `grammar` fail. `language` falls back on it with `at`,
    // so it must stay registered.
    languages_["text"] = std::make_shared<LanguageConfig>(LanguageConfig{.name = "text"});
}

void LanguageRegistry::register_language(std::string name, LanguageConfig config) {
    const std::scoped_lock lock(mutex_);
    // A replacement is a new object, so whoever still holds the old configuration reads it
    // unchanged.
    languages_[std::move(name)] = std::make_shared<LanguageConfig>(std::move(config));
    changed();
}

void LanguageRegistry::register_fold_query(std::string name, std::string source) {
    const std::scoped_lock lock(mutex_);
    fold_queries_[std::move(name)] = std::move(source);
    changed();
}

// Call with `mutex_` held. It drops the queries of all languages, not just those of the one that
// changed.
void LanguageRegistry::changed() {
    query_cache_.clear();
    ++version_;
}

// Registered names win over the fallbacks: "jsonc" gives the JSON configuration only until a
// language of that name is registered. Null if nothing matches.
std::shared_ptr<const LanguageConfig> LanguageRegistry::language(std::string_view name) const {
    const std::scoped_lock lock(mutex_);
    if (const auto found = languages_.find(name); found != languages_.end())
        return found->second;
    if (name == "plaintext" || name == "plain")
        return languages_.at("text");
    return name == "jsonc" ? languages_.at("json") : nullptr;
}

Result<syntax::Language> LanguageRegistry::grammar(std::string_view name) const {
    const auto config = language(name);
    if (!config)
        return fail("language {:?} is not registered", name);
    if (!config->grammar)
        return fail("language {:?} has no grammar", name);
    return *config->grammar;
}

std::optional<std::string> LanguageRegistry::fold_query(std::string_view name) const {
    const std::scoped_lock lock(mutex_);
    const auto found = fold_queries_.find(name);
    return found != fold_queries_.end() ? std::optional(found->second) : std::nullopt;
}

// Callers that ask for the same name at once compile it one after another: the first fills the
// cache, and the others find its result at the second lookup. A failure is returned and not
// cached, so the next call compiles again.
Result<std::shared_ptr<const LanguageQueries>> LanguageRegistry::language_queries(std::string_view name) {
    // Documents may name any language: one that has no grammar gets no lock of its own to keep.
    TRY(grammar(name));
    std::unique_lock lock(mutex_);
    if (const auto cached = query_cache_.find(name); cached != query_cache_.end())
        return cached->second;
    auto& slot = compiling_[std::string(name)];
    if (!slot)
        slot = std::make_shared<std::mutex>();
    const std::shared_ptr<std::mutex> compiling = slot;
    lock.unlock();
    // Taken only with `mutex_` released: its holder locks `mutex_` again below, so waiting here
    // with `mutex_` held would deadlock.
    const std::scoped_lock compile_lock(*compiling);
    lock.lock();
    if (const auto cached = query_cache_.find(name); cached != query_cache_.end())
        return cached->second;
    // Read before the configuration and fold query are. If it is 3 here and a registration makes
    // it 4 during compilation, the caller still gets the result, but the cache does not.
    const std::uint64_t version = version_;
    lock.unlock();

    // `language` and `fold_query` lock `mutex_` themselves, so it must be free here.
    auto queries = std::make_shared<const LanguageQueries>(
        TRY(LanguageQueries::compile(*language(name), fold_query(name))));
    lock.lock();
    if (version == version_)
        query_cache_[std::string(name)] = queries;
    return queries;
}

bool LanguageRegistry::has_compiled_queries(std::string_view name) const {
    const std::scoped_lock lock(mutex_);
    return query_cache_.contains(name);
}

void LanguageRegistry::prepare_queries(std::string name) {
    // A failure is not kept, so the highlighter that asks next meets it again and reports it.
    os::short_jobs().submit([this, name = std::move(name)] { std::ignore = language_queries(name); });
}

// "plain" becomes "text" unless it is registered itself. An unknown name comes back in lower case,
// so the result need not be registered.
std::string LanguageRegistry::editing_language_name(std::string_view name) const {
    const std::scoped_lock lock(mutex_);
    return languages_.contains(name) ? std::string(name) : language_name(name);
}

std::string language_name(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> aliases[] = {
        {"sh", "bash"},       {"cs", "csharp"},      {"ex", "elixir"},
        {"js", "javascript"}, {"kt", "kotlin"},      {"kts", "kotlin"},
        {"ktm", "kotlin"},    {"md", "markdown"},    {"mdx", "markdown"},
        {"py", "python"},     {"pyi", "python"},     {"rb", "ruby"},
        {"rs", "rust"},       {"ts", "typescript"},  {"c++", "cpp"},
        {"yml", "yaml"},      {"scss", "css"},       {"php3", "php"},
        {"php4", "php"},      {"php5", "php"},       {"phtml", "php"},
        {"plain", "text"},    {"plaintext", "text"}, {"jsonc", "json"},
        {"makefile", "make"}, {"protobuf", "proto"}, {"markdown-inline", "markdown_inline"},
    };
    // Aliases are matched in lower case: "YML" becomes "yml", then "yaml".
    std::string lower = unicode::to_lower(word);
    for (const auto& [alias, name] : aliases) {
        if (alias == lower)
            return std::string(name);
    }
    return lower;
}

}  // namespace quorbin::tamsi::highlighter
