#include "core/git/repo.h"

#include "core/files.h"
#include "core/git/attributes.h"
#include "core/project/migrate.h"
#include "core/project/project.h"
#include "os/files.h"
#include "os/user.h"
#include "support/log.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace quorbin::core::git {

namespace {

using Arguments = std::vector<std::string>;

Arguments with_paths(Arguments arguments, std::span<const std::string> paths) {
    arguments.push_back("--");
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    return arguments;
}

/// Files of our own folder that travel with the project, beside the review threads.
constexpr std::string_view travelling[] = {settings_file, ".quorbin/spelling.json"};

bool is_thread(const FileStatus& file) {
    return files::parent(file.path) == comments_folder && file.path.ends_with(".jsonl");
}

bool is_our_own(const FileStatus& file) {
    if (file.path.ends_with(files::temporary_suffix))
        return true;
    if (is_thread(file) || std::ranges::find(travelling, file.path) != std::end(travelling))
        return false;
    auto is_state = [](auto name) { return name == state_folder || name == migrate::earlier_folder; };
    return std::ranges::any_of(split(file.path, '/'), is_state);
}

/// Which of git's markers of an operation under way exist, asked of git, which knows where a worktree keeps
/// them.
Result<std::optional<Operation>> operation_under_way(const Path& root, std::stop_token stop) {
    constexpr std::pair<std::string_view, Operation> markers[] = {
        {"rebase-merge", Operation::Rebase}, {"rebase-apply/rebasing", Operation::Rebase},
        {"MERGE_HEAD", Operation::Merge},    {"CHERRY_PICK_HEAD", Operation::CherryPick},
        {"REVERT_HEAD", Operation::Revert},
    };
    Arguments arguments{"rev-parse"};
    for (const auto& [marker, operation] : markers)
        arguments.insert(arguments.end(), {"--git-path", std::string(marker)});
    auto listed = TRY(run(std::move(arguments), root, local_time_limit, stop));
    auto paths = split(trim_end(listed, "\n"), '\n');
    for (size_t i = 0; i < paths.size() && i < std::size(markers); ++i)
        if (os::exists(root / Path(std::string(paths[i]))))
            return markers[i].second;
    return std::nullopt;
}

/// Settings that switch off the filter drivers which the repository's own configuration defines, in its
/// config file, in a worktree's or in a file that either includes. To tell whether a file changed, status
/// runs the clean filter of a file that was touched; a driver the user set up for all their repositories is
/// theirs and stays. Fails when git cannot list them, so that no status runs with them on.
Result<Settings> without_own_filters(const Path& root) {
    constexpr std::string_view section = "filter.";
    // Scope and name alternate, each ended by a NUL; a listing of all never fails for want of a match.
    auto listed =
        run({"config", "--list", "--includes", "--show-scope", "--name-only", "-z"}, root, lookup_time_limit);
    if (!listed && listed.error().kind() == Error::Kind::ProgramFailed)
        return fail(listed.error().context(
            "The repository's filters could not be listed, so its changes are not shown"));
    if (!listed)
        return fail(listed.error());
    auto fields = split(*listed, '\0');
    std::set<std::string_view> drivers;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        // filter.<driver>.<key>, where the driver's name may hold any character but a line break.
        std::string_view scope = fields[i], name = fields[i + 1];
        auto last = name.rfind('.');
        if ((scope == "local" || scope == "worktree") && name.starts_with(section) &&
            last != std::string_view::npos && last > section.size())
            drivers.insert(name.substr(section.size(), last - section.size()));
    }
    Settings settings;
    for (auto driver : drivers) {
        for (auto key : {"clean", "smudge", "process"})
            settings.emplace_back(fmt::format("filter.{}.{}", driver, key), "");
        settings.emplace_back(fmt::format("filter.{}.required", driver), "false");
    }
    return settings;
}

std::string submodule_line(std::string_view hash) {
    return fmt::format("Subproject commit {}\n", hash);
}

std::optional<std::string> setting(const Path& folder, const char* key) {
    auto value = report(run({"config", key}, folder, lookup_time_limit).value_or(""));
    return value.empty() ? std::nullopt : std::optional(value);
}

}  // namespace

Result<std::optional<Repo>> Repo::open(const Path& folder, std::stop_token stop) {
    auto prefix = git::run({"rev-parse", "--show-prefix"}, folder, local_time_limit, stop);
    if (!prefix && prefix.error().kind() == Error::Kind::ProgramFailed &&
        prefix.error().root_cause().contains("not a git repository"))
        return std::nullopt;
    return Repo(folder, utf8::decode_lossy(trim_end(TRY(prefix), "\r\n")));
}

Result<std::string> Repo::run(Arguments arguments, std::stop_token stop, const Settings& settings) const {
    return git::run(std::move(arguments), root_, local_time_limit, stop, Errand::Look, settings);
}

