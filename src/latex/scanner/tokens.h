#pragma once

#include "latex/scanner/token.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace quorbin::latex {

/// `token` as it stands `shift` bytes further on; the ranges that its kind does not use stay empty.
constexpr Token shifted(Token token, std::ptrdiff_t shift) {
    for (TokenRange* range : {&token.span, &token.name, &token.argument}) {
        if (*range != TokenRange{})
            *range = range->shifted(shift);
    }
    return token;
}

/// Consecutive tokens held in one place, each `shift` bytes further on than it is held.
struct TokenRun {
    const Token* data = nullptr;
    std::size_t count = 0;
    std::ptrdiff_t shift = 0;
    /// How many tokens the runs before this one hold.
    std::size_t before = 0;

    Token operator[](std::size_t index) const {
        Token token = data[index];
        if (shift != 0) {
            // Every offset of a token lies within the text, shifted or not: the offsets move in their own
            // width, a negative shift wrapping around to the same place. A kind's unused ranges stay empty.
            const auto delta = static_cast<std::uint32_t>(shift);
            for (TokenRange* range : {&token.span, &token.name, &token.argument}) {
                if (*range != TokenRange{})
                    *range = {range->start + delta, range->end + delta};
            }
        }
        return token;
    }
};

class Tokens;

/// Tokens in text order, read in place from one array or from the blocks of a `Tokens`. Its tokens are
/// values: those of a block come out moved to where they stand now. Cheap to copy; it borrows what it reads.
/// One thread reads a view at a time; each may have its own of the same tokens.
class TokenView {
public:
    class Iterator;

    TokenView() = default;
    TokenView(std::span<const Token> tokens) : data_(tokens.data()), size_(tokens.size()) {}
    TokenView(const std::vector<Token>& tokens) : TokenView(std::span<const Token>(tokens)) {}
    TokenView(const Tokens& tokens);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// `index` is below `size()`.
    Token operator[](std::size_t index) const;
    Token front() const { return (*this)[0]; }
    Token back() const { return (*this)[size_ - 1]; }

    Iterator begin() const;
    Iterator end() const;

    /// The first `count` tokens, as far as there are any.
    TokenView first(std::size_t count) const;

private:
    /// Which of `runs` holds the token at `index`, looked for from `hint`, the one that held the last read:
    /// most reads are of the same or the next.
    static std::size_t run_of(const TokenRun* runs, std::size_t count, std::size_t index, std::size_t hint);
    static std::size_t find_run(const TokenRun* runs, std::size_t count, std::size_t index, std::size_t hint);

    /// Empty where the tokens are one array, at `data_`.
    std::span<const TokenRun> runs_;
    const Token* data_ = nullptr;
    std::size_t size_ = 0;
    /// The run of the last token read by index. A view is read by one thread at a time.
    mutable std::size_t hint_ = 0;
};

/// Walks a `TokenView` forward quickly, and in any direction by a binary search of its blocks.
class TokenView::Iterator {
public:
    using iterator_concept = std::random_access_iterator_tag;
    // Its tokens are values, which a legacy forward iterator may not give.
    using iterator_category = std::input_iterator_tag;
    using value_type = Token;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;

    inline Token operator*() const;
    Token operator[](difference_type offset) const { return *(*this + offset); }

