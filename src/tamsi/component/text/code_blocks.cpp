#include "tamsi/component/text/code_blocks.h"

#include "platform/entity/global.h"
#include "platform/task/task.h"
#include "platform/window/app.h"
#include "support/strings.h"
#include "tamsi/component/highlighter/syntax_highlighter.h"
#include "tamsi/component/theme/highlight_theme.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <span>

namespace quorbin::tamsi {
namespace {

using base::text::CodeBlockHighlighter;

constexpr size_t max_cached_themes = 4;
/// Of each language: the blocks edited in turn, as a key and a scroll back and forth show them, keep their
/// trees, while a long view's trees of all its blocks would cost their megabytes.
constexpr size_t max_kept_highlighters = 3;
/// Of each language, the text that the kept trees may hold together, beyond the one coloured last: a tree
/// costs some tens of times its text, and a view of several long bibliographies would keep megabytes.
constexpr size_t max_kept_code = 256 * 1024;

/// From this size on, a block edited is parsed again on a worker, and shows its last colours moved along with
/// the edit until the parse lands: a key in a long bibliography parsed its 40 KB on the main thread.
constexpr size_t min_background_parse = 8 * 1024;

using Reading = std::shared_ptr<const CodeReading>;

struct KeptHighlighter {
    /// What it coloured last.
    std::string code;
    /// How its grammar reads the code; none for as the language alone does. Held, so that no other reading
    /// takes its place.
    Reading reading;
    std::unique_ptr<highlighter::SyntaxHighlighter> highlighter;
    /// The parse of `code` on a worker, while `highlighter` holds the last tree moved along with the edit.
    Task<> parsing;
    /// Tells which of the kept ones a parse that lands belongs to.
    std::uint64_t parse_number = 0;
    /// The colours of `code` in `coloured_in` that the worker found with the parse that landed, until they
    /// are shown: a frame then asks the main thread for no query or style of the whole block.
    std::optional<std::vector<Highlight>> landed;
    std::shared_ptr<const HighlightTheme> coloured_in;
    /// The colours moved along with the edit that the block shows until the parse lands, in `coloured_in`.
    std::optional<std::vector<Highlight>> shown;
};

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
    /// The most recently used last.
    std::map<std::string, std::deque<KeptHighlighter>> by_language;
    struct Colouring {
        std::shared_ptr<const HighlightTheme> theme;
        Reading reading;
        CodeBlockHighlighter callback;
    };
    std::deque<Colouring> by_theme;
};

std::unique_ptr<highlighter::SyntaxHighlighter> make_highlighter(const std::string& language,
                                                                 const Reading& reading) {
    auto highlighter = std::make_unique<highlighter::SyntaxHighlighter>(language);
    if (reading && reading->apart)
        highlighter->read_as(reading->apart);
    return highlighter;
}

/// The one replacement that turns the text of `kept` into `code`: the bytes between what they share at their
/// ends.
syntax::Edit edit_to(const KeptHighlighter& kept, std::string_view code, const Rope& text) {
    const size_t front = common_prefix_size(kept.code, code);
    const size_t back = common_suffix_size(std::string_view(kept.code).substr(front), code.substr(front));
    const Rope& before = kept.highlighter->text();
    return {.start = front,
            .old_end = kept.code.size() - back,
            .new_end = code.size() - back,
            .start_point = before.offset_to_point(front),
            .old_end_point = before.offset_to_point(kept.code.size() - back),
            .new_end_point = text.offset_to_point(code.size() - back)};
}

/// How many bytes `a` and `b` share at their two ends, counted once.
size_t shared_ends(std::string_view a, std::string_view b) {
    const size_t front = common_prefix_size(a, b);
    return front + common_suffix_size(a.substr(front), b.substr(front));
}

struct Parsed {
    std::unique_ptr<highlighter::SyntaxHighlighter> highlighter;
    std::vector<Highlight> colours;
};

/// The parse on a worker of what `edited`, whose tree follows an edit, now holds, and its colours in `theme`.
/// A text that comes out broken, or whose tree was broken before the edit, is parsed afresh there, so that
/// the colours are always those of a fresh parse.
Task<> parse_in_background(std::string language, Reading reading, std::uint64_t number,
                           std::unique_ptr<highlighter::SyntaxHighlighter> edited, bool was_broken,
                           std::shared_ptr<const HighlightTheme> theme) {
    auto parsed = co_await in_background([language, reading, edited = std::move(edited), was_broken,
                                          theme](std::stop_token stop) mutable -> std::optional<Parsed> {
        const auto coloured = [&](std::unique_ptr<highlighter::SyntaxHighlighter> parsed) {
            // The captures it finds stay with the tree, so that the next key moves them along and the parse
            // after it queries only what changed.
            auto colours = parsed->styles({0, parsed->text().size()}, *theme);
            return Parsed{std::move(parsed), std::move(colours)};
        };
        if (!was_broken) {
            if (!edited->parse({.stop = stop}))
                return std::nullopt;
            if (!edited->has_syntax_errors())
                return coloured(std::move(edited));
        }
        auto fresh = make_highlighter(language, reading);
        fresh->edit_tree({}, edited->text());
        if (!fresh->parse({.stop = stop}))
            return std::nullopt;
        return coloured(std::move(fresh));
    });
    if (!parsed)
        co_return;
    auto& kept = CodeBlockCache::current().by_language[language];
    const auto owner = std::ranges::find(kept, number, &KeptHighlighter::parse_number);
    if (owner == kept.end())
        co_return;
    owner->highlighter = std::move(parsed->highlighter);
    owner->parse_number = 0;
    // Most keys change no colour that those moved along with the edit do not show already: the block is then
    // not drawn again.
    const bool changed = !owner->shown || owner->coloured_in != theme || *owner->shown != parsed->colours;
    owner->shown.reset();
    owner->landed = std::move(parsed->colours);
    owner->coloured_in = std::move(theme);
    if (!changed)
        co_return;
    base::text::code_block_colours_settled();
    app().refresh_windows();
}

/// Forgets the oldest of `kept` until those before the last hold no more than `max_kept_code` together.
void bound_kept(std::deque<KeptHighlighter>& kept) {
    size_t held = 0;
    for (auto each = kept.rbegin(); each != kept.rend(); ++each) {
        if (each != kept.rbegin())
            held += each->code.size();
        if (held > max_kept_code) {
            kept.erase(kept.begin(), each.base());
            return;
        }
    }
}

/// The highlighter of `language` read as `reading` that has last coloured the text nearest to `code`,
/// brought up to `code`. A block edited is coloured again from its last tree, so that a key in a long block
/// parses and queries what it changed rather than the whole block.
KeptHighlighter& highlighter_for(const std::string& language, const Reading& reading, std::string_view code,
                                 const std::shared_ptr<const HighlightTheme>& theme) {
    auto& kept = CodeBlockCache::current().by_language[language];
    auto nearest = kept.end();
    size_t most = 0;
    for (auto each = kept.begin(); each != kept.end(); ++each) {
        if (each->reading != reading)
            continue;
        if (const size_t shared = shared_ends(each->code, code); nearest == kept.end() || shared > most) {
            nearest = each;
            most = shared;
        }
    }
    const bool related = nearest != kept.end() && most * 2 >= code.size();
    if (!related) {
        if (kept.size() == max_kept_highlighters)
            kept.pop_front();
        kept.push_back({"", reading, make_highlighter(language, reading)});
    } else if (std::next(nearest) != kept.end()) {
        std::rotate(nearest, std::next(nearest), kept.end());
    }
    KeptHighlighter& chosen = kept.back();
    if (chosen.code == code && chosen.highlighter->has_tree())
        return chosen;
    chosen.landed.reset();
    chosen.shown.reset();
    const Rope text(code);
    // Where the text is broken, a tree that followed the edits may recover from the errors otherwise than a
    // fresh parse does: the colours that settle are always those of a fresh parse, and a text broken before
    // the edit is most likely broken after it too. A long block shows such a tree's colours only until the
    // worker's fresh parse lands, rather than parsing its whole text afresh at each key.
    const bool long_block = code.size() >= min_background_parse;
    const bool was_broken = chosen.highlighter->has_syntax_errors();
    if (related && chosen.highlighter->has_tree() && (long_block || !was_broken)) {
        const syntax::Edit edit = edit_to(chosen, code, text);
        chosen.code = std::string(code);
        chosen.highlighter->edit_tree(std::span(&edit, 1), text);
        if (long_block) {
            static std::uint64_t parses_begun = 0;
            chosen.parse_number = ++parses_begun;
            // Replacing the task stops the parse of the text before this edit.
            chosen.parsing = parse_in_background(language, reading, chosen.parse_number,
                                                 chosen.highlighter->clone_to_parse(), was_broken, theme);
            bound_kept(kept);
            return kept.back();
        }
        chosen.highlighter->parse();
    }
    chosen.parsing = {};
    chosen.parse_number = 0;
    if (chosen.highlighter->has_syntax_errors())
        chosen.highlighter = make_highlighter(language, reading);
    chosen.highlighter->replace_text(text);
    chosen.code = std::string(code);
    bound_kept(kept);
    return kept.back();
}

base::text::CodeBlockColours highlight(const base::text::CodeBlock& block,
                                       const std::shared_ptr<const HighlightTheme>& theme,
                                       const Reading& reading) {
    if (!block.lang)
        return {};
    const std::string language(std::string_view(*block.lang));
    KeptHighlighter& kept =
        highlighter_for(language, reading && reading->language == language ? reading : nullptr,
                        std::string_view(block.code()), theme);
    if (kept.landed && kept.coloured_in == theme)
        return {*std::exchange(kept.landed, std::nullopt), false};
    highlighter::SyntaxHighlighter& highlighter = *kept.highlighter;
    auto colours = highlighter.styles({0, highlighter.text().size()}, *theme);
    if (kept.parse_number == 0)
        return {std::move(colours), false};
    kept.shown = colours;
    kept.coloured_in = theme;
    return {std::move(colours), true};
}

}  // namespace

CodeBlockHighlighter code_block_highlighter(const std::shared_ptr<const HighlightTheme>& theme,
                                            std::shared_ptr<const CodeReading> reading) {
    auto& by_theme = CodeBlockCache::current().by_theme;
    for (const auto& known : by_theme) {
        if (known.theme == theme && known.reading == reading)
            return known.callback;
    }
    if (by_theme.size() == max_cached_themes)
        by_theme.pop_front();
    auto callback = std::make_shared<CodeBlockHighlighter::element_type>(
        [theme, reading](const base::text::CodeBlock& block) { return highlight(block, theme, reading); });
    return by_theme.emplace_back(theme, std::move(reading), std::move(callback)).callback;
}

}  // namespace quorbin::tamsi
