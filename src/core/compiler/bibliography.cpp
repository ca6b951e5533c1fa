/*
 * Decides whether a LaTeX run's output calls for bibtex or biber, and runs that tool when its
 * inputs have changed. The request comes from the job's aux files or, failing those, from biber's
 * control file, and what the tool reads is hashed on the way. run_bibliography compares the hash
 * with the stamp in the output folder, removes the stamp, runs the tool and records the new hash,
 * in this order. Apart from that path, BiberStandIn writes a small script that leaves a marker
 * file when it is called.
 */
#include "core/compiler/bibliography.h"

#include "core/compiler/tool.h"
#include "os/files.h"
#include "os/search_path.h"
#include "os/system.h"
#include "os/user.h"
#include "support/hash.h"
#include "support/log.h"
#include "support/regex.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace quorbin::core {

namespace {

// The job's own aux file has depth 0, so nine levels are read and anything nested deeper is left
// out of the hash.
constexpr int deepest_aux_file = 8;
constexpr std::string_view stamp_extension = ".bibstamp";
constexpr std::string_view stand_in_name = "tectonic-biber";

std::string_view program_name(BibTool tool) {
    return tool == BibTool::Biber ? "biber" : "bibtex";
}

std::string stamp_text(uint64_t hash) {
    return fmt::format("{:016x}", hash);
}

// The tool goes in last, so that a stamp of bibtex does not vouch for a run of biber on equal
// inputs.
uint64_t fingerprint(SipHasher& inputs, BibTool tool) {
    return inputs.write_u64(std::to_underlying(tool)).finish();
}

// Path, size and modification time stand for the content, so that a large database need not be
// read. A missing file leaves a mark of its own, and the hash changes once the file appears.
void hash_file_stamp(const Path& path, SipHasher& hasher) {
    using namespace std::chrono;
    hasher.write_string(path.native());
    auto about = os::metadata(path);
    if (!about) {
        hasher.write_string("missing");
        return;
    }
    // Floor keeps the remainder from 0 to 999999999 ns even before the epoch: -0.25 s becomes -1 s
    // and 750000000 ns.
    auto whole = floor<seconds>(about->modified);
    hasher.write_u64(about->size).write_u64(1).write_u64(whole.time_since_epoch().count());
    hasher.write_u32(nanoseconds(about->modified - whole).count());
}

/// Hashes what bibtex reads: its lines of the aux files, and the files that those name.
class BibtexInputs {
public:
    BibtexInputs(const JobFiles& files, SipHasher& hasher) : files_(files), hasher_(hasher) {}

    bool has_database() const { return has_database_; }
    bool has_explicit_path() const { return has_explicit_path_; }

    void read_aux(const Path& aux, int depth = 0) {
        // The visited set ends the recursion when aux files name each other; normalizing makes two
        // spellings of one path count once.
        if (depth > deepest_aux_file || !visited_.insert(os::normalized(aux)).second)
            return;
        auto text = os::read_file(aux).value_or("");
        for (auto line : lines(text)) {
            // `\@input{ch1.aux}` leaves `ch1.aux}` and then `ch1.aux`, which is looked for in the
            // output folder even when a nested file names it.
            if (auto nested = strip_prefix(line, "\\@input{"); nested && nested->ends_with('}'))
                read_aux(files_.output_folder / without_suffix(*nested, "}"), depth + 1);
            else
                read_line(line);
        }
    }

private:
    void read_line(std::string_view line) {
        // Other lines, such as labels with their page numbers, change without concerning the
        // bibliography, and hashing them would cause needless runs.
        constexpr std::array commands{"\\citation{", "\\bibdata{", "\\bibstyle{", "\\abx@aux@"};
        if (std::ranges::none_of(commands, [&](const char* command) { return line.starts_with(command); }))
            return;
        hasher_.write_string(line);
        if (consume_prefix(line, "\\bibdata{")) {
            has_database_ = true;
            hash_named_files(line, ".bib");
        } else if (consume_prefix(line, "\\bibstyle{")) {
            hash_named_files(line, ".bst");
        }
    }

    void hash_named_files(std::string_view list, std::string_view extension) {
        // For `refs,../more.bib}` this stamps `refs.bib` and `../more.bib` in the document's
        // folder. Taking the extension off first lets a name come with or without it. The second
        // name sets has_explicit_path_, and one such name is enough for the whole run.
        for (auto name : split_trimmed(trim_end(list, "}"), ',')) {
            has_explicit_path_ |= name.starts_with("./") || name.starts_with("../");
            auto stem = files_.document_folder / without_suffix(name, extension);
            hash_file_stamp(os::with_suffix(stem, extension), hasher_);
        }
    }

