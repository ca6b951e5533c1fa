#pragma once

#include "syntax/query.h"
#include "syntax/tree.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorbin::tamsi::highlighter {

/// An embedded language. Its own injections are never looked for.
struct InjectedLanguage {
    std::string name;
    syntax::Language grammar;
    syntax::Query highlight;
};

/// A stretch of the host text that is written in another language.
struct Injection {
    std::shared_ptr<const InjectedLanguage> language;
    /// What the language's parser reads. Sorted, and never none.
    std::vector<syntax::Span> ranges;
    /// The host's node around them, with fences and the language's name.
    Range site;

    Range content() const;
    Range extent() const { return content().hull(site); }

    /// Follows `edit`. Returns whether it touched the injection, or changed a column that its parser sees.
    bool edit(const syntax::Edit& edit);
};

struct InjectionLayer : Injection {
    /// Its positions are those of the host text. A deferred layer has at most an outdated one to start from.
    std::optional<syntax::Tree> tree;
    /// Whether it gathers all matches of the combined patterns for its language.
    bool combined = false;
    /// Whether `tree` may no longer fit the text.
    bool dirty = false;

    InjectionLayer clone() const;
};

/// Layers in the order of their content, to be looked up by position.
class LayerList {
public:
    LayerList() = default;
    explicit LayerList(std::vector<InjectionLayer> layers);

    LayerList clone() const;
    std::span<const InjectionLayer> all() const { return layers_; }
    size_t size() const { return layers_.size(); }

    /// The indices, ascending, of the layers whose extent touches `range`.
    std::vector<size_t> touching(Range range) const;

    void edit(const syntax::Edit& edit);
    void mark_dirty(Range range);
    /// Takes out the layers at the ascending `indices`, and puts `added` in their places in the order.
    void replace(std::span<const size_t> indices, std::vector<InjectionLayer> added);

private:
    size_t first_reaching(size_t offset) const;
    void reindex(size_t from);

    std::vector<InjectionLayer> layers_;
    /// For each layer, the furthest end of it and those before it.
    std::vector<size_t> max_ends_;
    /// No site starts further than this before its content.
    size_t max_lead_ = 0;
};

/// All that a highlighter knows of the injections in its text.
struct InjectionSet {
    LayerList layers;
    /// Found, but parsed only once they are to be shown.
    LayerList deferred;
    /// What the combined layers were made from.
    std::vector<Injection> combined_matches;
    /// Merged. Where the text or the host's syntax has changed since the set was brought up to date.
    std::vector<Range> pending_changed_ranges;

    /// Of the language registry when the set was computed; none if it never was.
    std::optional<std::uint64_t> registry_version;
    /// Whether a limit cut a combined layer short.
    bool combined_incomplete = false;
    /// Whether a pattern with an `AnchoredChildGuard` matched.
    bool anchored_match_seen = false;

    InjectionSet clone() const;
    /// Whether it was computed with the languages that are registered now.
    bool is_reusable() const;

    void edit(const syntax::Edit& edit);
    void note_syntax_changes(std::span<const Range> ranges);
};

}  // namespace quorbin::tamsi::highlighter
