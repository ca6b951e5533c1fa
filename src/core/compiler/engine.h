#pragma once

#include "os/path.h"
#include "support/result.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {
class Json;
}

namespace quorbin::core {

struct CompileOptions {
    bool synctex = false;
    bool draft = false;  ///< Placeholders instead of images.
    bool stop_on_first_error = false;
    bool shell_escape = false;
};

/// What one run of an engine works on. It runs in the main document's folder.
struct TeXJob {
    std::string document;  ///< The main document's file name.
    std::string name;      ///< The stem of every output file.
    Path output_folder;
    CompileOptions options;
};

/// An enumeration with members: `TeXEngine engine = TeXEngine::XeLaTeX;`
class TeXEngine {
public:
    enum Kind { Tectonic, PdfLaTeX, XeLaTeX, LuaLaTeX };
    static constexpr std::array all{Tectonic, PdfLaTeX, XeLaTeX, LuaLaTeX};

    constexpr TeXEngine(Kind kind) : kind_(kind) {}
    constexpr operator Kind() const { return kind_; }

    /// Its program's name, which is also how it is shown and stored.
    std::string_view name() const;
    static std::optional<TeXEngine> from_name(std::string_view name);

    Json to_json() const;
    static Result<TeXEngine> from_json(const Json& json);

    /// Its program, if that is in PATH.
    std::optional<Path> locate() const;
    /// The engine that a main document requires if it is installed, else the most usual one that is.
    static std::optional<TeXEngine> default_for(std::string_view document);
    /// The same for a document that requires `required`.
    static std::optional<TeXEngine> default_for(std::optional<TeXEngine> required);

    std::vector<std::string> args(const TeXJob& job) const;

private:
    Kind kind_;
};

/// The engine that a main document's packages and commands need; none if any will do.
std::optional<TeXEngine> required_engine(std::string_view document);

/// `required_engine` of one document as it changes from one compile to the next. It keeps the last text that
/// named none of the words that a requirement is made of, and of a text that differs from that one it reads
/// only around what differs. Any thread may ask; one that asks while another does reads the whole text.
class RequiredEngineCache {
public:
    std::optional<TeXEngine> required_engine(std::string document);

private:
    std::mutex mutex_;
    std::optional<std::string> plain_;
};

/// A file's name in a form that no TeX program takes for an option, a format or a command.
std::string as_file_argument(std::string_view name);

/// The TeX code that must precede a document for `CompileOptions::draft`.
inline constexpr std::string_view draft_prelude = R"(\PassOptionsToPackage{draft}{graphicx})";

/// The switches for `options` that the LaTeX engines and latexmk have in common.
void append_switches(std::vector<std::string>& arguments, const CompileOptions& options);
/// The engines' switch that allows shell escape, or that forbids even the distribution's short list of
/// programs.
std::string shell_escape_switch(const CompileOptions& options);

}  // namespace quorbin::core
