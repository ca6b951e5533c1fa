#pragma once

#include "core/review/anchor.h"
#include "core/review/store.h"
#include "core/review/thread.h"
#include "support/function_ref.h"
#include "support/rope.h"
#include "tamsi/base/input/buffer/text_change.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quorbin::application::review {

using core::review::Anchor;
using core::review::BaseText;
using core::review::ThreadId;
using tamsi::base::input::EditRecord;

/// The text that a whole-text replacement took away, with where the thread stood in it.
struct LostWhole {
    Rope text;
    Range range;
};

/// The text that an ordinary edit removed, with where the thread's text stood inside it.
struct LostRemoved {
    std::string text;
    Range inside;
};

using Lost = std::variant<LostWhole, LostRemoved>;

/// A thread of the open file with a place that follows every edit. What every edit reads comes first, so
/// that following one touches a single cache line of each thread.
struct Tracked {
    /// Empty when its text is gone.
    Range range;
    /// Also takes in text typed at the edges while that stays within `text`, to give a lost range back.
    Range grown;
    /// It had a place before a reload from disk and has none after it.
    bool detached = false;
    /// A guess of the fuzzy search that nobody confirmed yet.
    bool fuzzy = false;
    ThreadId id;
    /// The thread's words as last seen at its place.
    std::string text;
    /// A suggestion of this thread that is replacing its old text by its new one.
    std::optional<std::pair<std::string, std::string>> applying;
    std::optional<Lost> lost;
};

/// How a change is followed. Only typing confirms a guessed place.
enum class FollowMode : std::uint8_t { Typing, Swap, Replay };

/// One thread to place: its anchor and, when the anchor's base text is at hand, that text.
struct Candidate {
    ThreadId id;
    Anchor anchor;
    BaseText base;
};

/// What a placement job was asked, in order; a request with the same key merges with a running job.
struct PlaceKey {
    ThreadId id;
    Anchor anchor;
    bool has_base = false;

    bool operator==(const PlaceKey&) const = default;
};

struct Placement {
    struct Found {
        PlaceKey key;
        std::optional<core::review::Placed> place;
    };

    std::vector<Found> found;
    std::uint64_t generation = 0;
};

/// The work of placing threads that are not tracked yet, done away from the main thread.
struct Place {
    Rope text;
    std::vector<Candidate> wanted;
    std::uint64_t generation = 0;

    Placement run() const;
};

struct ReloadResult {
    std::uint64_t generation = 0;
    std::vector<Tracked> threads;
};

/// The work of carrying the tracked threads over into a text that came from disk.
struct Reload {
    struct Batch {
        Rope old_text;
        std::vector<std::pair<Tracked, std::optional<Anchor>>> threads;
    };

    Rope text;
    std::vector<Batch> batches;
    std::uint64_t generation = 0;

    ReloadResult run() const;
};

/// The places of the open file's threads, carried through every edit by interval arithmetic. Finding a place
/// anew, which is costly, is done once per thread by a background job; edits that arrive meanwhile are
/// queued and replayed over its result.
class Live {
public:
    struct Pending {
        Rope text;
        struct Batch {
            Rope old_text;
            std::vector<Tracked> threads;
        };
        std::vector<Batch> batches;
        std::vector<EditRecord> edits;
    };

    struct Placing {
        Rope text;
        std::vector<ThreadId> ids;
        std::vector<PlaceKey> key;
        std::vector<EditRecord> edits;
        std::uint64_t place_generation = 0;
        std::uint64_t edit_generation = 0;
    };

    struct Unplaced {
        std::uint64_t edit_generation = 0;
        Anchor anchor;
        bool has_base = false;
    };

    static constexpr size_t most_recent_swaps = 8;

    Live() = default;
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;