    Iterator& operator++() {
        ++index_;
        return *this;
    }
    Iterator operator++(int) {
        Iterator was = *this;
        ++index_;
        return was;
    }
    Iterator& operator--() {
        --index_;
        return *this;
    }
    Iterator operator--(int) {
        Iterator was = *this;
        --index_;
        return was;
    }
    Iterator& operator+=(difference_type offset) {
        index_ = std::size_t(difference_type(index_) + offset);
        return *this;
    }
    Iterator& operator-=(difference_type offset) { return *this += -offset; }
    friend Iterator operator+(Iterator at, difference_type offset) { return at += offset; }
    friend Iterator operator+(difference_type offset, Iterator at) { return at += offset; }
    friend Iterator operator-(Iterator at, difference_type offset) { return at -= offset; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
        return difference_type(a.index_) - difference_type(b.index_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

    /// Of the token that it points at in its view.
    std::size_t index() const { return index_; }

private:
    friend class TokenView;
    Iterator(const Token* data, std::size_t index) : data_(data), index_(index) {}
    Iterator(const TokenRun* runs, std::size_t run_count, std::size_t index)
        : runs_(runs), run_count_(run_count), index_(index) {}

    /// Where the tokens are one array; or else its blocks.
    const Token* data_ = nullptr;
    const TokenRun* runs_ = nullptr;
    std::size_t run_count_ = 0;
    std::size_t index_ = 0;
    /// The run that the last token read came from.
    mutable std::size_t run_ = 0;
};

/// Whether both hold the same tokens.
bool operator==(TokenView a, TokenView b);

/// All the tokens of a text, in blocks that the scans of later versions share: a scan made from an earlier
/// one holds that one's blocks before and after what it read again, moved, and copies only the blocks that
/// what it read again replaced tokens of. Copies are cheap and share the blocks.
class Tokens {
public:
    /// How many tokens a block holds at most.
    static constexpr std::size_t block_size = 1024;

    Tokens() = default;
    explicit Tokens(std::span<const Token> tokens);

    /// The tokens of `before` up to `first`, then `read`, then those of `before` from `resumed` on, `shift`
    /// bytes further on. The blocks that lie wholly outside the tokens replaced are shared.
    static Tokens spliced(const Tokens& before, std::size_t first, std::span<const Token> read,
                          std::size_t resumed, std::ptrdiff_t shift);

    /// Adds `block`, the tokens that follow the last one, as a block of its own of at most `block_size`.
    void append(std::vector<Token> block);

    std::size_t size() const { return runs_.empty() ? 0 : runs_.back().before + runs_.back().count; }
    bool empty() const { return size() == 0; }
    Token operator[](std::size_t index) const { return TokenView(*this)[index]; }
    TokenView::Iterator begin() const { return TokenView(*this).begin(); }
    TokenView::Iterator end() const { return TokenView(*this).end(); }

    /// One for each block, in order.
    std::span<const TokenRun> runs() const { return runs_; }

private:
    void share(const Tokens& from, std::size_t block, std::ptrdiff_t shift);
    /// Adds `tokens` in as many blocks as they fill.
    void add_blocks(std::span<const Token> tokens);

    std::vector<std::shared_ptr<const std::vector<Token>>> blocks_;
    std::vector<TokenRun> runs_;
};

inline TokenView TokenView::first(std::size_t count) const {
    TokenView prefix = *this;
    prefix.size_ = std::min(count, size_);
    return prefix;
}

inline TokenView::TokenView(const Tokens& tokens) : runs_(tokens.runs()), size_(tokens.size()) {}

inline TokenView::Iterator TokenView::begin() const {
    return runs_.empty() ? Iterator(data_, 0) : Iterator(runs_.data(), runs_.size(), 0);
}

inline TokenView::Iterator TokenView::end() const {
    return runs_.empty() ? Iterator(data_, size_) : Iterator(runs_.data(), runs_.size(), size_);
}

inline std::size_t TokenView::run_of(const TokenRun* runs, std::size_t count, std::size_t index,
                                     std::size_t hint) {
    if (index - runs[hint].before < runs[hint].count)
        return hint;
    return find_run(runs, count, index, hint);
}

inline Token TokenView::operator[](std::size_t index) const {
    if (runs_.empty())
        return data_[index];
    hint_ = run_of(runs_.data(), runs_.size(), index, hint_);
    const TokenRun& run = runs_[hint_];
    return run[index - run.before];
}

inline Token TokenView::Iterator::operator*() const {
    if (!runs_)
        return data_[index_];
    run_ = run_of(runs_, run_count_, index_, run_);
    const TokenRun& run = runs_[run_];
    return run[index_ - run.before];
}

}  // namespace quorbin::latex
