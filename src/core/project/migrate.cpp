/*
 * Moves a project's state folder from its earlier name to the present one, then renames it in the
 * project's git rules. If both folders exist, it stops before it changes anything. The rules are
 * gone through even when no folder was moved, so a run that failed after the move is completed by
 * the next.
 */
#include "core/project/migrate.h"

#include "core/project/project.h"
#include "os/files.h"
#include "support/strings.h"
#include "support/utf8.h"

namespace quorbin::core::migrate {

namespace {

Result<> update_rules(const Path& file) {
    // A link that came with a cloned project could lead anywhere, and git does not follow it either.
    if (!os::exists(file) || os::is_link(file))
        return {};
    auto text = TRY(os::read_file(file));
    if (!utf8::is_valid(text))
        return fail("stream did not contain valid UTF-8");
    // Without a changed line there is no new text, and the file is not written at all.
    auto updated = rewrite_lines(text, [](std::string_view line) { return renamed_rule(line); });
    return updated ? os::write_atomic(file, *updated) : Result<>();
}

}  // namespace

Result<MigrateOutcome> project(const Path& root) {
    auto outcome = MigrateOutcome::Unchanged;
    if (auto earlier = root / earlier_folder; os::is_folder(earlier)) {
        if (os::exists(root / state_folder))
            return MigrateOutcome::BothExist;
        TRY(with_context(os::rename(earlier, root / state_folder), "cannot rename {} to {}", earlier,
                         state_folder));
        outcome = MigrateOutcome::Moved;
    }
    for (const auto& file : {root / ".gitignore", root / ".gitattributes"})
        TRY(with_context(update_rules(file), "cannot update {}", file));
    return outcome;
}

// The name must start the rule, after at most one slash, and be a whole name or go on with a dot.
// If it were ".old", "/.old/cache" would change and ".older" would not.
std::optional<std::string> renamed_rule(std::string_view line) {
    auto rest = strip_prefix(without_prefix(line, "/"), earlier_folder);
    if (!rest || !(rest->empty() || std::string_view("/. ").contains(rest->front())))
        return std::nullopt;
    return replace_first(line, earlier_folder, state_folder);
}

std::optional<std::string> rewrite_lines(std::string_view text,
                                         FunctionRef<std::optional<std::string>(std::string_view)> rewrite) {
    std::string result;
    bool changed = false;
    for (auto line : lines_with_ends(text)) {
        auto content = trim_end(line, "\r\n");
        auto rewritten = rewrite(content);
        changed |= rewritten.has_value();
        // Each line gets its own ending back, so CRLF and a missing last newline survive.
        result.append(rewritten ? *rewritten : content).append(line.substr(content.size()));
    }
    return changed ? std::optional(result) : std::nullopt;
}

}  // namespace quorbin::core::migrate
