/*
 * Finds out which TeX tools are on the search path and what version each reports. probe_engines
 * walks a fixed table and asks read_version about each tool it finds; read_version runs the
 * program with a time limit and passes its output to parse_version. package_manager_from_probe
 * then picks a manager from that list without running anything.
 */
#include "core/toolchain/probe.h"

#include "os/process.h"
#include "os/search_path.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>

namespace quorbin::core::tex_install {

namespace {

// Holds for each tool, and they run one after another, so nine hanging tools would take about 18
// seconds.
constexpr std::chrono::seconds version_time_limit{2};
constexpr size_t longest_output = 64 * 1024;
constexpr size_t longest_version = 120;

constexpr std::pair<std::string_view, std::string_view> known_tools[] = {
    {"tectonic", "Self-contained engine"}, {"pdflatex", "TeX Live engine"},
    {"xelatex", "TeX Live engine"},        {"lualatex", "TeX Live engine"},
    {"latexmk", "Build automation"},       {"bibtex", "Bibliography processor"},
    {"biber", "BibLaTeX processor"},       {"tlmgr", "Package manager (TeX Live)"},
    {"mpm", "Package manager (MiKTeX)"},
};

void append_bounded(std::string& output, const std::string& more) {
    // append takes at most the room that is left, and 0 once the output is full. The size never
    // passes the limit, so the subtraction cannot wrap.
    output.append(more, 0, longest_output - output.size());
}

}  // namespace

std::vector<ToolStatus> probe_engines(std::stop_token stop) {
    std::vector<ToolStatus> tools;
    for (auto [name, description] : known_tools) {
        auto path = os::find_in_path(name);
        auto version = path ? read_version(*path, version_time_limit, stop) : std::nullopt;
        // Tools that were not found are listed too, without path or version. The path is moved
        // only here, after its use above.
        tools.push_back({name, description, std::move(path), std::move(version)});
    }
    return tools;
}

std::optional<std::string> read_version(const Path& program, std::chrono::milliseconds limit,
                                        std::stop_token stop) {
    if (stop.stop_requested())
        return std::nullopt;
    auto child = os::Child::spawn(
        {.program = program, .arguments = {"--version"}, .lifetime = os::Lifetime::Contained});
    if (!child)
        return std::nullopt;
    // Set once before the loop, so output that keeps coming does not extend the time.
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string out;
    std::string err;
    while (!child->status()) {
        if (!child->advance(deadline, stop))
            return std::nullopt;
        append_bounded(out, child->take_out());
        append_bounded(err, child->take_err());
    }
    auto version = parse_version(utf8::decode_lossy(out));
    // Standard error counts only if standard output has no text. The exit code is not considered.
    return version ? version : parse_version(utf8::decode_lossy(err));
}

std::optional<std::string> parse_version(std::string_view output) {
    auto line = trim_end(first_line(trim_start(output)));
    if (line.empty())
        return std::nullopt;
    // Counts characters and not bytes, so a line of 120 characters stays whole even if some take
    // several bytes.
    return utf8::char_count(line) <= longest_version ? std::string(line)
                                                     : ellipsize(line, longest_version - 1);
}

std::optional<packages::Manager> package_manager_from_probe(std::span<const ToolStatus> tools) {
    using packages::Manager;
    // tlmgr is tried first and wins if both are there, whatever the order of `tools`.
    for (auto [name, kind] : {std::pair("tlmgr", Manager::TexLive), std::pair("mpm", Manager::MiKTeX)}) {
        auto tool = std::ranges::find(tools, name, &ToolStatus::name);
        if (tool != tools.end() && tool->path)
            return Manager{kind, *tool->path};
    }
    return std::nullopt;
}

}  // namespace quorbin::core::tex_install
