#include "tamsi/component/text/code_blocks.h"

#include "platform/entity/global.h"
#include "tamsi/component/highlighter/syntax_highlighter.h"
#include "tamsi/component/theme/highlight_theme.h"

#include <deque>

namespace quorbin::tamsi {
namespace {

using base::text::CodeBlockHighlighter;

constexpr size_t max_cached_themes = 4;

struct CodeBlockCache {
    /// Empty again after any registration of a language.
    static CodeBlockCache& current() {
        auto& cache = global_mut<CodeBlockCache>();
        const std::uint64_t version = highlighter::LanguageRegistry::singleton().version();
        if (cache.registry_version != version)
            cache = {.registry_version = version};
        return cache;
    }

    std::uint64_t registry_version = 0;
    std::map<std::string, highlighter::SyntaxHighlighter> by_language;
    std::deque<std::pair<std::shared_ptr<const HighlightTheme>, CodeBlockHighlighter>> by_theme;
};

std::vector<Highlight> highlight(const base::text::CodeBlock& block, const HighlightTheme& theme) {
    if (!block.lang)
        return {};
    const std::string language{std::string_view(*block.lang)};
    auto& highlighter = CodeBlockCache::current().by_language.try_emplace(language, language).first->second;
    highlighter.replace_text(Rope(std::string_view(block.code())));
    return highlighter.styles({0, highlighter.text().size()}, theme);
}

}  // namespace

CodeBlockHighlighter code_block_highlighter(const std::shared_ptr<const HighlightTheme>& theme) {
    auto& by_theme = CodeBlockCache::current().by_theme;
    for (const auto& [known, callback] : by_theme) {
        if (known == theme)
            return callback;
    }
    if (by_theme.size() == max_cached_themes)
        by_theme.pop_front();
    const auto callback = std::make_shared<CodeBlockHighlighter::element_type>(
        [theme](const base::text::CodeBlock& block) { return highlight(block, *theme); });
    return by_theme.emplace_back(theme, callback).second;
}

}  // namespace quorbin::tamsi