    /// Starts over on `text`; nothing is tracked or running.
    void reset(Rope text);
    /// Tracks `id` anew at `range` of the current text.
    void insert(const ThreadId& id, Range range);
    void forget(const ThreadId& id);
    /// Tells that the next edit replaces the thread's `old_text` by `new_text`, so the range covers it.
    void applying(const ThreadId& id, std::string old_text, std::string new_text);
    /// Announces the text that the next change of the editor will produce as a whole-text swap.
    void expect(std::string text) { expected_ = std::move(text); }

    /// Follows one change of the editor. Returns the threads whose guessed place it confirmed.
    std::vector<ThreadId> apply(std::span<const EditRecord> edits);
    /// Whether the last change only moved every place and the draft along, reaching none of them, as the
    /// editor moves its own marks: then the marks need not be made again.
    bool only_moved() const { return only_moved_; }

    /// The job that places the candidates not tracked yet, unless none is needed or the same one runs.
    std::optional<Place> begin_place(std::span<const Candidate> candidates);
    /// Whether the result was still current and was installed.
    bool finish_place(Placement result);
    /// Takes every tracked thread off to be carried into `text`, which replaced the editor's text.
    Reload begin_reload(Rope text, FunctionRef<std::optional<Anchor>(const ThreadId&)> anchor_of);
    bool finish_reload(ReloadResult result);

    /// The tracked threads with text, in the order they were added.
    std::vector<std::pair<ThreadId, Range>> shown() const;
    /// What a save writes: every confirmed place, unless a reload from disk lost it.
    std::vector<core::review::TrackedRange> to_save() const;

    const Tracked* find(const ThreadId& id) const;
    /// The thread's first place with text.
    const Tracked* placed(const ThreadId& id) const;
    Tracked* placed(const ThreadId& id);
    /// Whether a re-placement after a reload holds the thread.
    bool is_updating(const ThreadId& id) const;
    /// Nothing tracked, pending, placed or drafted: edits need no work.
    bool is_idle() const;

    const Rope& current() const { return current_; }
    /// Whether the places are those of `text`. An editor tells those who watch it of a change before the
    /// change reaches `apply`, and they must not read the places of the text before it meanwhile.
    bool follows(const Rope& text) const { return current_.is_same(text); }
    const std::vector<Tracked>& tracked() const { return *tracked_; }
    /// The tracked threads, for readers that outlive no update but must see each edit without being told.
    std::weak_ptr<const std::vector<Tracked>> shared_tracked() const { return tracked_; }
    const std::optional<Pending>& pending() const { return pending_; }
    const std::optional<Placing>& placing() const { return placing_; }
    std::uint64_t edit_generation() const { return edit_generation_; }

    /// The range of the comment being written.
    std::optional<Range> draft;
    /// A save came while a reload was being followed; the places are saved when it ends.
    bool save_deferred = false;

private:
    FollowMode mode_of(std::span<const EditRecord> edits);

    Rope current_;
    std::optional<Pending> pending_;
    std::optional<Placing> placing_;
    std::vector<Tracked>& places() { return *tracked_; }
    const std::vector<Tracked>& places() const { return *tracked_; }

    std::shared_ptr<std::vector<Tracked>> tracked_ = std::make_shared<std::vector<Tracked>>();
    std::deque<std::pair<Rope, Rope>> recent_;
    std::optional<std::string> expected_;
    std::map<ThreadId, Unplaced> unplaced_;
    std::uint64_t place_generation_ = 0;
    std::uint64_t reload_generation_ = 0;
    std::uint64_t edit_generation_ = 0;
    bool only_moved_ = false;
};

/// Carries `threads`, and `draft` when given, through `edits`, which start from `text`; `text` ends as the
/// text after the last one. Returns whether the edits reached a thread or the draft, or replaced the text.
/// `confirmed`, when given, gets the threads whose guessed place the edits confirmed.
bool follow(std::vector<Tracked>& threads, std::optional<Range>* draft, Rope& text,
            std::span<const EditRecord> edits, FollowMode mode, std::vector<ThreadId>* confirmed = nullptr);

}  // namespace quorbin::application::review
