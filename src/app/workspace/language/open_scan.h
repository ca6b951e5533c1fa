#pragma once

#include "latex/checks/code_checks.h"
#include "latex/index/sites.h"
#include "latex/outline.h"
#include "latex/scanner/scanner.h"
#include "support/rope.h"
#include "tamsi/base/input/buffer/edit_shift.h"

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {
struct Index;
class Overlay;
class TextNames;
}  // namespace quorbin::latex

namespace quorbin::tamsi::base::input {
class InputBuffer;
}  // namespace quorbin::tamsi::base::input

namespace quorbin::application::language {

/// A version of the open text, whole, with its tokens.
struct ScannedText {
    std::string path;
    /// The editor's generation of `text`.
    std::uint64_t generation = 0;
    /// The text of that version in one piece, which the other readings of the same version share.
    std::shared_ptr<const std::string> whole;
    /// All of `whole`.
    std::string_view text;
    latex::Scan scan;

    /// What the earlier scan that this one was made from, if any, had found of undefined names and headings
    /// when this one was made.
    std::shared_ptr<const latex::codecheck::Kept> earlier_unknowns;
    std::shared_ptr<const latex::Outline> earlier_outline;
    /// What it had found of the labels, and their names, until those of this one are read.
    mutable std::shared_ptr<const latex::SitesKept> earlier_sites;
    mutable std::shared_ptr<const latex::TextNames> earlier_names;

    /// The headings of this version, found once, from those of the earlier scan where it has them. Any
    /// thread.
    std::shared_ptr<const latex::Outline> outline() const;
    /// The headings, if they have been found.
    std::shared_ptr<const latex::Outline> known_outline() const;

    /// What the code checks of this version found of undefined names, for those of a later one. Any thread.
    std::shared_ptr<const latex::codecheck::Kept> unknowns() const;
    void keep(std::shared_ptr<const latex::codecheck::Kept> unknowns) const;

    /// The file's labels and bibliography items in this version, with what a later version's reading takes
    /// over: found once, from what was found of the earlier scan's where that is known. Any thread.
    std::shared_ptr<const latex::SitesKept> sites() const;
    /// What the reading of the sites left, if they have been read.
    std::shared_ptr<const latex::SitesKept> known_sites() const;
    /// The labels and `\bibitem`s of this version, as `sites()` found them. Any thread.
    std::shared_ptr<const latex::TextNames> names() const;
    /// The names, if they have been found.
    std::shared_ptr<const latex::TextNames> known_names() const;

    /// `index` with this text as its file's: the outline's and the code checks' readings of one version
    /// need the same one. Made once for each index, and kept for the last; it borrows this scan. Any thread.
    std::shared_ptr<const latex::Overlay> overlay(std::shared_ptr<const latex::Index> index) const;

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const latex::Overlay> overlay_;
    mutable std::shared_ptr<const latex::Index> overlay_index_;
    mutable std::shared_ptr<const latex::codecheck::Kept> unknowns_;
    mutable std::shared_ptr<const latex::Outline> outline_;
    mutable std::shared_ptr<const latex::SitesKept> sites_;
    mutable std::shared_ptr<const latex::TextNames> names_;
};

/// An earlier scan of the open file, and what the editor changed since in its text: a later version's scan
/// reads again only around that.
struct ScanBase {
    std::shared_ptr<const ScannedText> scanned;
    /// None when the editor no longer recalls the edits.
    std::optional<tamsi::base::input::EditShift> edited;
};

/// The scan of the open text that the readings after a pause in typing share: the outline's, the code
/// checks' and the index's once the autosave has written that text read the same version, and each of a
/// book's scans takes tens of milliseconds. It keeps one version, until it is dropped or another is asked
/// for, and the tokens of the last one made, from which the next is made. Any thread.
class OpenScan {
public:
    /// The scan of `text`, version `generation` of the file at `path`: the one kept, or one made now, from
    /// `base` where that is an earlier scan of the same file. A reader that asks while another scans the
    /// same version waits for that scan.
    std::shared_ptr<const ScannedText> of(std::string_view path, std::uint64_t generation, const Rope& text,
                                          const ScanBase& base = {});

    /// The last scan made of the file at `path`, and what `editor`, which holds that file, has changed since.
    /// To be taken with the text that the next scan reads.
    ScanBase base(std::string_view path, const tamsi::base::input::InputBuffer& editor) const;

    /// The scan kept of the file at `path`, if its text is `text`, which it then no longer keeps; or none.
    std::shared_ptr<const ScannedText> take(std::string_view path, std::string_view text);

    /// Frees the scan kept, if it is of that version.
    void drop(std::string_view path, std::uint64_t generation);
    /// Frees the scan kept of the file at `path`, which a write of it did not take.
    void drop(std::string_view path);
    /// Frees the scan kept, as an edit outdates it.
    void drop();

private:
    mutable std::mutex mutex_;
    std::string path_;
    std::uint64_t generation_ = 0;
    std::shared_future<std::shared_ptr<const ScannedText>> scan_;
    /// Stays through edits and drops.
    std::shared_ptr<const ScannedText> last_;
};

}  // namespace quorbin::application::language
