#pragma once

#include "book_shape.h"
#include "latex/scanner/scanner.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace quorbin::latex::testing {

/// One edit of a chain of random ones, as its check sees it.
struct ChainedEdit {
    int number = 0;
    RandomEdit edit;
    /// The text after it, and its scans before and after it.
    std::string_view text;
    const Scan& before;
    const Scan& after;

    std::string told() const {
        return fmt::format("edit {}: {} bytes at {} gave way to {}", number, edit.removed, edit.at,
                           edit.inserted);
    }
};

/// Makes `count` random edits of `text`, scanned into `scanned`, one after the other, drawn by `random_edit`
/// with `pieces` and `removed_below`, and rescans each from the scan before it for `check`; `text` and
/// `scanned` are left those of the last. Each edited text is a copy, and the text before it is freed once it
/// is checked, so that a reading that kept views into it reads what is gone. Stops at the first fatal
/// failure.
template <class Check>
void chain_random_edits(std::string& text, Scan& scanned, unsigned seed,
                        std::span<const std::string_view> pieces, std::size_t removed_below, int count,
                        Check check) {
    std::mt19937 random(seed);
    for (int n = 0; n < count; ++n) {
        const RandomEdit edit = random_edit(random, text, pieces, removed_below);
        std::string edited = text;
        edited.replace(edit.at, edit.removed, edit.inserted);
        Scan after = rescan(scanned, edited, Range::sized(edit.at, edit.removed), edit.inserted.size());
        check(ChainedEdit{.number = n, .edit = edit, .text = edited, .before = scanned, .after = after});
        text = std::move(edited);
        scanned = std::move(after);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace quorbin::latex::testing