Result<std::string> Repo::act(Arguments arguments) const {
    return git::run(std::move(arguments), root_, local_time_limit, {}, Errand::Act);
}

Result<std::string> Repo::read(Arguments arguments, std::stop_token stop, const Settings& settings) const {
    return utf8::decode_lossy(TRY(run(std::move(arguments), stop, settings)));
}

Result<Status> Repo::status(std::stop_token stop) const {
    // A submodule is listed when it moved to another commit, which is what a commit here can record, but
    // not for changes inside it: finding those would run a status in the submodule, with the filters that
    // its own configuration names.
    // Paths are kept as git wrote them: a name that is not UTF-8 must still name its file to git and to the
    // disk.
    auto output = TRY(run({"status", "--porcelain=v2", "-z", "--branch", "--untracked-files=all",
                           "--ignore-submodules=dirty", "--", "."},
                          stop, TRY(without_own_filters(root_))));
    auto status = parse_status(output, prefix_);
    status.remotes = TRY(remotes(stop));
    status.operation = TRY(operation_under_way(root_, stop));
    std::erase_if(status.files, is_our_own);
    auto threads = std::ranges::stable_partition(status.files, [](const FileStatus& file) {
        return !is_thread(file) || file.change == Change::Conflicted;
    });
    status.threads.assign(std::make_move_iterator(threads.begin()), std::make_move_iterator(threads.end()));
    status.files.erase(threads.begin(), threads.end());
    return status;
}

Result<std::vector<std::string>> Repo::remotes(std::stop_token stop) const {
    auto output = TRY(read({"remote"}, stop));
    auto names = split_trimmed(output, '\n');
    return std::vector<std::string>(names.begin(), names.end());
}

Result<std::vector<Commit>> Repo::log(std::stop_token stop) const {
    return parse_log(
        TRY(read({"log", "--no-ext-diff", "--no-textconv", "-z", log_format, "-n500", "--", "."}, stop)));
}

Result<std::vector<FileStatus>> Repo::changes_in(const std::string& hash, std::stop_token stop) const {
    return parse_name_status(
        TRY(run({"diff-tree", "--no-ext-diff", "--no-textconv", "-r", "-z", "--no-commit-id", "--name-status",
                 "-M", "--root", "--relative", "--diff-merges=first-parent", hash},
                stop)));
}

Result<std::optional<std::string>> Repo::commit_of(std::string_view name, std::stop_token stop) const {
    // Quiet, git fails without a word when the name stands for nothing.
    auto found = run({"rev-parse", "--verify", "--quiet", fmt::format("{}^{{commit}}", name)}, stop);
    if (!found && found.error().kind() == Error::Kind::ProgramFailed)
        return std::nullopt;
    return std::string(trim_end(TRY(found), "\r\n"));
}

Result<std::vector<FileStatus>> Repo::changed_between(const std::string& from, const std::string& to,
                                                      std::stop_token stop) const {
    // With -B, a file renamed to the name of one that went in the same commits is found too: the name's
    // new text is taken for a new file, which the one that is gone can be paired with.
    return parse_name_status(TRY(run({"diff-tree", "--no-ext-diff", "--no-textconv", "-r", "-z",
                                      "--name-status", "-B", "-M", "--relative", from, to},
                                     stop)));
}

Result<std::vector<FileStatus>> Repo::renamed_between(const std::string& from, const std::string& to,
                                                      std::stop_token stop) const {
    auto changes = TRY(changed_between(from, to, stop));
    std::erase_if(changes, [](const FileStatus& file) { return file.change != Change::Renamed; });
    return changes;
}

Result<std::string> Repo::show(std::string_view revision, std::string_view path, std::stop_token stop) const {
    // Only plumbing reads the entry: git show of a submodule's commit would print that commit's changes, and
    // may run a diff in a nested repository with whatever programs its configuration names.
    // An entry is "<mode> <type> <hash>\t<path>".
    auto listed = TRY(run({"ls-tree", "-z", std::string(revision), "--", std::string(path)}, stop));
    auto entry = std::string_view(listed);
    auto fields = split(entry.substr(0, entry.find('\t')), ' ');
    if (fields.size() != 3)
        return fail(Error(Error::Kind::ProgramFailed,
                          fmt::format("{} is not in {}.", utf8::decode_lossy(path), revision)));
    auto type = fields[1];
    auto hash = std::string(fields[2]);
    if (type == "commit")
        return submodule_line(hash);
    if (type != "blob")
        return fail(Error(Error::Kind::ProgramFailed,
                          fmt::format("{} is a folder in {}.", utf8::decode_lossy(path), revision)));
    return run({"cat-file", "blob", hash}, stop);
}

