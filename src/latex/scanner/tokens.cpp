#include "latex/scanner/tokens.h"

#include "support/verify.h"

#include <algorithm>

namespace quorbin::latex {

std::size_t TokenView::find_run(const TokenRun* runs, std::size_t count, std::size_t index,
                                std::size_t hint) {
    if (hint + 1 < count && index - runs[hint + 1].before < runs[hint + 1].count)
        return hint + 1;
    const auto* const after = std::upper_bound(
        runs, runs + count, index, [](std::size_t index, const TokenRun& run) { return index < run.before; });
    VERIFY(after != runs);
    return std::size_t(after - runs) - 1;
}

bool operator==(TokenView a, TokenView b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

Tokens::Tokens(std::span<const Token> tokens) {
    add_blocks(tokens);
}

void Tokens::append(std::vector<Token> block) {
    VERIFY(block.size() <= block_size);
    if (block.empty())
        return;
    runs_.push_back({block.data(), block.size(), 0, size()});
    blocks_.push_back(std::make_shared<const std::vector<Token>>(std::move(block)));
    // The vector moved into the block keeps its array.
    VERIFY(runs_.back().data == blocks_.back()->data());
}

void Tokens::add_blocks(std::span<const Token> tokens) {
    // As many blocks as they fill, of about the same size: each then holds at least half of what one may.
    const std::size_t blocks = (tokens.size() + block_size - 1) / block_size;
    for (std::size_t left = blocks; left > 0; --left) {
        const std::size_t count = (tokens.size() + left - 1) / left;
        append(std::vector<Token>(tokens.begin(), tokens.begin() + std::ptrdiff_t(count)));
        tokens = tokens.subspan(count);
    }
}

void Tokens::share(const Tokens& from, std::size_t block, std::ptrdiff_t shift) {
    const TokenRun& run = from.runs_[block];
    runs_.push_back({run.data, run.count, run.shift + shift, size()});
    blocks_.push_back(from.blocks_[block]);
}

Tokens Tokens::spliced(const Tokens& before, std::size_t first, std::span<const Token> read,
                       std::size_t resumed, std::ptrdiff_t shift) {
    VERIFY(first <= resumed && resumed <= before.size());
    const std::span<const TokenRun> runs = before.runs_;
    const auto run_of = [&](std::size_t index) {
        return std::size_t(std::ranges::upper_bound(runs, index, {}, &TokenRun::before) - runs.begin()) - 1;
    };
    // The blocks from the one that holds the first token replaced, or the last block where the new tokens
    // come after all of those before, to the one that holds the last token replaced are made again.
    std::size_t rewritten = runs.empty() ? 0 : first < before.size() ? run_of(first) : runs.size() - 1;
    std::size_t kept_from = resumed > first ? run_of(resumed - 1) + 1 : std::min(rewritten + 1, runs.size());
    kept_from = std::max(kept_from, std::min(rewritten + 1, runs.size()));
    const std::size_t rewritten_from = rewritten < runs.size() ? runs[rewritten].before : first;
    // What is made again alone in a short block takes the next block in, so that edits do not leave ever more
    // small blocks behind them.
    const auto rewritten_count = [&] {
        const std::size_t end = kept_from < runs.size() ? runs[kept_from].before : before.size();
        return end - rewritten_from - (resumed - first) + read.size();
    };
    if (kept_from < runs.size() && rewritten_count() < block_size / 2)
        ++kept_from;

    Tokens made;
    made.runs_.reserve(runs.size() + 2);
    made.blocks_.reserve(runs.size() + 2);
    for (std::size_t block = 0; block < rewritten && block < runs.size(); ++block)
        made.share(before, block, 0);
    std::vector<Token> written;
    written.reserve(rewritten_count());
    const TokenView old(before);
    for (std::size_t index = rewritten_from; index < first; ++index)
        written.push_back(old[index]);
    written.insert(written.end(), read.begin(), read.end());
    const std::size_t written_end = kept_from < runs.size() ? runs[kept_from].before : before.size();
    for (std::size_t index = resumed; index < written_end; ++index)
        written.push_back(shifted(old[index], shift));
    made.add_blocks(written);
    for (std::size_t block = kept_from; block < runs.size(); ++block)
        made.share(before, block, shift);
    return made;
}

}  // namespace quorbin::latex
