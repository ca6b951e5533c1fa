#include "core/git/command.h"

#include "os/files.h"
#include "os/process.h"
#include "os/system.h"
#include "os/wording.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <iterator>

namespace quorbin::core::git {

namespace {

Error error_of(const Error& cause, const Path& folder) {
    if (os::is_cancelled(cause))
        return Error("git was stopped.", cause.code());
    if (os::is_timed_out(cause))
        return Error("git took too long and was stopped.", cause.code());
    // A working folder that has gone is reported just like a missing program.
    if (cause.is_not_found() && os::is_folder(folder))
        return Error(Error::Kind::NoProgram, std::string(os::wording::no_git));
    return Error("couldn't run git: " + cause.root_cause(), cause.code());
}

Error error_of(const os::Output& output) {
    // Without its developer tools, macOS has a git that only says so.
    if (output.err.contains("xcrun: error"))
        return Error(Error::Kind::NoProgram, std::string(os::wording::no_git));
    // Some commands say part of it on each: a pull names what it fetched on one and the conflicts of its
    // merge on the other.
    auto said =
        report(is_blank(output.out)   ? output.err
               : is_blank(output.err) ? output.out
                                      : fmt::format("{}\n{}", trim_end(output.err, "\r\n"), output.out));
    return Error(Error::Kind::ProgramFailed,
                 said.empty() ? fmt::format("git failed ({}).", output.status.to_string()) : said);
}

std::vector<std::string> options_for(Errand errand) {
    // The monitor only makes git quicker; a transport of `ext` runs whatever the address says.
    std::vector<std::string> options{"--no-pager", "-c", "core.fsmonitor=false", "-c",
                                     "protocol.ext.allow=never"};
    if (errand == Errand::Look) {
        // Nothing that looks fetches: an object missing from a partial clone stays missing rather than being
        // fetched with the repository's own upload-pack, ssh command or credential helper. A git too old to
        // be told so in its environment still obeys the transports' own settings, which outrank
        // protocol.allow and so are each denied by name.
        options.insert(options.end(), {"-c", "core.hooksPath=/dev/null", "-c", "log.showSignature=false",
                                       "-c", "protocol.allow=never"});
        for (auto transport : {"file", "git", "ssh", "http", "https"})
            options.insert(options.end(), {"-c", fmt::format("protocol.{}.allow=never", transport)});
    }
    return options;
}

/// Passes `settings` in the environment, after any that our own environment gives git.
void add_settings(os::Environment& environment, const Settings& settings) {
    if (settings.empty())
        return;
    auto given = os::environment_variable("GIT_CONFIG_COUNT");
    auto first = given ? parse_integer<size_t>(*given).value_or(0) : 0;
    for (size_t i = 0; i < settings.size(); ++i) {
        environment.emplace_back(fmt::format("GIT_CONFIG_KEY_{}", first + i), settings[i].first);
        environment.emplace_back(fmt::format("GIT_CONFIG_VALUE_{}", first + i), settings[i].second);
    }
    environment.emplace_back("GIT_CONFIG_COUNT", std::to_string(first + settings.size()));
}

}  // namespace

os::Command command(std::vector<std::string> arguments, const Path& folder, Errand errand,
                    const Settings& settings) {
    auto all = options_for(errand);
    all.insert(all.end(), std::make_move_iterator(arguments.begin()),
               std::make_move_iterator(arguments.end()));
    os::Environment environment{{"GIT_TERMINAL_PROMPT", "0"},
                                {"GIT_EDITOR", "true"},
                                {"GIT_SEQUENCE_EDITOR", "true"},
                                {"GIT_OPTIONAL_LOCKS", "0"},
                                {"GIT_LITERAL_PATHSPECS", "1"},
                                {"GIT_PAGER", "cat"},
                                {"LANGUAGE", "C"}};
    if (errand == Errand::Look)
        environment.emplace_back("GIT_NO_LAZY_FETCH", "1");
    add_settings(environment, settings);
    return {.program = "git",
            .arguments = std::move(all),
            .folder = folder,
            .environment = std::move(environment),
            .lifetime = os::Lifetime::Independent};
}

Result<os::Output> run_printing(std::vector<std::string> arguments, const Path& folder,
                                std::chrono::milliseconds limit, std::stop_token stop, Errand errand,
                                const Settings& settings) {
    auto output = os::run(command(std::move(arguments), folder, errand, settings),
                          {.timeout = limit, .stop = std::move(stop)});
    if (!output)
        return fail(error_of(output.error(), folder));
    if (!output->status.success())
        return fail(error_of(*output));
    return std::move(*output);
}

Result<std::string> run(std::vector<std::string> arguments, const Path& folder,
                        std::chrono::milliseconds limit, std::stop_token stop, Errand errand,
                        const Settings& settings) {
    return std::move(
        TRY(run_printing(std::move(arguments), folder, limit, std::move(stop), errand, settings)).out);
}

std::string report(std::string_view bytes) {
    return std::string(trim(utf8::decode_lossy(bytes)));
}

bool needs_credentials(const Error& error) {
    constexpr std::string_view signs[] = {
        "terminal prompts disabled",    "could not read username",      "could not read password",
        "authentication failed",        "permission denied (publickey", "host key verification failed",
        "invalid username or password",
    };
    auto lower = ascii::to_lower(error.chain());
    return error.kind() == Error::Kind::ProgramFailed &&
           std::ranges::any_of(signs, [&](auto sign) { return lower.contains(sign); });
}

}  // namespace quorbin::core::git
