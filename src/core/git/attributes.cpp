/*
 * Adds lines to a project's .gitattributes and puts an ignore file into its state folder. The two
 * functions that add a line share a helper that does nothing once the merge rule is present, so
 * the note has to go in before the rule, as `init` does it.
 */
#include "core/git/attributes.h"

#include "core/project/migrate.h"
#include "core/project/project.h"
#include "os/files.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::core::git {

namespace {

constexpr std::string_view file_name = ".gitattributes";
// Whole lines are compared with this text. If it changes, files that hold the old wording no
// longer match and get a second rule.
constexpr std::string_view rule = ".quorbin/comments/*.jsonl merge=union";
constexpr std::string_view note =
    "# Quorbin review comments: keep both sides when two branches add comments.";
constexpr std::string_view earlier_note =
    "# Ossiford review comments: keep both sides when two branches add comments.";

/// Everything is ignored, itself too, so that each clone writes its own and git lists nothing of it, but for
/// the files named after the "!".
constexpr std::string_view own_ignores =
    "# Quorbin's files for this computer alone. Review comments, settings "
    "and the spelling\n"
    "# language travel with the project.\n"
    "*\n"
    "!/comments/\n"
    "!/comments/*.jsonl\n"
    "!/settings.json\n"
    "!/spelling.json\n";

Result<std::string> read_attributes(const Path& folder) {
    auto text = os::read_file(folder / file_name);
    // A missing file counts as empty. Other errors are passed on, so that an unreadable file is
    // not taken for one without the rule.
    return !text && text.error().is_not_found() ? std::string() : text;
}

/// A link that came with a cloned project could lead a write anywhere, and git does not follow it either.
Result<> refuse_link(const Path& folder) {
    if (os::is_link(folder / file_name))
        return fail(Error("it is a symbolic link").context(fmt::format("cannot write {}", file_name)));
    return {};
}

Result<> append_unless_ruled(const Path& folder, std::string_view line) {
    TRY(refuse_link(folder));
    auto text = TRY(with_context(read_attributes(folder), "cannot read {}", file_name));
    if (std::ranges::count(split_trimmed(text, '\n'), rule) > 0)
        return {};
    auto ending = text.contains("\r\n") ? "\r\n" : "\n";
    // A last line without a line break is ended first, or the addition would run on from it. An
    // empty file needs nothing in front.
    auto addition = fmt::format("{}{}{}", text.empty() || text.ends_with('\n') ? "" : ending, line, ending);
    return with_context(os::append_file(folder / file_name, addition), "cannot write {}", file_name);
}

}  // namespace

bool inside_repo(const Path& folder) {
    // From "/a/b" this tests "/a/b", "/a" and then "/", which has no relative path and so ends the
    // climb after its own test.
    for (Path above = folder; !os::exists(above / ".git"); above = above.parent_path()) {
        if (!above.has_relative_path())
            return false;
    }
    return true;
}

Result<> ensure_gitattributes(const Path& folder) {
    return inside_repo(folder) ? append_unless_ruled(folder, rule) : Result<>();
}

Result<> note_gitattributes(const Path& folder) {
    return append_unless_ruled(folder, note);
}

Result<> ignore_own_state(const Path& folder) {
    const Path state = folder / state_folder;
    // Through a linked state folder, the ignore file would land wherever the link leads.
    if (!inside_repo(folder) || os::is_link(state))
        return {};
    TRY(with_context(os::create_folders(state), "cannot create {}", state_folder));
    auto written = os::write_new_file(state / ".gitignore", own_ignores);
    // An ignore file that is already there stays as it is, and counts as success.
    if (!written && written.error().code() != std::errc::file_exists)
        return with_context(std::move(written), "cannot write {}/.gitignore", state_folder);
    return {};
}

Result<> rename_note(const Path& folder) {
    auto text = TRY(read_attributes(folder));
    auto updated = migrate::rewrite_lines(text, [](std::string_view line) {
        return line == earlier_note ? std::optional<std::string>(note) : std::nullopt;
    });
    if (!updated)
        return {};
    // Checked only once there is something to write, so that a linked file without the earlier
    // note is no error.
    TRY(refuse_link(folder));
    return os::write_atomic(folder / file_name, *updated);
}

}  // namespace quorbin::core::git