Result<std::optional<std::string>> Repo::checked_out(std::string_view path, std::stop_token stop) const {
    // Named outright, the submodule's own repository is the only one read: a folder that has none does not
    // lead git up to ours.
    auto git_folder = fmt::format("--git-dir={}", (root_ / path / ".git").string());
    auto head = run({git_folder, "rev-parse", "--verify", "-q", "HEAD"}, stop);
    if (!head && head.error().kind() == Error::Kind::ProgramFailed)
        return std::nullopt;
    return submodule_line(trim(TRY(head)));
}

Result<> Repo::restore(std::string_view revision, const std::string& path) const {
    TRY(act({"restore", fmt::format("--source={}", revision), "--worktree", "--", path}));
    return {};
}

Result<> Repo::stage(std::span<const std::string> paths) const {
    // `git add` refuses a path that is neither in the index nor on disk, as after a staged rename or
    // deletion.
    auto listing = TRY(run(with_paths({"ls-files", "-z"}, paths)));
    auto indexed = split(listing, '\0');
    Arguments known;
    for (const auto& path : paths) {
        auto is_covered = [&](std::string_view entry) { return files::is_under(entry, path); };
        if (os::link_metadata(root_ / path) || std::ranges::any_of(indexed, is_covered))
            known.push_back(path);
    }
    // Without any path, it would stage everything.
    if (!known.empty())
        TRY(act(with_paths({"add", "-A"}, known)));
    return {};
}

Result<> Repo::commit(const std::string& message, std::span<const std::string> paths) const {
    TRY(stage(paths));
    if (run({"rev-parse", "-q", "--verify", "MERGE_HEAD"}))
        TRY(act(message.empty() ? Arguments{"commit", "--no-edit"} : Arguments{"commit", "-m", message}));
    else
        TRY(act(with_paths({"commit", "-m", message, "--only"}, paths)));
    return {};
}

bool Repo::has_identity() const {
    auto knows = [&](const char* role) {
        return run({"-c", "user.useConfigOnly=true", "var", role}).has_value();
    };
    return knows("GIT_AUTHOR_IDENT") && knows("GIT_COMMITTER_IDENT");
}

Result<> Repo::set_identity(const std::string& name, const std::string& email) const {
    TRY(run({"config", "--local", "user.name", name}));
    TRY(run({"config", "--local", "user.email", email}));
    return {};
}

Result<std::string> Repo::pull(const Branch& branch, std::stop_token stop) const {
    Arguments arguments{"pull", "--no-edit"};
    // Where the user has not said how branches that both moved are joined, git refuses to join them at
    // all; they are merged, as git did before it asked.
    std::vector<std::string> choices{"pull.rebase", "pull.ff"};
    if (branch.head)
        choices.push_back(fmt::format("branch.{}.rebase", *branch.head));
    if (std::ranges::none_of(choices,
                             [&](const std::string& key) { return setting(root_, key.c_str()).has_value(); }))
        arguments.push_back("--no-rebase");
    return report(TRY(git::run(std::move(arguments), root_, network_time_limit, stop, Errand::Act)));
}

Result<std::string> Repo::push(const Branch& branch, std::stop_token stop) const {
    Arguments arguments{"push"};
    if (!branch.upstream) {
        auto remote = default_remote(TRY(remotes(stop)));
        if (!remote)
            return fail(
                "This repository has no remote to push to. Add one outside Quorbin with git remote add, "
                "then push again.");
        arguments.insert(arguments.end(), {"--set-upstream", "--", *remote, "HEAD"});
    }
    auto printed = TRY(git::run_printing(std::move(arguments), root_, network_time_limit, stop, Errand::Act));
    // A push says all it did on its error output, and leaves the other empty: one that had nothing to send
    // would pass for one that sent something, unless its own words are given.
    if (is_blank(printed.out)) {
        constexpr std::string_view nothing_to_send = "Everything up-to-date";
        if (std::ranges::any_of(lines(printed.err),
                                [&](std::string_view line) { return trim(line) == nothing_to_send; }))
            return std::string(nothing_to_send);
    }
    return report(printed.out);
}

Result<> init(const Path& folder) {
    TRY(run({"init"}, folder, local_time_limit));
    auto ignored = os::write_new_file(folder / ".gitignore",
                                      ".quorbin/build/\n.quorbin/history/\n.quorbin.lock\n.DS_Store\n");
    if (!ignored && ignored.error().code() != std::errc::file_exists)
        return fail(ignored.error().context("couldn't write .gitignore"));
    log::if_failed(ignore_own_state(folder));
    auto noted = note_gitattributes(folder);
    log::if_failed(noted ? ensure_gitattributes(folder) : noted);
    return {};
}

std::optional<std::string> user_name(const Path& folder) {
    auto name = setting(folder, "user.name");
    return name ? name : os::full_user_name();
}

Identity suggested_identity(const Path& folder) {
    return {user_name(folder), setting(folder, "user.email")};
}

}  // namespace quorbin::core::git
