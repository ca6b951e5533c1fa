#pragma once

#include "core/compiler/job_files.h"
#include "core/compiler/result.h"
#include "os/process.h"
#include "os/temporary.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quorbin::core {

enum class BibTool { Bibtex, Biber };

/// The diagnostic for a tool that the document needs and that is not installed.
TeXError missing_error(BibTool tool, std::string_view log);

/// How biblatex asks for biber in the log.
inline constexpr std::string_view biber_request = "Please (re)run Biber";

/// A run of bibtex or biber that the engine's output asks for.
struct BibRun {
    BibTool tool;
    uint64_t hash;  ///< Of everything that the run reads.
    /// A file is named like "../refs", which bibtex looks for in its working folder and on no search path.
    bool needs_document_folder = false;

    static std::optional<BibRun> requested(const JobFiles& files);

    /// Whether the bibliography was last built from these very inputs.
    bool is_current(const JobFiles& files) const;
    void record(const JobFiles& files) const;
};

/// At most one of the two is set; neither, if no run was needed.
struct BibOutcome {
    std::optional<BibTool> missing;
    std::optional<std::string> transcript;  ///< What the tool printed, whether or not it succeeded.
};

/// The step between the first run of a LaTeX engine and its reruns.
Result<BibOutcome> run_bibliography(const JobFiles& files, std::stop_token stop);

/// Tectonic calls biber by itself. Where there is none, this program answers in its place and notes the call,
/// so that the compile can say what is missing.
class BiberStandIn {
public:
    /// None if there is a real biber.
    static std::optional<BiberStandIn> install();

    /// A PATH in which the stand-in is found.
    os::Environment path_env() const;
    bool ran() const;

private:
    explicit BiberStandIn(os::TemporaryFolder folder) : folder_(std::move(folder)) {}

    os::TemporaryFolder folder_;
};

}  // namespace quorbin::core
