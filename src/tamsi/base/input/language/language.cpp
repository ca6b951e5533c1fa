/*
 * Answers an editor's questions about its language through one application-wide provider, with
 * built-in defaults that accept any name and leave all text counted as code. `EditorLanguage` asks
 * the provider on first use and keeps the answers until its name or the provider changes.
 */
#include "tamsi/base/input/language/language.h"

#include "platform/entity/global.h"
#include "support/unicode.h"

#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

class DefaultLanguages final : public LanguageProvider {
public:
    std::string language_name(std::string_view name) const override { return unicode::to_lower(name); }
    std::shared_ptr<const LanguageConfig> config(std::string_view) const override { return config_; }
    std::shared_ptr<SyntaxContextProvider> syntax_context_provider(std::string_view) const override {
        return nullptr;
    }

private:
    std::shared_ptr<const LanguageConfig> config_ = std::make_shared<LanguageConfig>();
};

struct Languages {
    std::shared_ptr<const LanguageProvider> provider = std::make_shared<DefaultLanguages>();
};

}  // namespace

// `resolved` calls the provider without a null check, so it must not be null.
void set_language_provider(std::shared_ptr<const LanguageProvider> provider) {
    set_global(Languages{std::move(provider)});
}

void EditorLanguage::set_name(std::string name) {
    name_ = std::move(name);
    // `resolved` compares providers, not names, so only an emptied cache makes it look up the new
    // name.
    cache_ = {};
}

SyntaxContext EditorLanguage::syntax_context_at(const Rope& text, size_t offset) const {
    const auto& contexts = resolved().contexts;
    return contexts ? contexts->context_at(text, offset) : SyntaxContext::Code;
}

const EditorLanguage::LanguageSyntax& EditorLanguage::resolved() const {
    const auto& provider = global<Languages>().provider;
    // The cache shares ownership of its provider, so a later one cannot turn up at the same
    // address and pass for it. A reference got from `config` is sure to last only until this entry
    // is replaced.
    if (cache_.provider != provider) {
        const auto canonical = provider->language_name(name_);
        cache_ = {provider, provider->config(canonical), provider->syntax_context_provider(canonical)};
    }
    return cache_;
}

}  // namespace quorbin::tamsi::base::input
