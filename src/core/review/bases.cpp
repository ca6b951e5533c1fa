/*
 * Fetches the base texts of anchors from git and caches them by blob id. `BaseCache::read`
 * collects the ids that are new or due for a retry, has `fetch` get them, and stores a result for
 * each. `read_blobs` does the work with git, sending the ids to one process and parsing its output
 * blob by blob. `text` answers from the cache alone.
 */
#include "core/review/bases.h"

#include "core/git/command.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <set>

namespace quorbin::core::review {

namespace {

constexpr size_t blob_id_size = 40;

struct Answer {
    std::string_view name;
    BaseText text;
};

/// Takes "<name> <type> <size>" and the contents, or "<name> missing", off the front of `output`. None where
/// the output is broken or cut short.
std::optional<Answer> next_blob(std::string_view& output) {
    if (!output.contains('\n'))
        return std::nullopt;
    auto header = split_whitespace(take_line(output));
    if (header.size() < 2)
        return std::nullopt;
    auto size = header.size() > 2 ? parse_integer<size_t>(header[2]) : std::nullopt;
    if (!size)
        return Answer{header[0], nullptr};
    // A newline follows the contents, so a blob of 5 bytes needs at least 6 here. With fewer, the
    // output was cut short.
    if (output.size() <= *size)
        return std::nullopt;
    auto contents = output.substr(0, *size);
    output.remove_prefix(*size + 1);
    // Something other than a blob, or one that isn't UTF-8, still counts as answered, with a null
    // text.
    bool is_text = header[1] == "blob" && utf8::is_valid(contents);
    return Answer{header[0], is_text ? std::make_shared<const std::string>(contents) : nullptr};
}

}  // namespace

bool is_blob_id(std::string_view text) {
    return text.size() == blob_id_size && utf8::all_of(text, ascii::is_hex_digit);
}

os::Command cat_file(const Path& root) {
    return git::command({"cat-file", "--batch"}, root);
}

Blobs read_blobs(const os::Command& command, std::span<const std::string> ids,
                 std::chrono::milliseconds time_limit) {
    Blobs blobs;
    auto git = os::Child::spawn(command, os::Child::Input::Pipe);
    if (!git)
        return blobs;
    for (const auto& id : ids)
        git->send(id + '\n');
    // The end of its input is what makes git finish, so the wait must come after this.
    git->close_input();
    auto ended = git->wait(std::chrono::steady_clock::now() + time_limit);
    // A timeout alone makes the reading incomplete. After any other end, an id without an answer
    // counts as settled.
    blobs.complete = ended || !os::is_timed_out(ended.error());

    auto output = git->take_out();
    std::string_view unread = output;
    // This also runs after a timeout, so that blobs that arrived whole are kept.
    while (auto answer = next_blob(unread))
        blobs.texts[std::string(answer->name)] = answer->text;
    return blobs;
}

// Ids are kept in lower case, in which git answers however it was asked.

std::vector<std::string> BaseCache::unknown_ids(std::span<const Anchor> anchors) const {
    std::scoped_lock lock(mutex_);
    auto is_due = [&](const Base& base) {
        return base.failed_at && clock_() - *base.failed_at >= retry_pause;
    };
    // A set, so that anchors with the same base ask for it once.
    std::set<std::string> ids;
    for (const Anchor& anchor : anchors) {
        auto id = ascii::to_lower(anchor.base.value_or(""));
        auto known = bases_.find(id);
        // An anchor without a base gives an empty id, which is dropped here for its length.
        if (is_blob_id(id) && (known == bases_.end() || is_due(known->second)))
            ids.insert(id);
    }
    return {ids.begin(), ids.end()};
}

void BaseCache::read(std::span<const Anchor> anchors, Fetch fetch) {
    auto ids = unknown_ids(anchors);
    if (ids.empty())
        return;
    // The lock is not held during the fetch, so `text` can answer meanwhile from what is cached.
    auto blobs = fetch(ids);
    auto now = clock_();
    std::scoped_lock lock(mutex_);
    for (const auto& id : ids) {
        // This must be worked out before the next line, whose `blobs.texts[id]` adds a null entry
        // for a missing id. Ids that a timeout left unanswered get the time of failure and are
        // asked for again after `retry_pause`.
        bool settled = blobs.complete || blobs.texts.contains(id);
        bases_[id] = {blobs.texts[id], settled ? std::nullopt : std::optional(now)};
    }
}

BaseText BaseCache::text(const Anchor& anchor) const {
    std::scoped_lock lock(mutex_);
    auto known = bases_.find(ascii::to_lower(anchor.base.value_or("")));
    // Null stands both for an id not read yet and for one that has no usable text.
    return known == bases_.end() ? nullptr : known->second.text;
}

}  // namespace quorbin::core::review