    const JobFiles& files_;
    SipHasher& hasher_;
    std::set<Path> visited_;
    bool has_database_ = false;
    bool has_explicit_path_ = false;
};

std::optional<BibRun> bibtex_run(const JobFiles& files) {
    SipHasher hasher;
    BibtexInputs inputs(files, hasher);
    inputs.read_aux(files.output(".aux"));
    if (!inputs.has_database())
        return std::nullopt;
    return BibRun{BibTool::Bibtex, fingerprint(hasher, BibTool::Bibtex), inputs.has_explicit_path()};
}

std::optional<BibRun> biber_run(const JobFiles& files) {
    static const Regex data_source("<bcf:datasource[^>]*>([^<]+)</bcf:datasource>");
    auto control_file = os::read_file(files.output(".bcf"));
    if (!control_file)
        return std::nullopt;
    SipHasher hasher;
    hasher.write_string(*control_file);
    // The control file names the databases without holding their entries, so their stamps are
    // hashed as well.
    for (const auto& source : data_source.find_all(*control_file))
        hash_file_stamp(files.document_folder / source[1], hasher);
    return BibRun{BibTool::Biber, fingerprint(hasher, BibTool::Biber)};
}

os::Command bibliography_command(const BibRun& run, const Path& program, const JobFiles& files) {
    auto sources = files.document_folder.string();
    // The final colon keeps the distribution's own folders in the search.
    os::Command command{
        program, {}, files.output_folder, {{"BIBINPUTS", sources + ":"}, {"BSTINPUTS", sources + ":"}}};
    if (run.tool == BibTool::Biber) {
        command.arguments = {"--input-directory", sources, as_file_argument(files.stem)};
    } else if (run.needs_document_folder) {
        // A name like `../refs` is resolved from the working folder, so bibtex starts beside the
        // document and gets the aux file by its full path.
        command.folder = files.document_folder;
        command.arguments = {files.output(".aux").string()};
        // By default it may not write to a hidden folder. All that it writes are the job's .bbl and .blg.
        command.environment.emplace_back("openout_any", "a");
    } else {
        command.arguments = {as_file_argument(files.stem)};
    }
    return command;
}

Result<os::TemporaryFolder> write_stand_in() {
    static std::atomic<uint32_t> counter = 0;
    auto name = fmt::format("quorbin-biber-{}-{}", os::process_id(), counter++);
    auto folder = TRY(os::TemporaryFolder::create_at(os::temporary_folder() / name));
    auto script = folder.path() / stand_in_name;
    // The script finds its own folder through $0 and creates an empty `ran` there, which
    // BiberStandIn::ran looks for.
    TRY(os::write_file(script, "#!/bin/sh\n: > \"$(dirname \"$0\")/ran\"\n"));
    TRY(os::set_permissions(script, 0755));
    return folder;
}

}  // namespace

TeXError missing_error(BibTool tool, std::string_view log) {
    static const Regex biblatex_version(R"(Package: biblatex \S+ v(\S+))");
    auto message = fmt::format("{} is not installed, so the bibliography was not built.", program_name(tool));
    if (tool == BibTool::Biber) {
        auto version = biblatex_version.find(log);
        message += fmt::format(" {} with backend=biber needs it.",
                               version ? fmt::format("biblatex {}", (*version)[1]) : "biblatex");
    }
    return {.message = std::move(message)};
}

std::optional<BibRun> BibRun::requested(const JobFiles& files) {
    // The aux file is asked first: every run writes it anew, while biber's control file stays behind when a
    // document changes to bibtex.
    auto run = bibtex_run(files);
    return run ? run : biber_run(files);
}

bool BibRun::is_current(const JobFiles& files) const {
    return os::is_file(files.output(".bbl")) &&
           trim(os::read_file(files.output(stamp_extension)).value_or("")) == stamp_text(hash);
}

void BibRun::record(const JobFiles& files) const {
    // A failed write is no error: without a matching stamp, the next compile runs the tool again.
    if (auto written = os::write_file(files.output(stamp_extension), stamp_text(hash)); !written)
        log::warn("cannot record the bibliography inputs error={}", written.error().chain());
}

Result<BibOutcome> run_bibliography(const JobFiles& files, std::stop_token stop) {
    auto run = BibRun::requested(files);
    if (!run)
        return BibOutcome();
    auto name = program_name(run->tool);
    if (run->is_current(files)) {
        log::debug("bibliography inputs unchanged, skipping tool={}", name);
        return BibOutcome();
    }
    auto program = os::find_in_path(name);
    if (!program) {
        // An aux file that names a database is reason enough for bibtex. A control file may be
        // left from an earlier setup, so a missing biber is reported only when the log asks for
        // it.
        bool is_needed = run->tool == BibTool::Bibtex ||
                         os::read_file(files.output(".log")).value_or("").contains(biber_request);
        return is_needed ? BibOutcome{.missing = run->tool} : BibOutcome();
    }
    // A run that is cut short leaves half a bibliography, which the earlier stamp must not vouch for.
    std::ignore = os::remove_file(files.output(stamp_extension));
    // If the tool cannot run or is stopped, TRY returns before a stamp is written. The exit status
    // is not looked at, so a failed run is recorded too and is not repeated for the same inputs
    // while a .bbl exists.
    auto output = TRY(run_tool(bibliography_command(*run, *program, files), std::move(stop)));
    run->record(files);
    return BibOutcome{
        .transcript = utf8::decode_lossy(fmt::format("\n[quorbin] {}\n{}{}", name, output.out, output.err))};
}

std::optional<BiberStandIn> BiberStandIn::install() {
    if (os::find_in_path("biber") || os::find_in_path(stand_in_name))
        return std::nullopt;
    auto folder = write_stand_in();
    if (!folder) {
        log::warn("cannot write the biber stand-in error={}", folder.error().chain());
        return std::nullopt;
    }
    return BiberStandIn(std::move(*folder));
}

os::Environment BiberStandIn::path_env() const {
    auto folders = os::search_path();
    folders.insert(folders.begin(), folder_.path());
    auto value = os::join_search_path(folders);
    // Folders that cannot be joined into one value give an environment without a PATH entry.
    return value ? os::Environment{{"PATH", *value}} : os::Environment();
}

bool BiberStandIn::ran() const {
    return os::exists(folder_.path() / "ran");
}

}  // namespace quorbin::core
