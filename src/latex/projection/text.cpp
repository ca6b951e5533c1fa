/*
 * Holds a text as one flat string plus at most one edited run kept apart, so that small edits
 * needn't move the flat string's tail each time. Callers' offsets count in the text as edited, and
 * reads translate them around the run. Reads within one piece need no copy; others join pieces or
 * settle the run into the flat string. Const methods may therefore change the stored form, but
 * never the text it stands for.
 */
#include "latex/projection/text.h"

#include <algorithm>
#include <utility>

namespace quorbin::latex::projection {
namespace {

/// The longest run kept apart: past it, an edit is made in the flat string, whose tail is then moved once.
constexpr std::size_t most_apart = 64 * 1024;

}  // namespace

std::size_t Text::size() const {
    return apart_ ? flat_.size() - apart_->replaced + apart_->text.size() : flat_.size();
}

std::string_view Text::view(std::size_t start, std::size_t end) const {
    if (apart_) {
        // With a run at 10 whose 8 bytes replace 5, `view(20, 30)` starts at 20 - 8 + 5 = 17 in
        // the flat string.
        if (end <= apart_->at)
            return std::string_view(flat_).substr(start, end - start);
        if (start >= apart_->at && end <= apart_->end())
            return std::string_view(apart_->text).substr(start - apart_->at, end - start);
        if (start >= apart_->end()) {
            const std::size_t flat_start = start - apart_->text.size() + apart_->replaced;
            return std::string_view(flat_).substr(flat_start, end - start);
        }
        // The range crosses an edge of the run, and one view can't cover two strings, so the run
        // is merged first.
        settle();
    }
    return std::string_view(flat_).substr(start, end - start);
}

void Text::append_to(std::string& out, std::size_t start, std::size_t end) const {
    if (!apart_ || start >= end) {
        out.append(view(start, end));
        return;
    }
    // Up to three pieces: before the run, in it and after it.
    const std::size_t first = std::min(end, std::max(start, apart_->at));
    // The limits make pieces outside the range empty. With a run from 10 to 18, 5 to 30 is cut at
    // 10 and 18, while 12 to 15 is all middle. No piece crosses an edge, so `view` doesn't settle
    // here.
    const std::size_t second = std::min(end, std::max(start, apart_->end()));
    out.append(view(start, first));
    out.append(view(first, second));
    out.append(view(second, end));
}

std::size_t Text::count(char c, std::size_t start, std::size_t end) const {
    const auto in = [c](std::string_view bytes) {
        return static_cast<std::size_t>(std::ranges::count(bytes, c));
    };
    if (!apart_ || start >= end)
        return in(view(start, end));
    const std::size_t first = std::min(end, std::max(start, apart_->at));
    const std::size_t second = std::min(end, std::max(start, apart_->end()));
    return in(view(start, first)) + in(view(first, second)) + in(view(second, end));
}

Excerpt Text::excerpt(std::size_t start, std::size_t end) const {
    // A range in one piece is returned as a view without an owner.
    if (!apart_ || end <= apart_->at || start >= apart_->end() ||
        (start >= apart_->at && end <= apart_->end()))
        return {view(start, end), start, nullptr};
    // The whole text is joined once until it changes, not copied at each read.
    if (start == 0 && end == size())
        return {joined(), 0, nullptr};
    auto copy = std::make_shared<std::string>();
    copy->reserve(end - start);
    append_to(*copy, start, end);
    moved_ += copy->size();
    // The view refers to the shared string, not to the pointer, so moving `copy` leaves it valid
    // for as long as the excerpt holds its owner.
    const std::string_view text = *copy;
    return {text, start, std::move(copy)};
}

const std::string& Text::whole() const {
    settle();
    return flat_;
}

std::string_view Text::joined() const {
    if (!apart_)
        return flat_;
    // Unlike `whole`, this leaves the run apart. The joined copy stays until `replace` drops it.
    if (!joined_) {
        joined_.emplace();
        joined_->reserve(size());
        append_to(*joined_, 0, size());
        moved_ += joined_->size();
    }
    return *joined_;
}

void Text::replace(std::size_t start, std::size_t end, std::string with, bool chunks) {
    joined_.reset();
    keep_apart(start, end, std::move(with), chunks);
    // Swapping with an empty string gives the memory back, which `clear` needn't do. It comes last
    // because `keep_apart` may fill both strings.
    std::string().swap(retired_run_);
    std::string().swap(retired_flat_);
}

void Text::keep_apart(std::size_t start, std::size_t end, std::string with, bool chunks) {
    if (!chunks || with.size() > most_apart) {
        // After settling, the caller's offsets are also flat ones, so `start` needs no
        // translation.
        settle();
        replace_flat(start, end - start, with);
        return;
    }
    if (apart_) {
        // The run and the new chunks become one run, with the chunks between them, while that stays short.
        const std::size_t from = std::min(start, apart_->at);
        const std::size_t to = std::max(end, apart_->end());
        // If the run at 10 has 8 bytes for 5 and 20 to 22 becomes three bytes, the merged run has
        // 22 - 10 - 2 + 3 = 13 bytes. It replaces flat bytes 10 to 19.
        if (to - from - (end - start) + with.size() <= most_apart) {
            std::string joined;
            joined.reserve(to - from - (end - start) + with.size());
            append_to(joined, from, start);
            joined.append(with);
            append_to(joined, end, to);
            moved_ += joined.size();
            // `from` is at or before the run, where the flat string has the same offsets; `to` is at or past
            // its end.
            const std::size_t flat_to = to - apart_->text.size() + apart_->replaced;
            // Assigned last, because the steps above still read the old run.
            apart_ = Apart{from, flat_to - from, std::move(joined)};
            return;
        }
        settle();
    }
    moved_ += with.size();
    apart_ = Apart{start, end - start, std::move(with)};
}

void Text::settle() const {
    if (!apart_)
        return;
    // Taken out first, so the text has no run while the flat string changes. The bytes are retired
    // only after `replace_flat` has read them.
    Apart apart = std::move(*apart_);
    apart_.reset();
    replace_flat(apart.at, apart.replaced, apart.text);
    retired_run_ = std::move(apart.text);
}

void Text::replace_flat(std::size_t at, std::size_t count, std::string_view with) const {
    const std::size_t size = flat_.size() - count + with.size();
    const std::size_t room = std::max<std::size_t>(size / 64, 4096);
    // Rebuilds when the bytes don't fit or far too much room is left. For 1,000,000 bytes `room`
    // is 15,625, so a capacity above 1,062,500 is given up; below 262,144 bytes `room` is 4096.
    if (size > flat_.capacity() || flat_.capacity() > size + 4 * room) {
        std::string grown;
        grown.reserve(size + room);
        grown.append(flat_, 0, at).append(with).append(flat_, at + count);
        retired_flat_ = std::exchange(flat_, std::move(grown));
        moved_ += size;
        return;
    }
    flat_.replace(at, count, with);
    // In place, only the bytes from `at` on are counted as moved.
    moved_ += size - at;
}

}  // namespace quorbin::latex::projection
