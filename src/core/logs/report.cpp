/*
 * Turns the errors and warnings of a compile into cards with project paths, source places and
 * advice. The constructor first makes the distinct cards, then splits the log into lines, and for
 * each card looks for the error's site before it asks for advice, which may depend on the name
 * found there. Advice is remembered across the cards of one report, so their order decides which
 * card gets it.
 */
#include "core/logs/report.h"

#include "core/compiler/log_parser.h"
#include "core/files.h"
#include "os/files.h"
#include "os/search_path.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <set>
#include <tuple>

namespace quorbin::core::logs {

namespace {

/// A message, its file and its line.
using CardKey = std::tuple<std::string, std::optional<std::string>, std::optional<uint32_t>>;

std::vector<Card> distinct_cards(const CompilationResult& result, const Locator& locator) {
    std::vector<Card> cards;
    std::set<CardKey> seen;
    // Errors go first, so if a warning has the same message, file and line as an error, the
    // warning is left out.
    for (const auto* diagnostics : {&result.errors, &result.warnings}) {
        for (const auto& diagnostic : *diagnostics) {
            Card card{diagnostic};
            // The kind must be settled before the fallback below, or a bad box that names no file
            // could be put in the main document.
            if (is_bad_box(trim_start(card.message)))
                card.kind = DiagnosticKind::BadBox;
            if (card.file)
                card.project_file = locator.project_file(*card.file);
            else if (card.kind == DiagnosticKind::Error)
                card.project_file = locator.main;
            // The project path is preferred for the key, so "./a.tex" and "a.tex" on the same line
            // make one card if both lead to the same project file.
            if (seen.emplace(card.message, card.project_file ? card.project_file : card.file, card.line)
                    .second)
                cards.push_back(std::move(card));
        }
    }
    return cards;
}

/// Hands out each piece of advice once.
class Adviser {
public:
    Adviser(std::string_view log, TeXEngine engine, std::optional<TeXEngine> required,
            std::span<const std::string> project_files)
        : log_(log), engine_(engine), required_(required), project_files_(project_files) {}

    std::optional<hints::Hint> advise(const Card& card) {
        auto hint = hints::hint_for(card.message, engine_, required_, project_files_);
        if (!hint && card.site && card.site->name) {
            // Unwrapping goes through the whole log, so it waits for the first card that needs it
            // and is kept for later ones.
            if (!unwrapped_)
                unwrapped_.emplace(log_);
            if (auto text = missing_package_hint(*card.site->name, *unwrapped_))
                hint = hints::Hint{.text = std::move(*text)};
        }
        if (!hint || !given_.insert(hint->text).second)
            return std::nullopt;
        // The advice stays without an engine that cannot be located; only the engine is taken out
        // of it.
        if (hint->engine && !hint->engine->locate())
            hint->engine.reset();
        return hint;
    }

private:
    std::string_view log_;
    TeXEngine engine_;
    std::optional<TeXEngine> required_;
    std::span<const std::string> project_files_;
    std::optional<UnwrappedLog> unwrapped_;
    std::set<std::string> given_;
};

std::optional<packages::Manager> installed_manager() {
    // TeX Live's tool wins if both are on the search path.
    if (auto program = os::find_in_path("tlmgr"))
        return packages::Manager{packages::Manager::TexLive, *program};
    if (auto program = os::find_in_path("mpm"))
        return packages::Manager{packages::Manager::MiKTeX, *program};
    return std::nullopt;
}

// Warnings and bad boxes are left out, and the file is the one that the diagnostic names, not the
// project path.
std::set<CardKey> error_keys(const Report& report) {
    std::set<CardKey> keys;
    for (const auto& card : report.cards)
        if (card.kind == DiagnosticKind::Error)
            keys.emplace(card.message, card.file, card.line);
    return keys;
}

}  // namespace

std::optional<std::string> Locator::project_file(std::string_view file) const {
    // Links and ".." are resolved on both sides before they are compared. With the root /p and the
    // folder /p/build, "../x.tex" gives "x.tex", while "../../x.tex" lies outside and gives none.
    auto path = os::canonical(folder / trim(file));
    auto base = os::canonical(root);
    if (!path || !base)
        return std::nullopt;
    auto relative = os::strip_prefix(*path, *base);
    if (!relative || !os::is_file(*path))
        return std::nullopt;
    auto shown = os::display(*relative);
    if (!files::is_project_path(shown))
        return std::nullopt;
    return shown;
}

std::string Card::title() const {
    // The full stop goes before the name is added: "Undefined control sequence." becomes
    // "Undefined control sequence: \foo".
    return site && site->name ? fmt::format("{}: {}", trim_end(message, "."), *site->name) : message;
}

std::string Card::location() const {
    if (!project_file && !file)
        return {};
    auto name = project_file ? *project_file : os::file_name(*file).value_or(*file);
    return line ? fmt::format("{}:{}", name, *line) : name;
}

std::string Card::copy_text() const {
    auto place = location();
    return place.empty() ? title() : fmt::format("{}: {}", place, title());
}

// `result` is declared before `cards` and so is filled first; distinct_cards would read an empty
// result if the two fields changed places.
Report::Report(CompilationResult compiled, std::optional<std::string_view> log,
               std::optional<TeXEngine> required_engine, std::span<const std::string> project_files,
               const Locator& locator)
    : result(std::move(compiled)), cards(distinct_cards(result, locator)) {
    auto text = log ? utf8::decode_lossy(*log)
                    : utf8::decode_lossy(result.standard_output + "\n" + result.standard_error);
    for (auto line : quorbin::lines(text))
        lines.emplace_back(line);

    // The adviser keeps views of the text and of the project files, so both must outlive it.
    Adviser adviser(text, result.engine, required_engine, project_files);
    for (auto& card : cards) {
        if (card.kind == DiagnosticKind::Error && card.line)
            card.site = ErrorSite::find(lines, card.message, *card.line, card.file.value_or(""));
        card.hint = adviser.advise(card);
    }
    if (result.engine != TeXEngine::Tectonic)
        manager = installed_manager();
}

bool Report::same_errors(const Report& other) const {
    return error_keys(*this) == error_keys(other);
}

}  // namespace quorbin::core::logs
