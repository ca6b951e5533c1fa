/*
 * Builds the engines' command lines and works out which engine a document needs. A quick search
 * for telling words spares most documents the closer look, which drops comments and matches the
 * commands themselves. RequiredEngineCache narrows the quick search to what changed since the last
 * text without such words. default_for then weighs the need against what is installed.
 */
#include "core/compiler/engine.h"

#include "os/search_path.h"
#include "support/json.h"
#include "support/regex.h"
#include "support/strings.h"

#include <algorithm>

namespace quorbin::core {

namespace {

std::vector<std::string> tectonic_args(const TeXJob& job) {
    // Tectonic deletes its log unless told to keep it, and the log is read for diagnostics after
    // the run.
    std::vector<std::string> arguments{"--keep-logs", "--keep-intermediates", "--outdir",
                                       job.output_folder.string()};
    if (job.options.synctex)
        arguments.push_back("--synctex");
    if (job.options.shell_escape)
        arguments.insert(arguments.end(), {"-Z", "shell-escape"});
    if (!job.options.stop_on_first_error)
        arguments.insert(arguments.end(), {"-Z", "continue-on-errors"});
    arguments.push_back(as_file_argument(job.document));
    return arguments;
}

std::vector<std::string> latex_args(const TeXJob& job) {
    // The job name fixes the names of the output files, which a draft's argument, being TeX code,
    // would not give. Nonstop mode keeps an error from waiting for input.
    std::vector<std::string> arguments{"-interaction=nonstopmode", "-file-line-error",
                                       "-output-directory=" + job.output_folder.string(),
                                       "-jobname=" + job.name};
    append_switches(arguments, job.options);
    arguments.push_back(shell_escape_switch(job.options));
    auto document = as_file_argument(job.document);
    // For `main.tex` a draft passes the prelude followed by `\input{main.tex}`.
    arguments.push_back(job.options.draft ? fmt::format("{}\\input{{{}}}", draft_prelude, document)
                                          : document);
    return arguments;
}

}  // namespace

std::string_view TeXEngine::name() const {
    // Indexed by kind_, so the order must match that of the kinds. The names also serve as program
    // names in locate and as the JSON form.
    constexpr std::array names{"tectonic", "pdflatex", "xelatex", "lualatex"};
    return names[kind_];
}

std::optional<TeXEngine> TeXEngine::from_name(std::string_view name) {
    for (TeXEngine engine : all) {
        if (engine.name() == name)
            return engine;
    }
    return std::nullopt;
}

Json TeXEngine::to_json() const {
    return name();
}

Result<TeXEngine> TeXEngine::from_json(const Json& json) {
    if (auto engine = from_name(json.as_string().value_or("")))
        return *engine;
    return fail(json.type_error("one of " + join(all, ", ", [](TeXEngine engine) { return engine.name(); })));
}

std::optional<Path> TeXEngine::locate() const {
    return os::find_in_path(name());
}

std::optional<TeXEngine> TeXEngine::default_for(std::string_view document) {
    return default_for(required_engine(document));
}

std::optional<TeXEngine> TeXEngine::default_for(std::optional<TeXEngine> required) {
    // A required engine that is not installed gives way to the first installed one in the list
    // below.
    if (required && required->locate())
        return required;
    for (TeXEngine engine : {PdfLaTeX, XeLaTeX, LuaLaTeX, Tectonic}) {
        if (engine.locate())
            return engine;
    }
    return std::nullopt;
}

std::vector<std::string> TeXEngine::args(const TeXJob& job) const {
    return kind_ == Tectonic ? tectonic_args(job) : latex_args(job);
}

namespace {

/// What every requirement names, one of these words: most documents, and a book that is compiled again and
/// again, name none, and so need no closer look.
constexpr std::array<std::string_view, 13> required_words{
    "directlua",    "onchar",      "luacode", "luatexja", "lua-ul",    "luamplib",    "fontspec",
    "unicode-math", "polyglossia", "xeCJK",   "mathspec", "babelfont", "setmainfont",
};
// This is 12, from `unicode-math`. RequiredEngineCache derives its margin from it, so a longer
// word widens that as well.
constexpr size_t longest_required_word =
    std::ranges::max(required_words, {}, [](std::string_view word) { return word.size(); }).size();

// May match too much, such as a word in a comment, which costs no more than the closer look in
// required_by_code.
bool names_a_required_word(std::string_view text) {
    static const Regex any_word(
        join(required_words, "|", [](std::string_view word) { return Regex::escape(word); }));
    return any_word.is_match(text);
}

/// `required_engine` of a document that names one of the words.
std::optional<TeXEngine> required_by_code(std::string_view document) {
    static const Regex needs_lua(
        R"(onchar\s*=|\\directlua|\\usepackage(?:\[[^\]]*\])?\{[^}]*\b(?:luacode|luatexja|lua-ul|luamplib)\b)");
    static const Regex needs_system_fonts(
        R"(\\usepackage(?:\[[^\]]*\])?\{[^}]*\b(?:fontspec|unicode-math|polyglossia|xeCJK|mathspec)\b)"
        R"(|\\babelfont|\\setmainfont)");
    auto code =
        join(lines(document), "\n", [](std::string_view line) { return line.substr(0, line.find('%')); });
    // Lua is asked first: LuaLaTeX can use system fonts as well, while XeLaTeX cannot run Lua.
    if (needs_lua.is_match(code))
        return TeXEngine::LuaLaTeX;
    if (needs_system_fonts.is_match(code))
        return TeXEngine::XeLaTeX;
    return std::nullopt;
}

}  // namespace

std::optional<TeXEngine> required_engine(std::string_view document) {
    if (!names_a_required_word(document))
        return std::nullopt;
    return required_by_code(document);
}

std::optional<TeXEngine> RequiredEngineCache::required_engine(std::string document) {
    std::optional<std::string> before;
    {
        std::scoped_lock lock(mutex_);
        // Taken out so that the search runs without the lock; a second thread meanwhile finds
        // nothing and searches its whole text. A text is stored again only if it names none of the
        // words.
        before = std::exchange(plain_, std::nullopt);
    }
    bool plain = false;
    if (before) {
        // What the two texts share at either end names none of the words, as the text before names none; a
        // word that the new text names lies across what differs, or within a word's length around it.
        const size_t prefix = common_prefix_size(*before, document);
        // The cap keeps the two ends from overlapping: from `aaa` to `aaaa` the prefix is 3, so
        // the suffix is 0 and not 3.
        const size_t suffix = std::min(common_suffix_size(*before, document),
                                       std::min(before->size(), document.size()) - prefix);
        // One letter typed at offset 500 of 1000 bytes gives a prefix and a suffix of 500, so the
        // search runs from 489 to 512, over 23 bytes. A word of 12 letters that touches the change
        // reaches at most 11 beyond it.
        const size_t from = prefix - std::min(prefix, longest_required_word - 1);
        const size_t to = std::min(document.size(), document.size() - suffix + longest_required_word - 1);
        plain = !names_a_required_word(std::string_view(document).substr(from, to - from));
    } else {
        plain = !names_a_required_word(document);
    }
    if (!plain)
        return required_by_code(document);
    std::scoped_lock lock(mutex_);
    plain_ = std::move(document);
    return std::nullopt;
}

// `-a.tex` becomes `./-a.tex`. A leading dash would be taken for a switch, and TeX reads a leading
// & as a format name and a backslash as code.
std::string as_file_argument(std::string_view name) {
    return fmt::format("{}{}", name.find_first_of("-&\\") == 0 ? "./" : "", name);
}

void append_switches(std::vector<std::string>& arguments, const CompileOptions& options) {
    if (options.stop_on_first_error)
        arguments.push_back("-halt-on-error");
    if (options.synctex)
        arguments.push_back("-synctex=1");
}

std::string shell_escape_switch(const CompileOptions& options) {
    // Without a word, TeX runs the few programs on the distribution's own list.
    return options.shell_escape ? "-shell-escape" : "-no-shell-escape";
}

}  // namespace quorbin::core
