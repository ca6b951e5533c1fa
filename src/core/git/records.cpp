/*
 * Turns git's NUL-separated output into statuses, commits and file changes, and says what in a
 * status stands in the way of a push. The parsers cut pieces off the front of a view and copy what
 * they keep into strings. File paths keep their raw bytes, while branch names are decoded to valid
 * UTF-8. A parsed status has no remotes yet, and the caller must fill them in before it asks for
 * the push blocker.
 */
#include "core/git/records.h"

#include "support/numbers.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <utility>

namespace quorbin::core::git {

namespace {

/// Removes from `text` what precedes the first `separator`, and that separator.
std::string_view take_until(std::string_view& text, char separator) {
    auto piece = text.substr(0, text.find(separator));
    // Without a separator the piece is the whole text, and the minimum keeps the cut within it:
    // "b" gives "b" and leaves nothing.
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
    return piece;
}

/// What follows the first `count` words; empty if there are no more than that.
std::string_view after_words(std::string_view text, int count) {
    // Only the leading words go, so a path with spaces in it stays whole.
    while (count-- > 0)
        take_until(text, ' ');
    return text;
}

void read_header(Status& status, std::string_view value) {
    auto key = take_until(value, ' ');
    if (key == "branch.oid") {
        status.initial = value == "(initial)";
    } else if (key == "branch.head" && value != "(detached)") {
        // A detached HEAD matches no later case either, so the head stays none.
        status.branch.head = utf8::decode_lossy(value);
    } else if (key == "branch.upstream") {
        status.branch.upstream = utf8::decode_lossy(value);
    } else if (key == "branch.ab") {
        // "+2 -1" means two ahead and one behind. A number that cannot be read counts as 0.
        for (auto token : split(value, ' ')) {
            if (consume_prefix(token, "+"))
                status.branch.ahead = parse_integer<uint32_t>(token).value_or(0);
            else if (consume_prefix(token, "-"))
                status.branch.behind = parse_integer<uint32_t>(token).value_or(0);
        }
    }
}

/// `code` has one letter for the index and one for the work tree.
std::optional<Change> ordinary_change(std::string_view code) {
    // "AD" was added to the index and then deleted from disk, so neither the last commit nor the
    // work tree has the file.
    if (code.size() < 2 || code == "AD")
        return std::nullopt;
    if (code[0] == 'A')
        return Change::Added;
    // Added is decided before this: "AM" is Added, "MD" is Deleted and ".M" is Modified.
    return code.contains('D') ? Change::Deleted : Change::Modified;
}

}  // namespace

std::string_view label(Change change) {
    switch (change) {
    case Change::Modified: return "Modified";
    case Change::Added: return "Added";
    case Change::Deleted: return "Deleted";
    case Change::Renamed: return "Renamed";
    case Change::Untracked: return "Untracked";
    case Change::Conflicted: return "Conflicted";
    }
    // Each enumerator returns above. A new one needs its own case, since reaching this is
    // undefined behaviour.
    std::unreachable();
}

std::optional<std::string_view> Status::push_blocker() const {
    // The first obstacle found is the one reported, so the order matters: a new repository hears
    // of its missing commit before its missing remote.
    if (initial)
        return "Nothing to push yet: this repository has no commit.";
    if (!branch.head)
        return "HEAD is detached. Switch to a branch outside Quorbin first.";
    if (remotes.empty())
        return "This repository has no remote to push to. Add one outside Quorbin with git remote add.";
    // There is at least one remote here, so no default means several, none of them "origin". An
    // upstream makes the choice needless.
    if (!branch.upstream && !default_remote(remotes)) {
        return "This repository has several remotes and none is called origin. Set an upstream outside "
               "Quorbin "
               "with git push --set-upstream.";
    }
    return std::nullopt;
}

std::optional<std::string> default_remote(const std::vector<std::string>& remotes) {
    // A single remote is taken whatever its name. For an empty list the search gives the end, and
    // so none.
    auto chosen = remotes.size() == 1 ? remotes.begin() : std::ranges::find(remotes, "origin");
    return chosen == remotes.end() ? std::nullopt : std::optional(*chosen);
}

Status parse_status(std::string_view output, std::string_view prefix) {
    // How many words of codes, modes and hashes precede the path, by kind of row.
    constexpr int ordinary_words = 7;
    // One more than in an ordinary row, for the similarity score. The kind is not counted, as it
    // is taken off first.
    constexpr int rename_words = 8;
    constexpr int unmerged_words = 9;

    Status status;
    // With the prefix "paper/", "paper/main.tex" is listed as "main.tex", while "notes.txt" and
    // "paper/" itself are dropped.
    auto add = [&](std::string_view path, std::optional<Change> change, std::string_view from = {}) {
        if (change && consume_prefix(path, prefix) && !path.empty())
            status.files.push_back({std::string(path), *change, std::string(from)});
    };
    while (!output.empty()) {
        auto row = take_until(output, '\0');
        auto kind = take_until(row, ' ');
        if (kind == "#") {
            read_header(status, row);
        } else if (kind == "1") {
            // The code is only looked at here, not taken off, because it is the first of the words
            // to skip.
            add(after_words(row, ordinary_words), ordinary_change(row.substr(0, row.find(' '))));
        } else if (kind == "2") {
            // The earlier path is a record of its own after the row. It must be taken even if the
            // row is then dropped, or it would be read as the next row. A file that came from
            // outside the prefix counts as Added.
            auto from = strip_prefix(take_until(output, '\0'), prefix).value_or("");
            add(after_words(row, rename_words), from.empty() ? Change::Added : Change::Renamed, from);
        } else if (kind == "u") {
            add(after_words(row, unmerged_words), Change::Conflicted);
        } else if (kind == "?") {
            add(row, Change::Untracked);
        }
    }
    return status;
}

std::vector<Commit> parse_log(std::string_view output) {
    std::vector<Commit> commits;
    for (auto record : split(output, '\0')) {
        auto fields = split(trim_start(record, "\n"), '\x1f');
        // This also drops the empty piece after a final NUL.
        if (fields.size() < 5 || fields[0].empty())
            continue;
        if (auto time = parse_integer<uint64_t>(fields[3])) {
            commits.push_back({.hash = std::string(fields[0]),
                               .short_hash = std::string(fields[1]),
                               .author = std::string(fields[2]),
                               .subject = std::string(fields[4]),
                               .time = *time});
        }
    }
    return commits;
}

std::vector<FileStatus> parse_name_status(std::string_view output) {
    auto next = [&] {
        // At the end of the output this gives an empty string, whose first character can still be
        // read as NUL in the switch below.
        output = trim_start(output, std::string_view("\0", 1));
        return std::string(take_until(output, '\0'));
    };
    std::vector<FileStatus> files;
    while (true) {
        auto code = next();
        FileStatus file{.path = next()};
        switch (code[0]) {
        case 'A': file.change = Change::Added; break;
        case 'D': file.change = Change::Deleted; break;
        case 'C': file = {.path = next(), .change = Change::Added}; break;
        // "R100", "old.tex", "new.tex": `file.path` holds the old name until the new value is
        // complete, so `from` gets "old.tex" and `path` "new.tex". For a copy, the source is let
        // go.
        case 'R': file = {.path = next(), .change = Change::Renamed, .from = file.path}; break;
        default: break;
        }
        // An empty path means that the output has ended, perhaps in the middle of an entry, which
        // is then left out.
        if (file.path.empty())
            return files;
        files.push_back(std::move(file));
    }
}

}  // namespace quorbin::core::git
