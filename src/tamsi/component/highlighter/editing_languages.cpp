/*
 * Supplies editors with per-language editing settings through one provider, which a single call
 * installs. Settings are built on the first request for a name and then shared, while name lookup
 * and syntax contexts are forwarded.
 */
#include "tamsi/component/highlighter/editing_languages.h"

#include "tamsi/component/highlighter/language_registry.h"
#include "tamsi/component/highlighter/syntax_context.h"

namespace quorbin::tamsi::highlighter {
namespace {

using base::input::AutoClosingPair;
using base::input::SyntaxContext;
using EditingConfig = base::input::LanguageConfig;

EditingConfig default_language_config(std::string_view name) {
    EditingConfig config;
    if (name == "python") {
        // The first pattern matches a line ending in an opening bracket or colon, such as `if x:`,
        // the second a line starting with a closing bracket.
        config.indentation_rules = {Regex::compile(R"([\{\(\[:]\s*$)").value(),
                                    Regex::compile(R"(^\s*[\}\)\]])").value()};
    } else if (name == "text") {
        config.brackets.clear();
        // Engaged but empty, which is distinct from unset.
        config.auto_closing_pairs.emplace();
    } else if (name == "json") {
        const std::vector not_in{SyntaxContext::String, SyntaxContext::Comment};
        config.brackets = {{"{", "}"}, {"[", "]"}};
        config.auto_closing_pairs =
            std::vector<AutoClosingPair>{{"{", "}", not_in}, {"[", "]", not_in}, {"\"", "\"", not_in}};
    }
    return config;
}

class ComponentLanguages final : public base::input::LanguageProvider {
public:
    std::string language_name(std::string_view name) const override {
        return LanguageRegistry::singleton().editing_language_name(name);
    }

    std::shared_ptr<const EditingConfig> config(std::string_view name) const override {
        auto& config = configs_[std::string(name)];
        // A new key holds null, so only the first request builds; a name without its own branch
        // caches the defaults.
        if (!config)
            config = std::make_shared<EditingConfig>(default_language_config(name));
        return config;
    }

    std::shared_ptr<base::input::SyntaxContextProvider>
    syntax_context_provider(std::string_view name) const override {
        // Qualified because the bare name would find this member and recurse.
        return highlighter::syntax_context_provider(name);
    }

private:
    mutable std::map<std::string, std::shared_ptr<const EditingConfig>> configs_;
};

}  // namespace

void init_editing_languages() {
    base::input::set_language_provider(std::make_shared<ComponentLanguages>());
}

}  // namespace quorbin::tamsi::highlighter
