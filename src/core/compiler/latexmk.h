#pragma once

#include "core/compiler/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace quorbin::core {

/// A project's own configuration for latexmk.
struct Latexmkrc {
    Path path;
    bool sets_pdf_mode = false;  ///< It chooses the engine itself, so the command line must not.

    /// The .latexmkrc, or else latexmkrc, of the main document's folder: the one that latexmk reads.
    static std::optional<Latexmkrc> find(const Path& folder);

    std::vector<std::string> args(TeXEngine engine, const TeXJob& job) const;
};

/// What a latexmkrc means for one compile.
struct LatexmkBuild {
    struct Choice {
        Path program;
        Latexmkrc rc;
    };

    /// Set if latexmk runs in place of the engine.
    std::optional<Choice> choice;
    /// A line for the transcript on why the file is read or ignored; empty if there is none.
    std::string note;
};

/// A latexmkrc is a program, so latexmk is only chosen where the user allows shell escape.
LatexmkBuild latexmk_build(TeXEngine engine, const Path& folder, const CompileOptions& options);

}  // namespace quorbin::core
