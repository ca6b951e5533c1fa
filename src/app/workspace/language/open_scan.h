#pragma once

#include "latex/scanner/token.h"
#include "support/rope.h"

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex {
struct Index;
class Overlay;
}  // namespace quorbin::latex

namespace quorbin::application::language {

/// A version of the open text, whole, with its tokens.
struct ScannedText {
    std::string path;
    std::string text;
    std::vector<latex::Token> tokens;

    /// `index` with this text as its file's: the outline's and the code checks' readings of one version
    /// need the same one, which in a book goes through every token twice. Made once for each index, and
    /// kept for the last; it borrows this scan. Any thread.
    std::shared_ptr<const latex::Overlay> overlay(std::shared_ptr<const latex::Index> index) const;

private:
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const latex::Overlay> overlay_;
    mutable std::shared_ptr<const latex::Index> overlay_index_;
};

/// The scan of the open text that the readings after a pause in typing share: the outline's, the code
/// checks' and the index's once the autosave has written that text read the same version, and each of a
/// book's scans takes tens of milliseconds. It keeps one version, until it is dropped or another is asked
/// for. Any thread.
class OpenScan {
public:
    /// The scan of `text`, version `generation` of the file at `path`: the one kept, or one made now. A
    /// reader that asks while another scans the same version waits for that scan.
    std::shared_ptr<const ScannedText> of(std::string_view path, std::uint64_t generation, const Rope& text);

    /// The scan kept of the file at `path`, if its text is `text`, which it then no longer keeps; or none.
    std::shared_ptr<const ScannedText> take(std::string_view path, std::string_view text);

    /// Frees the scan kept, if it is of that version.
    void drop(std::string_view path, std::uint64_t generation);
    /// Frees the scan kept of the file at `path`, which a write of it did not take.
    void drop(std::string_view path);
    /// Frees the scan kept, as an edit outdates it.
    void drop();

private:
    std::mutex mutex_;
    std::string path_;
    std::uint64_t generation_ = 0;
    std::shared_future<std::shared_ptr<const ScannedText>> scan_;
};

}  // namespace quorbin::application::language
