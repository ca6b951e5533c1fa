#include "app/workspace/language/spelling.h"

#include "app/common/misspelling.h"
#include "app/preferences/prefs.h"
#include "core/files.h"
#include "latex/prose/prose_words.h"
#include "latex/spelling/latex_spell.h"
#include "latex/spelling/system_checker.h"
#include "os/system.h"
#include "os/worker_pool.h"
#include "platform/entity/global.h"
#include "platform/entity/model.h"
#include "support/scope_exit.h"
#include "tamsi/base/input/buffer/edit_shift.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/features/spelling.h"
#include "tamsi/base/input/state.h"
#include "tamsi/component/theme/theme.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <span>
#include <stop_token>
#include <unordered_map>
#include <unordered_set>

namespace quorbin::application::language {

struct CheckedWords {
    /// A part of the text as the prose reader found it, and what the check found of its words.
    struct Part {
        size_t start = 0;
        latex::spelling::PartWords words;
        /// The misspelled parts of its words, relative to its start, in order.
        std::shared_ptr<const std::vector<Range>> misspelled;
    };

    Rope text;
    /// The editor's generation of `text`.
    uint64_t generation = 0;
    std::vector<Part> parts;
    /// Whether the reader cut the text into parts, rather than reading it as one.
    bool cut = false;

    /// The words, or their misspelled parts, of all the parts, in the text.
    std::vector<Range> in_text(latex::spelling::PartWords Part::* list) const {
        std::vector<Range> ranges;
        for (const Part& part : parts) {
            for (const Range range : *(part.*list))
                ranges.push_back(range.shifted(ptrdiff_t(part.start)));
        }
        return ranges;
    }
};

namespace {

namespace input = tamsi::base::input;
using namespace std::chrono_literals;

/// Quiet time after the last edit before a check.
constexpr auto typing_pause = 150ms;
/// That of a long text. A check reads the whole text again, however little changed, which in a book takes
/// longer than the gap between two keys: after the short pause a book would be checked again at nearly every
/// key of someone typing at an even pace, each check outdated by the next key. The word being typed is not
/// underlined anyway, and the others move along with the edits in the meantime.
constexpr auto long_typing_pause = 400ms;
/// A check asks the checker about this many words at once,
constexpr size_t batch_size = 16;
/// for at most this long in one go, and lets input and drawing have their turn between goes.
constexpr auto step_time = 3ms;
/// Words are listed, and their answers gathered at this many places, at a time between looks at the clock.
constexpr size_t words_at_once = 2048;
/// Up to this many underlines are set in the step that gathered them.
constexpr size_t underlines_at_once = 256;

std::string learned_words_unsaved(const Error& error) {
    return fmt::format("Couldn't save the learned words: {}", error.chain());
}

/// The input's spelling hook: what it finds is what the workspace's last check underlined, moved along
/// with the edits since.
class ProseHook final : public input::SpellChecker {
public:
    ProseHook(std::shared_ptr<latex::spelling::LatexSpell> spell, input::TextDecorationCollection underlines,
              Misspellings::Tell tell)
        : spell_(std::move(spell)), underlines_(underlines), tell_(std::move(tell)) {}

    std::vector<Range> misspelled_words(std::string_view) override { return underlines_.get_ranges(); }

    std::vector<SharedString> guesses(std::string_view word) override {
        std::vector<SharedString> guesses;
        for (std::string& guess : spell_->guesses(word))
            guesses.emplace_back(std::move(guess));
        return guesses;
    }

    void learn(std::string_view word) override {
        if (auto saved = spell_->learn(word); !saved)
            tell_(learned_words_unsaved(saved.error()));
        set_global(LastSpellingChange{LastSpellingChange::Word{std::string(word)}});
    }

