#include "tamsi/component/highlighter/input_adapter.h"

#include "os/worker_pool.h"
#include "platform/task/task.h"
#include "support/function_ref.h"
#include "tamsi/base/input/display/fold_map.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/folding.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/highlighter/folds.h"
#include "tamsi/component/highlighter/opening.h"
#include "tamsi/component/highlighter/syntax_highlighter.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace quorbin::tamsi::highlighter {
namespace {

using namespace std::chrono_literals;
using base::input::EditRecord;
using base::input::HighlighterUpdate;
using base::input::InputBaseState;
using base::input::InputHighlighter;
using base::input::TextReading;

/// How much the main thread attempts, and how long the background waits for typing to pause if that fails.
struct ParsePolicy {
    size_t max_size;
    std::chrono::milliseconds budget;
    std::chrono::milliseconds delay;
};

constexpr ParsePolicy first_parse{.max_size = 8192, .budget = 4ms, .delay = 0ms};
constexpr ParsePolicy reparse{.max_size = 262'144, .budget = 2ms, .delay = 150ms};

/// New colours are news to the input's own view alone: while another view draws its text, they redraw
/// nothing, and the input's view reads them as they stand when it shows again.
void colours_found(InputBaseState& state) {
    if (!state.is_drawn_elsewhere())
        state.notify();
}

void colours_found(const WeakEntity<InputBaseState>& editor) {
    editor.update([](InputBaseState& state) { colours_found(state); });
}

/// Runs `change` on the editor's fold candidates, and returns whether it changed what they are.
bool changes_folds(InputBaseState& state, FunctionRef<void()> change) {
    // A copy of the list is a handle on the same tree.
    const base::input::FoldList before = state.display().display_map.folds().candidates();
    change();
    return state.display().display_map.folds().candidates() != before;
}

std::unique_ptr<SyntaxHighlighter> make_highlighter(std::string_view language, const TextReading& reading) {
    auto highlighter = std::make_unique<SyntaxHighlighter>(language);
    if (reading)
        highlighter->read_as(reading);
    return highlighter;
}

/// None if nothing of the text before them is left.
std::vector<syntax::Edit> tree_edits(const HighlighterUpdate& update) {
    std::vector<syntax::Edit> edits;
    for (const EditRecord& record : update.edits) {
        if (record.edit.start == 0 && record.edit.new_end == record.text_size())
            return {};
        edits.push_back(record.edit);
    }
    return edits;
}

class TreeSitterInputHighlighter final : public InputHighlighter {
public:
    TreeSitterInputHighlighter(std::string_view requested_name, const LanguageConfig& config)
        : requested_name_(requested_name), language_(config.name), needs_parse_(config.grammar.has_value()) {}

    std::string_view language() const override { return language_; }

    void update(const HighlighterUpdate& update) override {
        const auto edits = tree_edits(update);
        const bool has_tree = inner_ && inner_->has_tree();
        if (!has_tree && !edits.empty() && pending_.is_pending()) {
            // A long text parsed whole for the first time takes longer than the pause between two keys: the
            // parse goes on, and takes in these edits once it is done.
            edits_behind_.insert(edits_behind_.end(), edits.begin(), edits.end());
            text_behind_ = update.text;
            opening_.reset();
            return;
        }
        edits_behind_.clear();
        text_behind_.reset();
        const bool incremental = has_tree && !edits.empty();
        const ParsePolicy& policy = incremental ? reparse : first_parse;
        const bool parse_here = !needs_parse_ || (update.text.size() <= policy.max_size && is_worth_trying());

        if (!inner_ && parse_here)
            inner_ = make_highlighter(requested_name_, reading_);
        if (inner_)
            inner_->edit_tree(edits, update.text);
        opening_.reset();
        if (parse_here || !incremental) {
            long_text_folds_.reset();
            edited_since_folds_.clear();
        }
        if (long_text_folds_) {
            for (const syntax::Edit& edit : edits)
                shift_fold_ranges(*long_text_folds_, edit);
            note_edited_ranges(edited_since_folds_, edits);
        }

        if (parse_here && incremental) {
            note_edited_ranges(edited_since_parse_, edits);
            // While another view draws the text, as the visual editor draws the source's, nobody sees these
            // colours: the text is parsed again once the editor's own view shows it, not after every key.
            parse_when_shown_ = update.drawn_elsewhere;
            after_frame_ = parse_when_shown_ ? Task<>() : parse_after_frame(update.want_folds, update.editor);
            return;
        }
        after_frame_ = {};
        parse_when_shown_ = false;
        edited_since_parse_.clear();
        if (!parse_here && incremental && update.drawn_elsewhere) {
            // Nor is a long text parsed again on a worker after each pause in typing elsewhere: its tree and
            // folds hold the edits, moved along, until the editor's own view shows the text.
            pending_ = {};
            parse_when_shown_ = true;
            return;
        }
        if (!parse_here || !inner_->parse(syntax::Budget::within(policy.budget)))
            pending_ = finish_in_background(policy.delay, update.text, update.want_folds, update.editor);
    }

    void read_as(TextReading reading, const HighlighterUpdate& update) override {
        reading_ = std::move(reading);
        if (!needs_parse_)
            return;
        if (inner_ && inner_->has_tree()) {
            // The colours of the old reading stay until the new one is parsed, which reads again only what
            // the two write otherwise.
            inner_->read_as(reading_);
            after_frame_ = {};
            if (update.drawn_elsewhere) {
                pending_ = {};
                parse_when_shown_ = true;
                return;
            }
            parse_when_shown_ = false;
            pending_ = finish_in_background(0ms, inner_->text(), update.want_folds, update.editor);
            return;
        }
        if (inner_)
            inner_->read_as(reading_);
        if (!pending_.is_pending())
            return;
        // A first parse under way reads as before: it starts again, on the text as it is now.
        edits_behind_.clear();
        text_behind_.reset();
        if (inner_)
            inner_->edit_tree({}, update.text);
        pending_ = finish_in_background(0ms, update.text, update.want_folds, update.editor);
    }

    void shown_again(const WeakEntity<InputBaseState>& editor, bool want_folds) override {
        if (!std::exchange(parse_when_shown_, false))
            return;
        if (inner_->text().size() <= reparse.max_size)
            after_frame_ = parse_after_frame(want_folds, editor);
        else
            pending_ = finish_in_background(0ms, inner_->text(), want_folds, editor);
    }

    std::vector<Highlight> styles(Range range, const HighlightStyleResolver& resolver) override {
        if (opening_)
            return opening_->styles(range, resolver);
        return inner_ ? inner_->styles(range, resolver) : std::vector{Highlight{range, {}}};
    }

    bool knows_fold_ranges() const override {
        return long_text_folds_ || (inner_ && (!needs_parse_ || inner_->has_tree()));
    }

    std::vector<FoldRange> fold_ranges(const Rope&) override {
        if (long_text_folds_)
            return long_text_folds_->to_vector();
        return inner_ ? inner_->fold_ranges() : std::vector<FoldRange>();
    }

    std::vector<FoldRange> fold_ranges_for_edit(Range lines, const Rope&) override {
        if (!inner_)
            return {};
        const size_t first_row = lines.start;
        const size_t last_row = std::max(lines.start, saturating_sub(lines.end, size_t{1}));
        if (!long_text_folds_)
            return inner_->fold_ranges(first_row, last_row);
        // Until the next parse, the edited tree has the folds of the last one moved along with the edits,
        // which these are; asking the tree would walk a long text from its root on every key.
        std::vector<FoldRange> near =
            long_text_folds_->reaching({0, last_row + 1}, saturating_sub(first_row, size_t{1}));
        std::erase_if(near, [](FoldRange fold) { return fold.start_line == fold.end_line; });
        return near;
    }

private:
    /// Shows the colours of the text's start until the whole is parsed.
    Task<> parse_opening(Rope text, WeakEntity<InputBaseState> editor) {
        auto parsed =
            co_await in_background([name = requested_name_, text, reading = reading_](std::stop_token stop) {
                return OpeningHighlight::parse(name, text, std::move(stop), reading);
            });
        if (!parsed)
            co_return;
        opening_ = std::move(parsed);
        colours_found(editor);
    }

    /// Once the main thread has given up, further edits only add to the work; it waits for the background.
    bool is_worth_trying() const {
        return !pending_.is_pending() &&
               (inner_ || LanguageRegistry::singleton().has_compiled_queries(requested_name_));
    }

    /// The host draws the frame of an edit before it turns to tasks, so the edit is on screen with the old
    /// colours moved along while the text is parsed here; the colours follow in the next frame.
    Task<> parse_after_frame(bool want_folds, WeakEntity<InputBaseState> editor) {
        const std::vector<Range> edited = std::exchange(edited_since_parse_, {});
        if (!inner_->parse(syntax::Budget::within(reparse.budget))) {
            pending_ = finish_in_background(reparse.delay, inner_->text(), want_folds, editor);
            co_return;
        }
        // Most keys leave every colour shown as it moved along with them, and the folds as they were: the
        // editor then shows what a frame drawn again would.
        editor.update([&](InputBaseState& state) {
            bool changed = !inner_->kept_colours();
            if (want_folds && state.layout_mode.is_folding())
                changed =
                    changes_folds(state, [&] { update_fold_candidates(state, *this, edited); }) || changed;
            if (changed)
                colours_found(state);
        });
    }

    struct Parsed {
        std::unique_ptr<SyntaxHighlighter> highlighter;
        /// The fold candidates as the editor keeps them.
        base::input::FoldList candidates;
        /// Those that the editor showed as the parse began, and whether `candidates` are the same: a book's
        /// are thousands, compared here off the main thread.
        std::optional<base::input::FoldList> shown;
        bool same_as_shown = false;
        /// Of a long text, its folds in the order of their start lines, to move along with the edits until
        /// the next parse.
        std::optional<base::input::FoldList> long_text_folds;
    };

    /// Starts the whole parse on a worker now, from what the highlighter holds now.
    Task<Parsed> parse_in_background(const Rope& text, bool want_folds,
                                     const WeakEntity<InputBaseState>& editor) const {
        std::optional<base::input::FoldList> shown;
        if (const auto state = editor.upgrade(); state && want_folds)
            shown = state->display().display_map.folds().candidates();
        return in_background([copy = inner_ ? inner_->clone_to_parse() : nullptr, name = requested_name_,
                              reading = reading_, text, want_folds, before = long_text_folds_,
                              edited = edited_since_folds_,
                              shown = std::move(shown)](std::stop_token stop) mutable {
            if (!copy) {
                copy = make_highlighter(name, reading);
                copy->edit_tree({}, text);
            }
            const bool complete = copy->parse({.stop = stop});
            std::vector<FoldRange> folds;
            // Nobody waits for the folds of a parse that was stopped.
            if (complete && want_folds && !stop.stop_requested()) {
                // Searching all of a long text again would take most of the work of a key.
                folds = before ? copy->refresh_fold_ranges(before->to_vector(), edited) : copy->fold_ranges();
            }
            // Sorting a long text's folds and making lists of them would take much of a key's time on the
            // main thread.
            Parsed parsed{std::move(copy), {}, std::nullopt};
            if (text.size() > reparse.max_size) {
                std::vector<FoldRange> sorted = folds;
                std::ranges::stable_sort(sorted, {}, &FoldRange::start_line);
                parsed.long_text_folds = base::input::FoldList(sorted);
            }
            parsed.candidates = base::input::FoldMap::candidate_list(std::move(folds));
            parsed.same_as_shown = shown && *shown == parsed.candidates;
            parsed.shown = std::move(shown);
            return parsed;
        });
    }

    /// Every update replaces this task, so a result that arrives is never outdated.
    Task<> finish_in_background(Duration delay, Rope text, bool want_folds,
                                WeakEntity<InputBaseState> editor) {
        // A task starts only when the main thread next turns to its tasks, which after a file's text is set
        // comes once that text is drawn. A parse that waits for nothing else is handed to a worker at once.
        if (delay <= 0ms && !needs_opening(text))
            return finish_parse(parse_in_background(text, want_folds, editor), text, want_folds,
                                std::move(editor));
        return wait_then_parse(delay, std::move(text), want_folds, std::move(editor));
    }

    /// Asking for an opening that cannot be would hold the parse back until the main thread heard the answer.
    bool needs_opening(const Rope& text) const {
        return (!inner_ || !inner_->has_tree()) && OpeningHighlight::is_long_enough(text.size());
    }

    Task<> wait_then_parse(Duration delay, Rope text, bool want_folds, WeakEntity<InputBaseState> editor) {
        if (delay > 0ms)
            co_await sleep(delay);
        if (needs_opening(text))
            co_await parse_opening(text, editor);
        co_await catch_up(co_await parse_in_background(text, want_folds, editor), std::move(text), want_folds,
                          editor);
    }

    Task<> finish_parse(Task<Parsed> parsing, Rope text, bool want_folds, WeakEntity<InputBaseState> editor) {
        co_await catch_up(co_await std::move(parsing), std::move(text), want_folds, editor);
    }

    /// Applies a parse, once the edits made while it ran are parsed into its tree too. That second parse
    /// starts from the first one's tree, so it reads little more than what the edits touched.
    Task<> catch_up(Parsed parse, Rope text, bool want_folds, WeakEntity<InputBaseState> editor) {
        if (!edits_behind_.empty() && parse.highlighter->has_tree()) {
            take_highlighter(std::move(parse.highlighter));
            text = *std::exchange(text_behind_, std::nullopt);
            const std::vector<syntax::Edit> edits = std::exchange(edits_behind_, {});
            inner_->edit_tree(edits, text);
            opening_.reset();
            // The folds that the first parse found in a long text move along with the edits, and the parse of
            // the text as it is searches again only what those wrote: searching a book whole twice over was
            // most of what typing in its first seconds cost.
            edited_since_folds_.clear();
            long_text_folds_ = std::move(parse.long_text_folds);
            if (long_text_folds_) {
                for (const syntax::Edit& edit : edits)
                    shift_fold_ranges(*long_text_folds_, edit);
                note_edited_ranges(edited_since_folds_, edits);
            }
            parse = co_await parse_in_background(text, want_folds, editor);
        }
        apply_parse(std::move(parse), text, want_folds, editor);
    }

    /// The highlighter that a parse replaces holds the captures of the rows last shown and its parser's
    /// buffers: freeing them here took the main thread's time at every key, after its frame.
    void take_highlighter(std::unique_ptr<SyntaxHighlighter> parsed) {
        os::drop_in_background(std::exchange(inner_, std::move(parsed)));
    }

    void apply_parse(Parsed parse, const Rope& text, bool want_folds,
                     const WeakEntity<InputBaseState>& editor) {
        // The colours shown are those of the highlighter replaced, which the parse may have left as they were
        // unless the editor asked it for more since the parse began.
        const bool recoloured = opening_ || !inner_ || !parse.highlighter->kept_colours() ||
                                inner_->asked_beyond(*parse.highlighter);
        take_highlighter(std::move(parse.highlighter));
        opening_.reset();
        edited_since_folds_.clear();
        if (!want_folds) {
            long_text_folds_.reset();
            if (recoloured)
                colours_found(editor);
            return;
        }
        if (text.size() > reparse.max_size)
            os::drop_in_background(std::exchange(long_text_folds_, std::move(parse.long_text_folds)));
        editor.update([&](InputBaseState& state) {
            bool changed = recoloured;
            if (state.layout_mode.is_folding()) {
                auto& display = state.display().display_map;
                // The worker's comparison holds while the editor shows the candidates it compared with.
                const bool compared = parse.shown && display.folds().candidates().is_same(*parse.shown);
                const auto take = [&] { display.set_fold_candidate_list(std::move(parse.candidates)); };
                if (compared)
                    take();
                changed = (compared ? !parse.same_as_shown : changes_folds(state, take)) || changed;
            }
            if (changed)
                colours_found(state);
        });
        // It may be the last hold on the candidates that the editor showed, a tree of many nodes.
        os::drop_in_background(std::exchange(parse.shown, std::nullopt));
    }

    std::string requested_name_;
    std::string language_;
    bool needs_parse_;
    /// What the editor's document says of how its text reads, which every highlighter made here takes.
    TextReading reading_;
    std::unique_ptr<SyntaxHighlighter> inner_;
    /// While the whole text has no tree yet and nothing was edited.
    std::unique_ptr<OpeningHighlight> opening_;
    /// Those of the last parse, moved along with the edits since: searching a long text again would stall.
    std::optional<base::input::FoldList> long_text_folds_;
    /// What the edits since the last parse in the background wrote, for it to search again.
    std::vector<Range> edited_since_folds_;
    Task<> pending_;
    /// Edits were put into the tree while another view drew the text, and wait to be parsed.
    bool parse_when_shown_ = false;
    /// The edits since a parse of the whole text from scratch began, and the text they made, while it runs.
    std::vector<syntax::Edit> edits_behind_;
    std::optional<Rope> text_behind_;
    /// Replaced by every edit, which it then covers too.
    Task<> after_frame_;
    /// What the edits since the last parse on the main thread wrote, for their folds to be found again.
    std::vector<Range> edited_since_parse_;
};

}  // namespace

const base::input::HighlighterFactory& input_highlighter_factory() {
    static const base::input::HighlighterFactory factory =
        [](std::string_view name) -> std::unique_ptr<InputHighlighter> {
        const auto config = LanguageRegistry::singleton().language(name);
        if (!config || (!config->grammar && !config->scanner))
            return nullptr;
        return std::make_unique<TreeSitterInputHighlighter>(name, *config);
    };
    return factory;
}

}  // namespace quorbin::tamsi::highlighter
