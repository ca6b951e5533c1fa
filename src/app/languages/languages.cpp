#include "app/languages/languages.h"

#include "app/languages/bibtex.h"
#include "latex/projection/lexer.h"
#include "latex/projection/parts.h"
#include "latex/syntax/parse.h"
#include "latex/syntax/queries.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quorbin::application {
namespace {

/// The cut that the spelling and formula readers read a book by: each part reads alone as it does in the
/// whole. A long book is cut past a proof left open as they cut it, and read in parts within a formula's
/// environment left open, as an align while its end is still to be typed, so that the highlighter keeps no
/// tree of all the book after it.
class LatexCutter final : public tamsi::highlighter::TextCutter {
public:
    std::vector<tamsi::highlighter::TextCut> cut(const Rope& text) override {
        std::vector<tamsi::highlighter::TextCut> cuts;
        const std::vector<latex::projection::Cut> found = parts_.cut_past_open(text);
        // Begun on a line of its own, the environment begins the rest; begun after a paragraph's words, the
        // text would be read whole.
        if (found.empty() || found.back().rest) {
            if (std::optional<std::vector<tamsi::highlighter::TextCut>> within = cut_within_formula(text))
                return std::move(*within);
        }
        for (const latex::projection::Cut& cut : found) {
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
    /// Of a long text whose one environment left open is a formula's, where the grammar reads all the text
    /// after the part that begins it within it: the cuts between the chunks, the parts after that one read
    /// within the environment, begun in a frame before them and ended after them, as the whole text reads
    /// them. None where it reads otherwise, as where the grammar gives the environment up within its part.
    std::optional<std::vector<tamsi::highlighter::TextCut>> cut_within_formula(const Rope& text) {
        // A short text is not chunked: the chunks are another text's.
        if (text.size() < latex::LongTreeTurn::long_text)
            return std::nullopt;
        std::optional<std::vector<latex::projection::Cut>> between = parts_.cuts_within_formula();
        if (!between)
            return std::nullopt;
        const auto& spans = parts_.chunked().spans;
        const auto open = std::ranges::find(spans, true, &latex::projection::ChunkSpan::crosses);
        const auto opening = std::ranges::find_if(
            *between, [&](const latex::projection::Cut& cut) { return cut.end > open->start.value(); });
        if (opening == between->begin() || opening + 1 >= between->end())
            return std::nullopt;
        // What the part that begins it reads as is known again by its bytes: a key typed far below reads it
        // no more.
        const std::string bytes = text.slice({std::prev(opening)->end, opening->end});
        if (bytes != opening_) {
            opening_ = bytes;
            // Begun inside a lemma, a proof or a list, whose ends the grammar then reads as errors, it may
            // recover from those over the heading after them: the rest is read as one.
            const std::optional<syntax::Tree> tree = latex::parse(opening_);
            const std::optional<std::string> begun =
                tree ? latex::projection::formula_left_open(tree->root(), opening_, {}) : std::nullopt;
            begun_ = begun && latex::reads_alone_left_open(tree->root(), opening_, *begun) ? *begun
                                                                                           : std::string();
        }
        if (begun_.empty())
            return std::nullopt;
        within_before_ = std::string(latex::projection::rest_frame).append(begun_).append("\n");
        within_after_ = fmt::format("\n\\end{{{}}}{}", parts_.chunked().left_open.front(),
                                    latex::projection::body_end_frame);
        std::vector<tamsi::highlighter::TextCut> cuts;
        for (auto cut = between->begin(); cut != between->end(); ++cut) {
            if (cut <= opening)
                cuts.push_back({cut->end, cut->before, cut->after});
            else if (cut + 1 == between->end())
                cuts.push_back({cut->end, within_before_});
            else
                cuts.push_back({cut->end, within_before_, within_after_});
        }
        return cuts;
    }

    latex::projection::TextParts parts_;
    /// The bytes of the part that began a formula's environment left open when last asked, and the `\begin`
    /// that it leaves open to the text's end, empty where it does not.
    std::string opening_;
    std::string begun_;
    /// The frames of the parts after it, for the cuts of the last call.
    std::string within_before_;
    std::string within_after_;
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
