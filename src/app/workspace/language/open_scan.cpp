/*
 * Scans versions of the open text so that concurrent readers share one scan, and derives headings,
 * labels, names and the index overlay from it on demand. OpenScan::of publishes a future under its
 * mutex and scans outside it, so a second reader of that version waits instead of scanning too. In
 * ScannedText the readings build on each other, from outline to sites to names to overlay; the
 * mutex is not recursive, so each calls the one before it without holding the lock. A scan made
 * from an earlier one also starts from the readings that one had finished.
 */
#include "app/workspace/language/open_scan.h"

#include "latex/index/index.h"
#include "latex/scanner/scanner.h"
#include "tamsi/base/input/buffer/input_buffer.h"

#include <exception>
#include <utility>

namespace quorbin::application::language {

std::shared_ptr<const latex::TextNames> ScannedText::names() const {
    std::shared_ptr<const latex::TextNames> earlier;
    {
        std::scoped_lock lock(mutex_);
        if (names_)
            return names_;
        // The local copy keeps the earlier names alive while they are read below, since another
        // thread that finishes first resets the member.
        earlier = earlier_names;
    }
    // The reading of the sites finds the same names: one walk serves the overlay and the autosave alike.
    // Where they are the earlier version's, the code checks need not judge the references again.
    auto made = std::make_shared<const latex::TextNames>(latex::TextNames::of(sites(), earlier.get()));
    std::scoped_lock lock(mutex_);
    // Two threads may both get here with names of their own: the first to store wins and the other
    // returns the stored ones, so callers share one object.
    if (!names_)
        names_ = std::move(made);
    earlier_names.reset();
    return names_;
}

std::shared_ptr<const latex::TextNames> ScannedText::known_names() const {
    std::scoped_lock lock(mutex_);
    return names_;
}

std::shared_ptr<const latex::Overlay> ScannedText::overlay(std::shared_ptr<const latex::Index> index) const {
    auto found = names();
    std::scoped_lock lock(mutex_);
    // Indexes are compared by pointer, so another index object means a new overlay even if its
    // contents are equal. The overlay is built under the lock, which keeps two callers from
    // building it twice.
    if (!overlay_ || overlay_index_ != index) {
        // The overlay borrows the index, which it keeps alive.
        struct Overlaid {
            // Declared first, so that it is destroyed after the overlay that refers to it.
            std::shared_ptr<const latex::Index> index;
            latex::Overlay overlay;
        };
        auto made = std::make_shared<const Overlaid>(index, index->overlay_names(path, std::move(found)));
        // The aliasing constructor points at the overlay but shares ownership of the whole
        // Overlaid, so a caller's pointer still holds the index after overlay_ is replaced.
        overlay_ = std::shared_ptr<const latex::Overlay>(made, &made->overlay);
        overlay_index_ = std::move(index);
    }
    return overlay_;
}

std::shared_ptr<const latex::codecheck::Kept> ScannedText::unknowns() const {
    std::scoped_lock lock(mutex_);
    return unknowns_;
}

std::shared_ptr<const latex::Outline> ScannedText::known_outline() const {
    std::scoped_lock lock(mutex_);
    return outline_;
}

void ScannedText::keep(std::shared_ptr<const latex::codecheck::Kept> unknowns) const {
    std::scoped_lock lock(mutex_);
    unknowns_ = std::move(unknowns);
}

std::shared_ptr<const latex::Outline> ScannedText::outline() const {
    {
        std::scoped_lock lock(mutex_);
        if (outline_)
            return outline_;
    }
    // Updating the earlier headings takes both them and the splice; lacking either, the outline is
    // made from the tokens alone. earlier_outline needs no lock, as it is set before the scan is
    // shared as const.
    auto made = std::make_shared<const latex::Outline>(
        earlier_outline && scan.splice ? latex::outline_of(text, scan.tokens, *earlier_outline, *scan.splice)
                                       : latex::outline_of(text, scan.tokens));
    std::scoped_lock lock(mutex_);
    if (!outline_)
        outline_ = std::move(made);
    return outline_;
}

std::shared_ptr<const latex::SitesKept> ScannedText::sites() const {
    std::shared_ptr<const latex::SitesKept> earlier;
    {
        std::scoped_lock lock(mutex_);
        if (sites_)
            return sites_;
        earlier = earlier_sites;
    }
    auto kept = std::make_shared<latex::SitesKept>();
    (void)latex::extract_sites(text, scan.tokens, path, outline()->headings, earlier.get(), scan.splice,
                               *kept);
    std::scoped_lock lock(mutex_);
    if (!sites_)
        sites_ = std::move(kept);
    // The earlier version's labels would stay beside these for as long as this is the last scan made.
    earlier_sites.reset();
    return sites_;
}

std::shared_ptr<const latex::SitesKept> ScannedText::known_sites() const {
    std::scoped_lock lock(mutex_);
    return sites_;
}

std::shared_ptr<const ScannedText> OpenScan::of(std::string_view path, std::uint64_t generation,
                                                const Rope& text, const ScanBase& base) {
    std::promise<std::shared_ptr<const ScannedText>> made;
    std::shared_future<std::shared_ptr<const ScannedText>> kept;
    {
        std::scoped_lock lock(mutex_);
        if (scan_.valid() && generation_ == generation && path_ == path) {
            kept = scan_;
        } else {
            path_ = path;
            generation_ = generation;
            // Replacing the future of another version does not disturb its waiters, who hold
            // copies of their own.
            scan_ = made.get_future().share();
        }
    }
    // Waits outside the lock, and rethrows here what the scanning thread caught.
    if (kept.valid())
        return kept.get();
    try {
        auto scanned = std::make_shared<ScannedText>();
        scanned->path = path;
        scanned->generation = generation;
        // The spelling's and the formula finder's readings of a version keep its text once they have read it;
        // the scan, kept as the base of the next one, holds the same copy.
        scanned->whole = flat_text(text);
        // A view into the string that `whole` owns, so it stays valid as long as this object does.
        scanned->text = *scanned->whole;
        if (base.scanned && base.edited && base.scanned->path == path) {
            scanned->scan =
                latex::rescan(base.scanned->scan, scanned->text, base.edited->range, base.edited->new_length);
            // The known_ getters only hand over what is already there; a reading not yet made
            // stays null, and its successor starts afresh.
            scanned->earlier_unknowns = base.scanned->unknowns();
            scanned->earlier_outline = base.scanned->known_outline();
            scanned->earlier_sites = base.scanned->known_sites();
            scanned->earlier_names = base.scanned->known_names();
        } else {
            scanned->scan = latex::scan_whole(scanned->text);
        }
        std::shared_ptr<const ScannedText> result = std::move(scanned);
        made.set_value(result);
        std::scoped_lock lock(mutex_);
        // Scans may finish out of order: if generation 7 ends after 8 of the same file, last_
        // stays at 8.
        if (!last_ || last_->path != path || last_->generation < generation)
            last_ = result;
        return result;
    } catch (...) {
        made.set_exception(std::current_exception());
        throw;
    }
}

ScanBase OpenScan::base(std::string_view path, const tamsi::base::input::InputBuffer& editor) const {
    ScanBase base;
    {
        std::scoped_lock lock(mutex_);
        if (!last_ || last_->path != path)
            return base;
        base.scanned = last_;
    }
    // Counted from the generation of the scan copied above, so the two match even if last_ has
    // moved on since.
    base.edited = editor.changed_since(base.scanned->generation);
    return base;
}

std::shared_ptr<const ScannedText> OpenScan::take(std::string_view path, std::string_view text) {
    std::shared_future<std::shared_ptr<const ScannedText>> kept;
    std::uint64_t generation = 0;
    {
        std::scoped_lock lock(mutex_);
        if (!scan_.valid() || path_ != path)
            return nullptr;
        kept = scan_;
        generation = generation_;
    }
    // A scan under way is of the version being read after the pause, most likely the one written.
    std::shared_ptr<const ScannedText> scanned;
    try {
        scanned = kept.get();
    } catch (...) {
        return nullptr;
    }
    if (scanned->text != text)
        return nullptr;
    // Naming the generation spares a newer version's scan that was asked for during the wait.
    drop(path, generation);
    return scanned;
}

void OpenScan::drop(std::string_view path, std::uint64_t generation) {
    std::scoped_lock lock(mutex_);
    // path_ and generation_ stay as they are; an invalid scan_ is what tells of() and take() that
    // nothing is kept.
    if (generation_ == generation && path_ == path)
        scan_ = {};
}

void OpenScan::drop(std::string_view path) {
    std::scoped_lock lock(mutex_);
    if (path_ == path)
        scan_ = {};
}

void OpenScan::drop() {
    std::scoped_lock lock(mutex_);
    scan_ = {};
}

}  // namespace quorbin::application::language