    bool decorates() const override { return true; }

private:
    std::shared_ptr<latex::spelling::LatexSpell> spell_;
    input::TextDecorationCollection underlines_;
    Misspellings::Tell tell_;
};

/// Where the caret stands while nothing is selected.
std::optional<size_t> caret_of(const input::InputBaseState& editor) {
    if (!editor.selections().active().empty())
        return std::nullopt;
    return editor.marked_range() ? editor.marked_range()->end : editor.cursor();
}

/// Where a word is still being typed: the caret, while it stands where the last edit left it (`typed_to`).
std::optional<size_t> typing_at(const input::InputBaseState& editor, std::optional<size_t> typed_to) {
    const std::optional<size_t> caret = caret_of(editor);
    return caret == typed_to ? caret : std::nullopt;
}

/// Wavy lines under the `misspelled` parts of words, but for one that ends at `typing`.
std::vector<input::TextDecoration> underlines_for_words(std::optional<size_t> typing,
                                                        std::span<const Range> misspelled) {
    const HighlightStyle style = misspelling_style();
    std::vector<input::TextDecoration> underlines;
    underlines.reserve(misspelled.size());
    for (const Range word : misspelled) {
        if (word.end != typing)
            underlines.push_back({word, style});
    }
    return underlines;
}

/// The stretch of the parts of `checked`, in its text, whose underlines may differ from those that the editor
/// shows of `shown`, moved by the edits since (`edited`, in the text of `shown`): the parts that do not stand
/// where those edits moved a part of `shown` with the same words, apart from them, and those around the
/// caret then (`caret_then`, in the text of `shown`) and now, where a word was left out or is left out for
/// being typed. Empty when every part stands.
Range changed_parts(const CheckedWords& shown, const CheckedWords& checked, const input::EditShift& edited,
                    std::optional<size_t> caret_then, std::optional<size_t> caret_now) {
    const bool no_edit = edited.range.empty() && edited.new_length == 0;
    const size_t edit_start = edited.range.start;
    const size_t edit_end = edit_start + edited.new_length;
    const auto end_of = [](const CheckedWords& words, size_t index) {
        return index + 1 < words.parts.size() ? words.parts[index + 1].start : words.text.size();
    };
    // Where a place of the text of `shown` stands now.
    const auto moved = [&](size_t at) -> std::optional<size_t> {
        if (no_edit || at < edit_start)
            return at;
        if (at >= edited.range.end)
            return at + edit_end - edited.range.end;
        return std::nullopt;
    };
    std::optional<size_t> caret_moved = caret_then ? moved(*caret_then) : std::nullopt;
    if (caret_then && !caret_moved)
        caret_moved = edit_start;
    std::optional<Range> changed;
    for (size_t index = 0; index < checked.parts.size(); ++index) {
        const CheckedWords::Part& part = checked.parts[index];
        const Range range{part.start, end_of(checked, index)};
        const auto holds = [&](std::optional<size_t> at) {
            return at && range.start <= *at && *at <= range.end;
        };
        bool stands = !holds(caret_moved) && !holds(caret_now);
        if (stands) {
            // Where it stood, if the edits left it and the bytes on either side of it alone.
            std::optional<size_t> was;
            if (no_edit || range.end < edit_start)
                was = range.start;
            else if (range.start > edit_end)
                was = range.start + edited.range.end - edit_end;
            const auto before =
                was ? std::ranges::lower_bound(shown.parts, *was, {}, &CheckedWords::Part::start)
                    : shown.parts.end();
            stands = before != shown.parts.end() && before->start == *was && before->words == part.words &&
                     end_of(shown, size_t(before - shown.parts.begin())) - *was == range.size();
        }
        if (!stands)
            changed = changed ? changed->hull(range) : range;
    }
    return changed.value_or(Range{});
}

/// The misspelled parts of the words of `checked` that start within `stretch`, in its text and in order.
std::vector<Range> misspelled_within(const CheckedWords& checked, Range stretch) {
    std::vector<Range> misspelled;
    const auto first = std::ranges::upper_bound(checked.parts, stretch.start, {}, &CheckedWords::Part::start);
    for (auto part = first == checked.parts.begin() ? first : first - 1;
         part != checked.parts.end() && part->start < stretch.end; ++part) {
        for (const Range range : *part->misspelled) {
            const Range placed = range.shifted(ptrdiff_t(part->start));
            if (stretch.start <= placed.start && placed.start < stretch.end)
                misspelled.push_back(placed);
        }
    }
    return misspelled;
}

/// Where `stretch` of the text after `edited` stood before it: a place inside what the edit wrote stands
/// where the edit starts, or ends for the stretch's end.
Range stretch_before(Range stretch, const input::EditShift& edited) {
    const size_t written_end = edited.range.start + edited.new_length;
    const auto before = [&](size_t at, size_t inside) {
        if (at <= edited.range.start)
            return at;
        return at >= written_end ? at - written_end + edited.range.end : inside;
    };
    return {before(stretch.start, edited.range.start), before(stretch.end, edited.range.end)};
}

/// The stretch of `changed`, in the text now, in which the underlines that the editor shows differ from those
/// it is to show: the underlines shown are the misspelled parts `was`, in the text before `edited`, but for
/// the one ending at the caret then (`caret_then`), moved with the edit; those to show are the misspelled
/// parts `now` but for the one ending at `caret_now`. An underline that the edit reached into or touches
/// may have been cut or stretched by it, and counts as differing. Empty where they are all the same: most
/// keys in a long part, as a row of a long table, change none of its underlines but for the word being
/// typed, and the others are neither set nor compared again.
Range underlines_differ(std::span<const Range> was, std::optional<size_t> caret_then,
                        std::span<const Range> now, std::optional<size_t> caret_now,
                        const input::EditShift& edited, Range changed) {
    const bool no_edit = edited.range.empty() && edited.new_length == 0;
    const size_t edit_start = edited.range.start;
    const size_t written_end = edit_start + edited.new_length;
    std::optional<Range> differs;
    const auto add = [&](Range range) { differs = differs ? differs->hull(range) : range; };
    std::vector<Range> moved;
    moved.reserve(was.size());
    for (const Range range : was) {
        if (range.end == caret_then)
            continue;
        if (no_edit || range.end < edit_start)
            moved.push_back(range);
        else if (range.start > edited.range.end)
            moved.push_back(range.shifted(edited.delta()));
        else
            add({std::min(range.start, edit_start), written_end + 1});
    }
    auto shown = moved.begin();
    for (const Range range : now) {
        if (range.end == caret_now)
            continue;
        for (; shown != moved.end() && shown->start < range.start; ++shown)
            add(*shown);
        if (shown != moved.end() && *shown == range)
            ++shown;
        else
            add(range);
    }
    for (; shown != moved.end(); ++shown)
        add(*shown);
    return differs ? differs->clamped_to(changed) : Range{};
}

/// The places of each word of `text` at `ranges`, a list for each distinct word in the order of its first
/// use; empty if `stop` ends it.
std::vector<std::vector<Range>> vocabulary_of(std::string_view text, std::span<const Range> ranges,
                                              const std::stop_token& stop) {
    std::vector<std::vector<Range>> places;
    std::unordered_map<std::string_view, size_t> index;
    for (size_t at = 0; at < ranges.size(); ++at) {
        if (at % words_at_once == 0 && stop.stop_requested())
            return {};
        const Range range = ranges[at];
        const auto [found, added] = index.try_emplace(text.substr(range.start, range.size()), places.size());
        if (added)
            places.emplace_back();
        places[found->second].push_back(range);
    }
    return places;
}

/// How many bytes `a` and `b` share at their start and, past that, at their end, by comparing them.
std::pair<size_t, size_t> common_ends(const Rope& a, std::string_view b) {
    size_t prefix = 0;
    for (const std::string_view chunk : a.chunks(Range::sized(0, a.size()))) {
        const std::string_view other = b.substr(prefix, chunk.size());
        const size_t same = size_t(std::ranges::mismatch(chunk, other).in1 - chunk.begin());
        prefix += same;
        if (same < chunk.size())
            break;
    }
    const size_t most = std::min(a.size(), b.size()) - prefix;
    const std::vector<std::string_view> chunks = a.chunks(Range{a.size() - most, a.size()});
    size_t suffix = 0;
    for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk) {
        size_t same = 0;
        while (same < chunk->size() && (*chunk)[chunk->size() - 1 - same] == b[b.size() - 1 - suffix - same])
            ++same;
        suffix += same;
        if (same < chunk->size())
            break;
    }
    return {prefix, suffix};
}

/// Words of the last check's text, in order, with their misspelled parts.
struct WordsBefore {
    /// The size of that text.
    size_t size = 0;
    std::vector<Range> words;
    std::vector<Range> misspelled;
};

/// What a check of a new version takes over from the check before.
struct CarriedOver {
    /// The misspelled parts of the words that stand as they stood, where they stand now.
    std::vector<Range> misspelled;
    /// The words that the checker's answers must be recalled for.
    std::vector<Range> unmatched;
};

/// How many bytes the text of the last check and `text` share at their start and, past that, at their end.
/// `edited` is what the editor changed since the last check, in the last check's text: the text outside it
/// stands as it stood, which saves comparing a book byte for byte at each pause. Without it, when the
/// edits are too many for the editor to recall, or when it covers the whole text, the texts are compared.
std::pair<size_t, size_t> same_ends(const CheckedWords& last, std::string_view text,
                                    std::optional<input::EditShift> edited) {
    const size_t size = last.text.size();
    const bool fits = edited && edited->range.start <= edited->range.end && edited->range.end <= size &&
                      ptrdiff_t(size) + edited->delta() == ptrdiff_t(text.size());
    if (!fits || (edited->range.start == 0 && edited->range.end == size))
        return common_ends(last.text, text);
    return {edited->range.start, size - edited->range.end};
}

/// Takes over into `carried` the misspelled parts of the `words` that the last check saw as they are, each
/// `shift` bytes from where it stood; `before` holds the last check's words in the same stretch of text.
/// Where the stretch reads into the same words as it did, which is nearly always, its parts are taken over at
/// once.
void carry_stretch(std::span<const Range> last_misspelled, std::span<const Range> words,
                   std::span<const Range> before, ptrdiff_t shift, CarriedOver& carried) {
    const auto shifted = [&](Range word) { return word.shifted(-shift); };
    if (words.empty())
        return;
    if (std::ranges::equal(words, before, {}, shifted)) {
        const auto parts_from =
            std::ranges::lower_bound(last_misspelled, before.front().start, {}, &Range::start);
        const auto parts_to = std::ranges::upper_bound(last_misspelled, before.back().end, {}, &Range::end);
        for (auto part = parts_from; part < parts_to; ++part)
            carried.misspelled.push_back(part->shifted(shift));
        return;
    }
    auto old_word = before.begin();
    auto old_part = last_misspelled.begin();
    for (const Range word : words) {
        const Range was = shifted(word);
        while (old_word != before.end() && old_word->start < was.start)
            ++old_word;
        if (old_word == before.end() || *old_word != was) {
            carried.unmatched.push_back(word);
            continue;
        }
        while (old_part != last_misspelled.end() && old_part->start < was.start)
            ++old_part;
        for (auto part = old_part; part != last_misspelled.end() && part->end <= was.end; ++part)
            carried.misspelled.push_back(part->shifted(shift));
    }
}

/// Splits the words of `text` into those that the last check saw as they are, byte for byte at the same
/// distance from the start or the end of the text, whose misspelled parts it takes over, and the rest.
/// `same` is how many bytes the two texts share at their start and at their end. Both lists of words are in
/// order: the words before and after what changed are each compared with the last check's as a whole.
CarriedOver carry_over(const WordsBefore* last, std::string_view text, std::span<const Range> words,
                       std::pair<size_t, size_t> same) {
    CarriedOver carried;
    if (!last) {
        carried.unmatched.assign(words.begin(), words.end());
        return carried;
    }
    const auto [prefix, suffix] = same;
    const size_t last_size = last->size;
    const std::span<const Range> last_misspelled = last->misspelled;
    const std::span<const Range> old_words = last->words;
    const auto ends_by = [](std::span<const Range> list, size_t at) {
        return size_t(std::ranges::partition_point(list, [&](Range word) { return word.end <= at; }) -
                      list.begin());
    };
    const auto starts_from = [](std::span<const Range> list, size_t at) {
        return size_t(std::ranges::partition_point(list, [&](Range word) { return word.start < at; }) -
                      list.begin());
    };
    const size_t head = ends_by(words, prefix);
    const size_t tail = starts_from(words, text.size() - suffix);
    carry_stretch(last_misspelled, words.first(head), old_words.first(ends_by(old_words, prefix)), 0,
                  carried);
    carried.unmatched.insert(carried.unmatched.end(), words.begin() + ptrdiff_t(head),
                             words.begin() + ptrdiff_t(std::max(head, tail)));
    const size_t old_tail = starts_from(old_words, last_size - suffix);
    carry_stretch(last_misspelled, words.subspan(std::max(head, tail)), old_words.subspan(old_tail),
                  ptrdiff_t(text.size()) - ptrdiff_t(last_size), carried);
    return carried;
}

/// What a check of a text read in parts takes over from the check before, when that one read it in parts
/// too: the answers for each part that the reader gave again as it gave it then, wherever it stands now.
struct TakenOver {
    /// The misspelled parts of each part of the new reading, relative to its start, if they were taken over.
    std::vector<std::shared_ptr<const std::vector<Range>>> misspelled;
    /// The words of the other parts, in the text, whose answers must be recalled.
    std::vector<Range> unmatched;
    /// Those of the last check's parts that the new reading did not give again.
    WordsBefore left;
};

TakenOver take_over_parts(const CheckedWords& last, const latex::spelling::ProseParts& read) {
    std::unordered_map<const std::vector<Range>*, const CheckedWords::Part*> known;
    known.reserve(last.parts.size());
    for (const CheckedWords::Part& part : last.parts)
        known.emplace(part.words.get(), &part);
    TakenOver taken;
    taken.misspelled.resize(read.parts.size());
    std::unordered_set<const std::vector<Range>*> given;
    for (size_t index = 0; index < read.parts.size(); ++index) {
        const latex::spelling::ProseParts::Placed& part = read.parts[index];
        if (const auto found = known.find(part.words.get()); found != known.end()) {
            taken.misspelled[index] = found->second->misspelled;
            given.insert(part.words.get());
            continue;
        }
        for (const Range word : *part.words)
            taken.unmatched.push_back(word.shifted(ptrdiff_t(part.start)));
    }
    taken.left.size = last.text.size();
    for (const CheckedWords::Part& part : last.parts) {
        if (given.contains(part.words.get()))
            continue;
        for (const Range word : *part.words)
            taken.left.words.push_back(word.shifted(ptrdiff_t(part.start)));
        for (const Range misspelled : *part.misspelled)
            taken.left.misspelled.push_back(misspelled.shifted(ptrdiff_t(part.start)));
    }
    return taken;
}

/// The parts of a check: those of `taken` as they were, the others with their parts of `misspelled`, which
/// holds those of the words of the other parts, in the text and in order.
std::vector<CheckedWords::Part>
parts_checked(const latex::spelling::ProseParts& read,
              std::span<const std::shared_ptr<const std::vector<Range>>> taken,
              std::span<const Range> misspelled, size_t size) {
    std::vector<CheckedWords::Part> parts;
    parts.reserve(read.parts.size());
    auto next = misspelled.begin();
    for (size_t index = 0; index < read.parts.size(); ++index) {
        const latex::spelling::ProseParts::Placed& part = read.parts[index];
        if (taken[index]) {
            parts.push_back({part.start, part.words, taken[index]});
            continue;
        }
        const size_t end = index + 1 < read.parts.size() ? read.parts[index + 1].start : size;
        std::vector<Range> own;
        for (; next != misspelled.end() && next->start < end; ++next)
            own.push_back(next->shifted(-ptrdiff_t(part.start)));
        parts.push_back({part.start, part.words, std::make_shared<const std::vector<Range>>(std::move(own))});
    }
    return parts;
}

bool same_folder(const Path& a, const Path& b) {
    return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::shared_ptr<latex::spelling::LatexSpell> system_spelling() {
    const auto prefs = Prefs::path();
    return std::make_shared<latex::spelling::LatexSpell>(
        std::make_unique<latex::spelling::SystemChecker>(),
        prefs ? std::optional(latex::spelling::dictionary_beside(*prefs)) : std::nullopt);
}

Misspellings::Misspellings(const Entity<input::InputBaseState>& editor, Path root, Tell tell)
    : editor_(editor.weak()),
      root_(std::move(root)),
      tell_(std::move(tell)),
      spell_(system_spelling()),
      prose_(std::make_shared<latex::spelling::ProseReader>()) {
    editor.update(
        [&](input::InputBaseState& state) { underlines_ = input::create_decorations_collection(state, {}); });
    hook_ = std::make_shared<ProseHook>(spell_, underlines_, tell_);
    changes_ = observe_global<LastSpellingChange>([this] { follow(global<LastSpellingChange>()); });
    caret_moves_ = observe(editor, [this] { follow_caret(); });
}

Misspellings::~Misspellings() = default;

void Misspellings::configure(std::optional<std::string> path, bool switched_on) {
    if (path != path_)
        text_read();
    path_ = std::move(path);
    switched_on_ = switched_on;
    // The answers may have changed with the words learned or the language.
    checked_.reset();
    shown_.reset();
    checking_ = {};
    again_ = false;
    on_ = switched_on && path_ && core::files::is_tex(*path_);
    load_language();
    if (const auto editor = editor_.upgrade())
        editor.update(
            [&](input::InputBaseState& state) { input::set_spell_checker(state, on_ ? hook_ : nullptr); });
    if (on_) {
        schedule();
    } else {
        task_ = {};
        (void)underlines_.clear();
    }
}

void Misspellings::set_theorems(latex::projection::TheoremNames theorems) {
    if (theorems == theorems_)
        return;
    theorems_ = std::move(theorems);
    schedule();
}

void Misspellings::schedule() {
    if (!on_)
        return;
    const auto state = editor_.upgrade();
    const bool long_text = state && state->text().size() >= os::long_text;
    task_ = spawn([this, pause = long_text ? long_typing_pause : typing_pause]() -> Task<> {
        co_await sleep(pause);
        start_check();
    });
}

void Misspellings::text_read() {
    typed_to_.reset();
    if (const auto editor = editor_.upgrade())
        seen_generation_ = editor->text_generation();
}

void Misspellings::reloaded() {
    text_read();
    schedule();
}

void Misspellings::follow_caret() {
    const auto editor = editor_.upgrade();
    if (!editor)
        return;
    const std::optional<size_t> caret = caret_of(*editor);
    if (editor->text_generation() != seen_generation_) {
        seen_generation_ = editor->text_generation();
        typed_to_ = caret;
        return;
    }
    if (caret == typed_to_)
        return;
    typed_to_.reset();
    // The word left out as the one being typed is typed no longer: the check shown, when the text is still
    // its own, underlines it now. After an edit the check that it asked for does.
    if (on_ && shown_ && shown_caret_ && shown_->generation == editor->text_generation())
        show(*editor, shown_);
}

void Misspellings::start_check() {
    if (checking_.is_pending()) {
        again_ = true;
        return;
    }
    checking_ = spawn([this]() -> Task<> {
        do {
            again_ = false;
            const auto editor = editor_.upgrade();
            if (!editor || !on_)
                co_return;
            co_await check(editor->text_generation(), *path_, editor->text());
        } while (again_);
    });
}

Task<> Misspellings::check(uint64_t generation, std::string path, Rope text) {
    struct Read {
        std::shared_ptr<const std::string> whole;
        latex::spelling::ProseParts prose;
        /// The misspelled parts of each part that were taken over whole, relative to its start.
        std::vector<std::shared_ptr<const std::vector<Range>>> taken;
        /// Those of the other parts' words, in the text.
        std::vector<Range> misspelled;
        std::vector<std::vector<Range>> vocabulary;
    };
    // What the edits since the last check changed, which the editor keeps track of.
    std::optional<input::EditShift> edited;
    if (const auto editor = editor_.upgrade(); editor && checked_ && editor->text_generation() == generation)
        edited = editor->buffer().changed_since(checked_->generation);
    auto reading = [text, edited, prose = prose_, theorems = theorems_,
                    last = checked_](std::stop_token stop) {
        // Shared with the other readings of this version of the text that want it in one piece.
        Read read{.whole = flat_text(text)};
        read.prose = prose->parts(read.whole, stop, theorems);
        // Reading a book whole leaves a hundred megabytes of its tree behind.
        if (prose->last_read() >= os::long_text)
            os::return_free_memory();
        // Only the words that the last check did not see as they stand now are looked up again: a key
        // in a book asks about a few words, not about the hundreds of thousands that it holds. Read in
        // parts, the text keeps the answers of each part that the reader found as it was, and a pause
        // goes through the words of the parts that an edit touched only.
        // Of the words of the other parts, those that stand byte for byte where they stood, before and
        // after what the edits changed, keep their answers too.
        const std::pair<size_t, size_t> same =
            last ? same_ends(*last, *read.whole, edited) : std::pair<size_t, size_t>{};
        CarriedOver carried;
        if (last && last->cut && read.prose.cut) {
            TakenOver over = take_over_parts(*last, read.prose);
            read.taken = std::move(over.misspelled);
            carried = carry_over(&over.left, *read.whole, over.unmatched, same);
        } else {
            const WordsBefore before =
                last ? WordsBefore{last->text.size(), last->in_text(&CheckedWords::Part::words),
                                   last->in_text(&CheckedWords::Part::misspelled)}
                     : WordsBefore{};
            carried = carry_over(last ? &before : nullptr, *read.whole, read.prose.words(), same);
            read.taken.resize(read.prose.parts.size());
        }
        read.misspelled = std::move(carried.misspelled);
        read.vocabulary = vocabulary_of(*read.whole, carried.unmatched, stop);
        return read;
    };
    // A book read whole waits for its turn at a whole tree, for as long as another reading holds one: a wait
    // that must not hold a thread of the short jobs.
    const bool long_text = text.size() >= os::long_text;
    auto [whole, prose, taken, misspelled, vocabulary] =
        co_await (long_text ? in_blocking_pool(std::move(reading)) : in_background(std::move(reading)));
    // Each step first lists the words the checker was never asked about, then asks about them, then gathers
    // the answers, for as long as its budget lasts. A book uses its words thousands of times over: each is
    // looked at once.
    const std::span<const std::vector<Range>> unmatched(vocabulary);
    const auto word_at = [&](const std::vector<Range>& places) {
        return std::string_view(*whole).substr(places.front().start, places.front().size());
    };
    size_t listed = 0;
    std::vector<std::string> unseen;
    size_t asked = 0;
    size_t gathered = 0;
    std::vector<Range> parts;
    // What this check found misspelled, apart from the misspellings carried over: a book's carried list is
    // thousands long, and grown or sorted here it would be copied and sorted between two keys.
    std::vector<Range> found;
    // A book's words are a hundred thousand blocks and more: a check that ends or is cancelled lets go of
    // them on the drop thread, not between two keys.
    const ScopeExit drop([&] {
        os::drop_in_background(std::move(whole), std::move(vocabulary), std::move(unseen), std::move(prose),
                               std::move(taken), std::move(misspelled), std::move(found));
    });
    spell_->bound();
    while (true) {
        const auto editor = editor_.upgrade();
        if (!editor || !on_ || path_ != path)
            co_return;
        if (!spell_->is_ready()) {
            // The dictionary is read on a worker: the check goes on when it is, not at a later look.
            co_await in_blocking_pool([ready = spell_->readiness()] { ready.wait(); });
            continue;
        }
        // The budget is the main thread's own time, which a test's clock does not show.
        const auto step_start = std::chrono::steady_clock::now();
        bool worked = false;
        do {
            if (listed < unmatched.size()) {
                const auto chunk =
                    unmatched.subspan(listed, std::min(words_at_once, unmatched.size() - listed));
                for (const std::vector<Range>& places : chunk) {
                    if (!spell_->knows(word_at(places)))
                        unseen.emplace_back(word_at(places));
                }
                listed += chunk.size();
            } else if (asked < unseen.size()) {
                const size_t count = std::min(batch_size, unseen.size() - asked);
                spell_->remember(std::span(unseen).subspan(asked, count));
                asked += count;
            } else if (gathered < unmatched.size()) {
                // Counted by places, since a word is gathered at all of its places at once, and a book uses
                // some words thousands of times.
                for (size_t places_read = 0; gathered < unmatched.size() && places_read < words_at_once;
                     ++gathered) {
                    const std::vector<Range>& places = unmatched[gathered];
                    places_read += places.size();
                    parts.clear();
                    spell_->recall(*whole, std::span(places).first(1), parts);
                    for (const Range place : places) {
                        for (const Range part : parts)
                            found.push_back(
                                part.shifted(ptrdiff_t(place.start) - ptrdiff_t(places.front().start)));
                    }
                }
            } else if (worked && misspelled.size() + found.size() > underlines_at_once) {
                // Setting a book's underlines takes a few milliseconds: they wait for a step of their own
                // rather than lengthen this one past its budget. A few are set in the step that found them,
                // so that a check after a key takes the main thread once, not once more as the next key
                // comes.
                break;
            } else {
                // Most keys change no underline but for the word being typed, which is left out: the
                // collection replaces only the underlines that differ, and none when none do. Those of
                // a version since edited would stand in the wrong places.
                auto checked =
                    std::make_shared<CheckedWords>(CheckedWords{std::move(text), generation, {}, prose.cut});
                // A book's parts are tens of thousands, and so are the allocations that put them together and
                // let go of the check they replace: a worker makes them, with the misspellings found put in
                // order among those carried over, and the drop thread frees them.
                checked->parts = co_await in_background(
                    [prose = std::move(prose), taken = std::move(taken), misspelled = std::move(misspelled),
                     found = std::move(found), size = whole->size()] mutable {
                        misspelled.insert(misspelled.end(), found.begin(), found.end());
                        std::ranges::sort(misspelled, {}, &Range::start);
                        return parts_checked(prose, taken, misspelled, size);
                    });
                if (!on_ || path_ != path)
                    co_return;
                std::shared_ptr<const CheckedWords> was_shown = shown_;
                if (editor->text_generation() == generation)
                    show(*editor, checked);
                os::drop_in_background(std::move(was_shown), std::exchange(checked_, std::move(checked)));
                co_return;
            }
            worked = true;
        } while (std::chrono::steady_clock::now() - step_start < step_time);
        // Only a turn of the loop, not a pause: how many goes a check takes depends on the machine, and a
        // pause on the clock would hold the rest back until it moves.
        co_await sleep(Duration::zero());
    }
}

void Misspellings::show(const input::InputBaseState& editor, std::shared_ptr<const CheckedWords> checked) {
    const std::optional<size_t> caret = typing_at(editor, typed_to_);
    const std::optional<input::EditShift> edited =
        shown_ ? editor.buffer().changed_since(shown_->generation) : std::nullopt;
    if (!edited) {
        (void)underlines_.set(underlines_for_words(caret, checked->in_text(&CheckedWords::Part::misspelled)));
    } else if (const Range changed = changed_parts(*shown_, *checked, *edited, shown_caret_, caret);
               !changed.empty()) {
        const std::vector<Range> misspelled = misspelled_within(*checked, changed);
        const Range was = stretch_before(changed, *edited);
        const Range region = underlines_differ(misspelled_within(*shown_, was), shown_caret_, misspelled,
                                               caret, *edited, changed);
        if (!region.empty()) {
            const auto from = std::ranges::lower_bound(misspelled, region.start, {}, &Range::start);
            const auto to = std::ranges::lower_bound(from, misspelled.end(), region.end, {}, &Range::start);
            (void)underlines_.set_within(region, underlines_for_words(caret, std::span(from, to)));
        }
    }
    shown_ = std::move(checked);
    shown_caret_ = caret;
}

void Misspellings::load_language() {
    if (spell_->language_loaded)
        return;
    spell_->language_loaded = true;
    spell_->set_language(latex::spelling::project_language(root_));
}

std::optional<std::string> Misspellings::language() {
    load_language();
    return spell_->language();
}

void Misspellings::set_language(std::optional<std::string> language) {
    if (language && !latex::spelling::is_installed(*language))
        return;
    if (auto saved = latex::spelling::save_project_language(root_, language); !saved)
        tell_(fmt::format("Couldn't save the setting: {}", saved.error().chain()));
    set_global(LastSpellingChange{LastSpellingChange::Language{root_, std::move(language)}});
}

std::vector<std::string> Misspellings::learned_words() {
    return spell_->learned_words();
}

void Misspellings::unlearn(const std::string& word) {
    if (auto saved = spell_->unlearn(word); !saved)
        tell_(learned_words_unsaved(saved.error()));
    set_global(LastSpellingChange{LastSpellingChange::Word{word}});
}

void Misspellings::follow(const LastSpellingChange& change) {
    if (const auto* word = std::get_if<LastSpellingChange::Word>(&change.change)) {
        spell_->forget(word->word);
    } else if (const auto* language = std::get_if<LastSpellingChange::Language>(&change.change)) {
        if (!same_folder(language->root, root_))
            return;
        spell_->set_language(language->language);
    } else {
        return;
    }
    configure(path_, switched_on_);
}

}  // namespace quorbin::application::language
