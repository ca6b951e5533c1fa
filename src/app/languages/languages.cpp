#include "app/languages/languages.h"

#include "app/languages/bibtex.h"
#include "latex/projection/lexer.h"
#include "latex/projection/parts.h"
#include "latex/syntax/parse.h"
#include "latex/syntax/queries.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorbin::application {
namespace {

/// The cut that the spelling and formula readers read a book by: each part reads alone as it does in the
/// whole. A long book is cut past a proof left open as they cut it, so that the highlighter keeps no tree of
/// all the book after it.
class LatexCutter final : public tamsi::highlighter::TextCutter {
public:
    std::vector<tamsi::highlighter::TextCut> cut(const Rope& text) override {
        std::vector<tamsi::highlighter::TextCut> cuts;
        for (const latex::projection::Cut& cut : parts_.cut_past_open(text)) {
            // The rest begins with the environment that never ends, so that the headings before it lie in the
            // parts, which tell where they end, and none in the rest, in which all of them run on.
            if (cut.rest) {
                const auto& spans = parts_.chunked().spans;
                const auto open = std::ranges::find(spans, true, &latex::projection::ChunkSpan::crosses);
                if (open != spans.end() && open->start.value() > (cuts.empty() ? 0 : cuts.back().end))
                    cuts.push_back({open->start.value()});
            }
            cuts.push_back({cut.end, cut.before, cut.after, cut.rest});
        }
        return cuts;
    }

    std::optional<int> heading_level(std::string_view kind) const override {
        static constexpr std::array<std::string_view, 7> headings{
            "part", "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph"};
        const auto found = std::ranges::find(headings, kind);
        return found == headings.end() ? std::nullopt : std::optional(int(found - headings.begin()));
    }

private:
    latex::projection::TextParts parts_;
};

std::optional<std::string> read_apart(std::string_view text,
                                      const latex::projection::TheoremNames& theorems) {
    // The dollars of a verbatim argument or of a label's name open no formula, so formulas side by side are
    // found in the text with those arguments already written as the grammar reads them.
    std::optional<std::string> arguments = latex::arguments_apart(text);
    std::optional<std::string> formulas =
        latex::projection::formulas_joined(arguments ? *arguments : text, theorems);
    return formulas ? std::move(formulas) : std::move(arguments);
}

syntax::Shorthand latex_shorthand() {
    syntax::Shorthand shorthand = syntax::Shorthand::latex_highlighting();
    shorthand.apart = latex_read_apart;
    shorthand.apart_markers = {"$",   "\\verb",    "\\lstinline", "\\label",
                               "ref", "Verbatim}", "verbatim*}",  "filecontents"};
    return shorthand;
}

}  // namespace

std::optional<std::string> latex_read_apart(std::string_view text) {
    return read_apart(text, {});
}

tamsi::base::input::TextReading latex_reading(latex::projection::TheoremNames theorems) {
    if (theorems.empty())
        return {};
    return [theorems = std::move(theorems)](std::string_view text) { return read_apart(text, theorems); };
}

void register_languages() {
    auto& registry = tamsi::highlighter::LanguageRegistry::singleton();
    registry.register_language("latex", {.name = "latex",
                                         .grammar = syntax::Language::latex(),
                                         .shorthand = latex_shorthand(),
                                         .cutter = [] { return std::make_unique<LatexCutter>(); },
                                         .highlights = std::string(latex::highlight_query())});
    registry.register_fold_query("latex", std::string(latex::fold_query()));
    registry.register_language("bibtex", bibtex_language());
    // A LaTeX file's colours wait for them.
    registry.prepare_queries("latex");
}

}  // namespace quorbin::application
