#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorbin::latex::projection {

/// Bytes of the text from `base` on, read where they lie, or copied when they lie on both sides of the edge
/// of the chunks kept apart. They hold until the text is changed or read whole: a read of the whole text
/// moves the bytes after the run kept apart. Offsets into `text` are the text's less `base`.
class Excerpt {
public:
    Excerpt() = default;
    std::string_view text() const { return text_; }
    std::size_t base() const { return base_; }
    std::size_t end() const { return base_ + text_.size(); }
    /// Whether the offset `at` of the text lies in it or at its end.
    bool holds(std::size_t at) const { return at >= base_ && at <= end(); }

private:
    friend class Text;
    Excerpt(std::string_view text, std::size_t base, std::shared_ptr<const std::string> copy)
        : text_(text), base_(base), copy_(std::move(copy)) {}

    std::string_view text_;
    std::size_t base_ = 0;
    std::shared_ptr<const std::string> copy_;
};

/// The projection's text. The chunks that the last edits chunked again are kept apart from the rest, as one
/// run of whole chunks, so that a key copies the bytes of the chunks around it and not every byte after it;
/// the run is put in its place when the whole text is asked for, or when an edit falls far from it.
class Text {
public:
    std::size_t size() const;
    /// The bytes from `start` to `end`, which hold until the text is changed. A range across the edge of the
    /// run kept apart puts the run in place first; so does a read of the whole text, after which the bytes
    /// of a range after the run, read before, are not those of the range any more.
    std::string_view view(std::size_t start, std::size_t end) const;
    char at(std::size_t offset) const { return view(offset, offset + 1).front(); }
    /// Appends the bytes from `start` to `end` to `out`, wherever they lie.
    void append_to(std::string& out, std::size_t start, std::size_t end) const;
    std::size_t count(char c, std::size_t start, std::size_t end) const;
    /// The bytes from `start` to `end` without putting the run kept apart in place: copied when the range
    /// lies across its edge, or the text `joined` when it is the whole text.
    Excerpt excerpt(std::size_t start, std::size_t end) const;
    /// The whole text as one string, which holds until the text changes.
    const std::string& whole() const;
    /// The whole text as one string, made beside the run kept apart when there is one, so that the bytes of
    /// ranges read before stay as they are; it holds until the text changes.
    std::string_view joined() const;

    /// Makes the bytes from `start` to `end` `with`. `chunks` tells that the two are whole chunks, before and
    /// after, which may then be kept apart. Every byte read before no longer holds.
    void replace(std::size_t start, std::size_t end, std::string with, bool chunks);

    /// The bytes moved or copied so far, to tell what an edit costs.
    std::size_t moved() const { return moved_; }

private:
    /// Whole chunks kept apart: `text` stands for the `replaced` bytes of `flat_` from `at` on.
    struct Apart {
        std::size_t at = 0;
        std::size_t replaced = 0;
        std::string text;

        std::size_t end() const { return at + text.size(); }
    };
    void keep_apart(std::size_t start, std::size_t end, std::string with, bool chunks);
    /// Puts the run kept apart in its place.
    void settle() const;
    /// Replaces in `flat_`, keeping room for a few thousand keys more when it must grow: a string grown by
    /// itself doubles, which held a book's text in twice its size.
    void replace_flat(std::size_t at, std::size_t count, std::string_view with) const;

    mutable std::string flat_;
    mutable std::optional<Apart> apart_;
    /// What a read of the whole text put out of use, kept until the next change so that the bytes read before
    /// it stay where they were, as they would without a run kept apart.
    mutable std::string retired_run_;
    mutable std::string retired_flat_;
    mutable std::optional<std::string> joined_;
    mutable std::size_t moved_ = 0;
};

}  // namespace quorbin::latex::projection
