#include "tamsi/component/highlighter/syntax_highlighter.h"

#include "os/worker_pool.h"
#include "support/log.h"
#include "tamsi/component/highlighter/folds.h"
#include "tamsi/component/highlighter/injection/update.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

namespace quorbin::tamsi::highlighter {
namespace {

std::atomic<size_t> trees_parsed{0};

/// Beyond this many, the captures of ranges are not worth the memory that keeping them takes.
constexpr size_t max_cached_captures = 16'384;
/// More ranges than the lines of a frame around folds can ask for.
constexpr size_t max_cached_ranges = 256;

/// Shorter texts keep one tree of the whole.
constexpr size_t least_text_in_parts = 131'072;
/// A text read in parts goes on being read in them until it is this much shorter: a paste and its undoing, or
/// keys typed and taken back about the size, would otherwise read the text afresh at each crossing.
constexpr size_t parts_kept_within = 16'384;

/// The hull of the nodes of `match`.
Range match_reach(const syntax::Match& match) {
    Range reach = match.captures.empty() ? Range() : match.captures.front().node.range();
    for (const syntax::Capture& capture : match.captures)
        reach = reach.hull(capture.node.range());
    return reach;
}

/// Of consecutive captures of one node, the first wins.
void collect_host_captures(syntax::QueryCursor& cursor, const syntax::Query& query,
                           std::vector<FoundCapture>& captures) {
    while (const auto match = cursor.next_match()) {
        const Range reach = match_reach(*match);
        for (const auto& [node, index] : match->captures) {
            if (captures.empty() || captures.back().range != node.range())
                captures.push_back({node.range(), query.capture_names()[index], reach});
        }
    }
}

/// A capture that starts inside an earlier one is dropped, unless its pattern asks otherwise.
void collect_layer_captures(syntax::QueryCursor& cursor, const syntax::Query& query,
                            std::vector<FoundCapture>& captures) {
    size_t last_end = 0;
    while (const auto match = cursor.next_match()) {
        const bool may_overlap = query.patterns()[match->pattern].property("highlight.allow-overlap");
        const Range reach = match_reach(*match);
        for (const auto& [node, index] : match->captures) {
            if (!may_overlap) {
                if (node.start() < last_end)
                    continue;
                last_end = node.end();
            }
            captures.push_back({node.range(), query.capture_names()[index], reach});
        }
    }
}

/// Marks as changed in `tree` what lies within `reach` of `range`: a shorthand reads it otherwise now.
void touch_around(syntax::Tree& tree, const Rope& text, Range range, size_t reach) {
    const size_t start = range.start - std::min(range.start, reach);
    const size_t end = std::min(text.size(), range.end + reach);
    const TextPoint end_point = text.offset_to_point(end);
    tree.edit({.start = start,
               .old_end = end,
               .new_end = end,
               .start_point = text.offset_to_point(start),
               .old_end_point = end_point,
               .new_end_point = end_point});
}

}  // namespace

SyntaxHighlighter::SyntaxHighlighter(std::string_view language) {
    if (const auto loaded = load(language); !loaded) {
        log::warn("SyntaxHighlighter init failed, fallback to use `text`, {}", loaded.error().chain());
        VERIFY(load("text").has_value());
    }
}

SyntaxHighlighter::~SyntaxHighlighter() {
    forget_syntax();
}

Result<void> SyntaxHighlighter::load(std::string_view language) {
    LanguageRegistry& registry = LanguageRegistry::singleton();
    config_ = registry.language(language);
    if (!config_)
        return fail("language {:?} is not registered in `LanguageRegistry`", language);
    if (config_->grammar)
        queries_ = TRY(registry.language_queries(language));
    if (config_->cutter)
        cutter_ = std::make_shared<SharedCutter>();
    return {};
}

std::unique_ptr<SyntaxHighlighter> SyntaxHighlighter::clone() const {
    std::unique_ptr<SyntaxHighlighter> copy(new SyntaxHighlighter);
    copy->config_ = config_;
    copy->queries_ = queries_;
    copy->text_ = text_;
    if (tree_)
        copy->tree_ = tree_->clone();
    if (parts_)
        copy->parts_ = parts_->clone();
    copy->cutter_ = cutter_;
    copy->injections_ = injections_.clone();
    copy->progress_ = progress_;
    copy->is_time_limited_ = is_time_limited_;
    copy->syntax_changes_ = syntax_changes_;
    copy->read_otherwise_ = read_otherwise_;
    return copy;
}

std::unique_ptr<SyntaxHighlighter> SyntaxHighlighter::clone_to_parse() const {
    auto copy = clone();
    copy->recent_captures_ = recent_captures_;
    copy->edited_since_parse_ = edited_since_parse_;
    copy->asked_unkept_ = asked_unkept_;
    return copy;
}

bool SyntaxHighlighter::has_syntax_errors() const {
    if (has_parts())
        return parts_->has_errors();
    return tree_ && tree_->root().has_error();
}

void SyntaxHighlighter::forget_syntax() {
    recent_captures_.clear();
    edited_since_parse_.clear();
    if (tree_)
        os::drop_in_background(std::exchange(tree_, {}), std::exchange(injections_, {}));
    if (parts_)
        os::drop_in_background(std::exchange(parts_, {}));
}

void SyntaxHighlighter::edit_tree(std::span<const syntax::Edit> edits, const Rope& text) {
    text_ = text;
    progress_ = Progress::Edited;
    kept_colours_ = false;
    if (edits.empty())
        forget_syntax();
    if (!has_tree()) {
        recent_captures_.clear();
        return;
    }
    // The colours of the ranges shown last follow the edits as the tree's would: a frame after a key then
    // asks no query of a long text's tree.
    for (KeptCaptures& kept : recent_captures_)
        kept.captures.follow(edits);
    note_edited_ranges(edited_since_parse_, edits);
    if (has_parts()) {
        if (edits.size() == 1)
            parts_->edit(edits.front(), &text);
        else
            parts_->edit(edits);
        return;
    }
    for (const syntax::Edit& edit : edits) {
        tree_->edit(edit);
        if (queries_->injections)
            injections_.edit(edit);
    }
}

bool SyntaxHighlighter::parse(const syntax::Budget& budget) {
    if (!queries_ || progress_ == Progress::Complete)
        return true;
    // Injected layers may come and go with any change of their host.
    if (queries_->injections)
        recent_captures_.clear();
    is_time_limited_ = budget.deadline || budget.stop.stop_possible();
    if (progress_ == Progress::Edited && !parse_tree(budget))
        return false;
    progress_ = Progress::TreeParsed;
    if (queries_->injections &&
        !update_injections(injections_, {*queries_->injections, tree_->root(), text_}, budget))
        return false;
    progress_ = Progress::Complete;
    return true;
}

size_t syntax_trees_parsed() {
    return trees_parsed.load(std::memory_order_relaxed);
}

bool SyntaxHighlighter::reads_in_parts() const {
    const size_t least = has_parts() ? least_text_in_parts - parts_kept_within : least_text_in_parts;
    return cutter_ && !queries_->injections && text_.size() >= least;
}

bool SyntaxHighlighter::parse_parts(const syntax::Budget& budget) {
    const bool from_scratch = !has_parts();
    if (!parts_)
        parts_.emplace();
    std::optional<std::vector<Range>> read;
    {
        const std::scoped_lock lock(cutter_->mutex);
        if (!cutter_->cutter)
            cutter_->cutter = config_->cutter();
        trees_parsed.fetch_add(1, std::memory_order_relaxed);
        read = parts_->parse(text_, *cutter_->cutter,
                             {.parser = *parser_,
                              .highlight = queries_->highlight,
                              .folds = queries_->folds ? &*queries_->folds : nullptr,
                              .reach = config_->shorthand ? config_->shorthand->reach : 0,
                              .grammar = queries_->grammar},
                             from_scratch ? std::span<const Range>() : edited_since_parse_, budget);
    }
    if (!read)
        return false;
    syntax_changes_.reset();
    if (!from_scratch)
        syntax_changes_ = std::move(*read);
    read_otherwise_ = false;
    if (tree_) {
        os::drop_in_background(std::exchange(tree_, {}));
        edited_since_parse_.clear();
    }
    return refresh_captures(budget.stop);
}

bool SyntaxHighlighter::parse_tree(const syntax::Budget& budget) {
    if (!parser_)
        parser_.emplace(queries_->grammar, config_->shorthand);
    if (reads_in_parts())
        return parse_parts(budget);
    if (tree_ && config_->shorthand) {
        for (const Range edited : edited_since_parse_)
            touch_around(*tree_, text_, edited, config_->shorthand->reach);
    }
    trees_parsed.fetch_add(1, std::memory_order_relaxed);
    auto parsed = parser_->parse(text_, tree_ ? &*tree_ : nullptr, budget);
    if (!parsed)
        return false;
    syntax_changes_.reset();
    if (tree_) {
        if (!std::exchange(read_otherwise_, false)) {
            syntax_changes_ = tree_->changed_ranges(*parsed);
            if (queries_->injections)
                injections_.note_syntax_changes(*syntax_changes_);
        }
        os::drop_in_background(std::move(*tree_));
    }
    tree_ = std::move(parsed);
    if (parts_) {
        os::drop_in_background(std::exchange(parts_, {}));
        edited_since_parse_.clear();
    }
    return refresh_captures(budget.stop);
}

bool SyntaxHighlighter::refresh_captures(const std::stop_token& stop) {
    std::vector<Range> changed = std::exchange(edited_since_parse_, {});
    const bool asked_unkept = std::exchange(asked_unkept_, false);
    kept_colours_ = false;
    if (!syntax_changes_ || queries_->injections) {
        recent_captures_.clear();
        return true;
    }
    changed.insert(changed.end(), syntax_changes_->begin(), syntax_changes_->end());
    changed = union_of(std::move(changed));
    // Those of earlier frames would only cost each key that moves them.
    std::erase_if(recent_captures_, [](const KeptCaptures& kept) { return !kept.asked; });
    bool kept_colours = !asked_unkept && !recent_captures_.empty();
    for (KeptCaptures& kept : recent_captures_) {
        // Most keys change no colour but their own characters', which moved along already: what was drawn
        // after the key stays right, and the view need not be drawn again for the parse.
        std::optional<CaptureList> before;
        if (kept_colours)
            before = kept.captures;
        kept.captures.refresh(text_, changed, [&](Range range) { return captures_in(range, stop); });
        kept_colours = kept_colours && kept.captures.paints_as(*before);
        kept.asked = false;
        // A tree whose syntax changed all over, as a book's read whole after a brace left open, asks each
        // range shown again of all of it, for seconds: a parse that nobody waits for any longer stops here,
        // and lets its tree go with it, rather than holding a book's tree for as long as the asking takes.
        if (stop.stop_requested()) {
            recent_captures_.clear();
            return false;
        }
    }
    kept_colours_ = kept_colours;
    return true;
}

bool SyntaxHighlighter::asked_beyond(const SyntaxHighlighter& parsed) const {
    return asked_unkept_ || std::ranges::any_of(recent_captures_, [&](const KeptCaptures& kept) {
               return kept.asked &&
                      std::ranges::none_of(parsed.recent_captures_, [&](const KeptCaptures& known) {
                          return known.captures.range() == kept.captures.range();
                      });
           });
}

bool SyntaxHighlighter::update_edits(std::span<const syntax::Edit> edits, const Rope& text,
                                     const syntax::Budget& budget) {
    if (text != text_)
        edit_tree(edits, text);
    return parse(budget);
}

void SyntaxHighlighter::replace_text(const Rope& text) {
    update_edits({}, text);
}

void SyntaxHighlighter::read_as(syntax::Shorthand::Apart apart) {
    std::shared_ptr<const LanguageConfig> registered = LanguageRegistry::singleton().language(config_->name);
    if (!registered || !registered->shorthand)
        return;
    if (apart) {
        auto config = std::make_shared<LanguageConfig>(*registered);
        config->shorthand->apart = std::move(apart);
        registered = std::move(config);
    }
    config_ = std::move(registered);
    parser_.reset();
    progress_ = Progress::Edited;
    // The tree's changed ranges know only of edits, not of bytes that the new reading writes otherwise: its
    // syntax counts as changed all over. A text read in parts reads again only the parts that an edit
    // touched, and each may read otherwise now.
    read_otherwise_ = true;
    if (has_parts()) {
        const TextPoint end = text_.offset_to_point(text_.size());
        parts_->edit({.start = 0,
                      .old_end = text_.size(),
                      .new_end = text_.size(),
                      .start_point = {},
                      .old_end_point = end,
                      .new_end_point = end},
                     &text_);
        edited_since_parse_ = {Range{0, text_.size()}};
    }
}

std::vector<Highlight> SyntaxHighlighter::styles(Range range, const HighlightStyleResolver& resolver) {
    if (parse_deferred_injections(injections_, text_, range, is_time_limited_))
        recent_captures_.clear();
    if (const auto kept = std::ranges::find(recent_captures_, range,
                                            [](const KeptCaptures& kept) { return kept.captures.range(); });
        kept != recent_captures_.end()) {
        kept->asked = true;
        return kept->captures.styles(resolver);
    }
    CaptureList captures(text_, range, captures_in(range));
    if (captures.size() > max_cached_captures) {
        asked_unkept_ = true;
        return captures.styles(resolver);
    }
    remember_captures(std::move(captures));
    return recent_captures_.back().captures.styles(resolver);
}

void SyntaxHighlighter::remember_captures(CaptureList captures) {
    size_t kept = captures.size();
    auto oldest_kept = recent_captures_.end();
    while (oldest_kept != recent_captures_.begin() &&
           size_t(recent_captures_.end() - oldest_kept) + 1 < max_cached_ranges &&
           kept + std::prev(oldest_kept)->captures.size() <= max_cached_captures) {
        --oldest_kept;
        kept += oldest_kept->captures.size();
    }
    // Those asked for since the last parse and let go here are no longer known to it.
    asked_unkept_ = asked_unkept_ || std::any_of(recent_captures_.begin(), oldest_kept,
                                                 [](const KeptCaptures& kept) { return kept.asked; });
    recent_captures_.erase(recent_captures_.begin(), oldest_kept);
    recent_captures_.push_back({std::move(captures)});
}

std::vector<FoundCapture> SyntaxHighlighter::captures_in(Range range, const std::stop_token& stop) {
    std::vector<FoundCapture> captures;
    if (config_->scanner) {
        for (const auto& [found, name] : config_->scanner->captures(text_, range))
            captures.push_back({found, name, found});
        return captures;
    }
    if (range.empty())
        return captures;
    if (has_parts() && !parts_->whole_tree()) {
        parts_->captures_in(text_, range, queries_->highlight, captures);
        return captures;
    }
    const syntax::Tree* tree = has_parts() ? parts_->whole_tree() : tree_ ? &*tree_ : nullptr;
    if (!tree)
        return captures;

    cursor_.start(queries_->highlight, tree->root(), text_, {.range = range, .budget = {.stop = stop}});
    collect_host_captures(cursor_, queries_->highlight, captures);
    for (const size_t index : injections_.layers.touching(range)) {
        const InjectionLayer& layer = injections_.layers.all()[index];
        cursor_.start(layer.language->highlight, layer.tree->root(), text_, {.range = range});
        collect_layer_captures(cursor_, layer.language->highlight, captures);
    }
    return captures;
}

std::vector<FoldRange> SyntaxHighlighter::fold_ranges(size_t first_row, size_t last_row) const {
    last_row = std::min(last_row, text_.lines_len() - 1);
    if (config_->scanner)
        return config_->scanner->folds(text_, first_row, last_row);
    if (has_parts() && !parts_->whole_tree()) {
        if (last_row >= first_row)
            note_fold_rows_searched(last_row - first_row + 1);
        std::vector<FoldRange> folds =
            parts_->fold_ranges(text_, first_row, last_row, queries_->folds ? &*queries_->folds : nullptr);
        std::ranges::stable_sort(folds, {}, &FoldRange::start_line);
        folds.erase(std::ranges::unique(folds, {}, &FoldRange::start_line).begin(), folds.end());
        return folds;
    }
    const syntax::Tree* tree = has_parts() ? parts_->whole_tree() : tree_ ? &*tree_ : nullptr;
    if (!tree)
        return {};
    return extract_fold_ranges_in_rows(tree->root(), text_, first_row, last_row,
                                       queries_->folds ? &*queries_->folds : nullptr);
}

std::vector<FoldRange> SyntaxHighlighter::refresh_fold_ranges(std::vector<FoldRange> before,
                                                              std::span<const Range> edited) const {
    if (config_->scanner || !has_tree() || !syntax_changes_ || progress_ == Progress::Edited)
        return fold_ranges();
    std::vector<Range> changed(edited.begin(), edited.end());
    changed.insert(changed.end(), syntax_changes_->begin(), syntax_changes_->end());
    std::ranges::sort(changed, {}, &Range::start);
    // Rows, inclusive, joined where they meet.
    std::vector<Range> rows;
    for (const Range range : changed) {
        const Range clamped = range.clamped_to({0, text_.size()});
        const Range lines{text_.offset_to_row(clamped.start), text_.offset_to_row(clamped.end)};
        if (!rows.empty() && rows.back().end + 1 >= lines.start)
            rows.back().end = std::max(rows.back().end, lines.end);
        else
            rows.push_back(lines);
    }
    std::vector<FoldRange> fresh;
    // One row wider on each side than those dropped from `before`, so that each of them is found again if it
    // is still there.
    for (const Range range : rows)
        std::ranges::copy(fold_ranges(saturating_sub(range.start, size_t{1}), range.end + 1),
                          std::back_inserter(fresh));
    return merge_fold_ranges(std::move(before), rows, std::move(fresh));
}

}  // namespace quorbin::tamsi::highlighter
