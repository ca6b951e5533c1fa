#pragma once

#include "tamsi/base/input/language/language_config.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorbin {
class Rope;
}

namespace quorbin::tamsi::base::input {

class SyntaxContextProvider {
public:
    virtual ~SyntaxContextProvider() = default;
    virtual SyntaxContext context_at(const Rope& text, size_t offset) = 0;
};

/// Knows the editing rules of every language.
class LanguageProvider {
public:
    virtual ~LanguageProvider() = default;

    /// The canonical form of `name`, which the other two calls take.
    virtual std::string language_name(std::string_view name) const = 0;
    /// Never null: an unknown language gets default rules.
    virtual std::shared_ptr<const LanguageConfig> config(std::string_view name) const = 0;
    /// Null if the language cannot tell strings and comments from code.
    virtual std::shared_ptr<SyntaxContextProvider> syntax_context_provider(std::string_view name) const = 0;
};

/// Replaces the application's provider. Existing editors use it from their next query on.
void set_language_provider(std::shared_ptr<const LanguageProvider> provider);

/// The language of one code editor.
class EditorLanguage {
public:
    const std::string& name() const { return name_; }
    void set_name(std::string name);

    const LanguageConfig& config() const { return *resolved().config; }
    /// `Code` wherever the language cannot tell.
    SyntaxContext syntax_context_at(const Rope& text, size_t offset) const;

private:
    /// What `provider` answered for this language.
    struct LanguageSyntax {
        std::shared_ptr<const LanguageProvider> provider;
        std::shared_ptr<const LanguageConfig> config;
        std::shared_ptr<SyntaxContextProvider> contexts;
    };

    const LanguageSyntax& resolved() const;

    std::string name_;
    mutable LanguageSyntax cache_;
};

}  // namespace quorbin::tamsi::base::input
