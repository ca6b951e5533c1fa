/*
 * Turns one message of a TeX log into advice, with an engine to switch to or a file to install
 * where that applies. hint_for tries its cases in a fixed order and stops at the first that
 * matches, so the order of the tests is part of the result. The helpers cut file and font names
 * out of the message by the fixed wording around them, and missing files are then compared with
 * the project's paths. No state is kept between calls.
 */
#include "core/toolchain/hints.h"

#include "os/wording.h"
#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>

namespace quorbin::core::hints {

namespace {

using Paths = std::span<const std::string>;

// Takes the first `open` and the first `close` after it. None if either mark is missing.
std::optional<std::string_view> quoted(std::string_view text, std::string_view open, std::string_view close) {
    auto opened = split_once(text, open);
    auto closed = opened ? split_once(opened->second, close) : std::nullopt;
    return closed ? std::optional(closed->first) : std::nullopt;
}

// The last test wants both words, because fontspec alone also occurs in “File `fontspec.sty' not
// found”, which is a missing file.
bool needs_unicode_engine(std::string_view message) {
    return message.contains("requires either XeTeX or LuaTeX") ||
           message.contains("Fatal Package fontspec Error") ||
           (message.contains("fontspec") && message.contains("XeTeX"));
}

Hint missing_font(std::string_view font) {
    auto slug = join(split_whitespace(unicode::to_lower(font)), "-");
    return {.text = fmt::format(os::wording::missing_font, font, slug)};
}

Hint missing_biber(TeXEngine engine) {
    if (engine == TeXEngine::Tectonic)
        return {.text = std::string(os::wording::tectonic_lacks_biber)};
    return {.text = "Install biber with your TeX distribution (`sudo tlmgr install biber` on TeX Live, the "
                    "MiKTeX Console on MiKTeX), or write `\\usepackage[backend=bibtex]{biblatex}` to use "
                    "bibtex instead."};
}

std::optional<std::string_view> missing_file_name(std::string_view message) {
    auto name = quoted(message, "File `", "' not found");
    return name ? name : quoted(message, "Unable to load picture or PDF file '", "'");
}

bool any_ends_with(Paths paths, std::string_view name) {
    return std::ranges::any_of(paths, [&](const std::string& path) { return path.ends_with(name); });
}

/// Whether `asked` is `path`, with or without its extension.
bool names(std::string_view asked, std::string_view path) {
    // What is left of the path after `asked` must be nothing or begin with a dot: fig/plot matches
    // fig/plot.pdf, but not fig/plot2.pdf.
    return consume_prefix(path, asked) && (path.empty() || path.starts_with('.'));
}

// An exact match anywhere gives null, since case is then not the trouble. The pointer leads into
// `paths`.
const std::string* in_other_case(std::string_view asked, Paths paths) {
    if (std::ranges::any_of(paths, [&](const auto& path) { return names(asked, path); }))
        return nullptr;
    auto lower = unicode::to_lower(asked);
    auto found =
        std::ranges::find_if(paths, [&](const auto& path) { return names(lower, unicode::to_lower(path)); });
    return found == paths.end() ? nullptr : &*found;
}

std::optional<std::string_view> package_stem(std::string_view file) {
    for (auto extension : {".sty", ".cls", ".def", ".bst", ".bbx", ".cbx", ".fd"}) {
        if (auto stem = strip_suffix(file, extension))
            return stem;
    }
    return std::nullopt;
}

Hint missing_file(std::string_view asked, TeXEngine engine, Paths paths) {
    // A name without a colon comes back unchanged and must not match here, or a file that is in
    // the project would get the advice about colons. With one, fig:a.png is found as
    // img/fig_a.png.
    if (auto replaced = replace_all(asked, ":", "_"); replaced != asked && any_ends_with(paths, replaced))
        return {.text = fmt::format(os::wording::colon_in_name, asked, replaced)};
    if (const auto* path = in_other_case(asked, paths)) {
        return {.text = fmt::format("The project has “{}”, but the source asks for “{}”. File names are "
                                    "case-sensitive on most systems: match the case in the source.",
                                    *path, asked)};
    }
    // The extension tells a package file from the user's own, such as an image. A package file
    // that the project holds also gets the advice on paths.
    auto stem = package_stem(asked);
    if (!stem || any_ends_with(paths, asked)) {
        return {.text = fmt::format("“{}” is not in the project. Upload it or fix the path (paths are "
                                    "case-sensitive and relative to the main document).",
                                    asked)};
    }
    if (engine == TeXEngine::Tectonic) {
        return {.text =
                    fmt::format("“{}” is not in Tectonic's bundle, or the bundle could not be downloaded. "
                                "Tectonic fetches packages on demand, so check your network connection, or "
                                "install TeX Live and switch the compiler to pdfLaTeX in Project settings.",
                                asked)};
    }
    // Only this hint fills `file`, and with the full name, such as siunitx.sty.
    return {.text = fmt::format(os::wording::missing_package, asked, *stem), .file = std::string(asked)};
}

}  // namespace

std::optional<Hint> hint_for(std::string_view message, TeXEngine engine, std::optional<TeXEngine> required,
                             Paths paths) {
    if (engine == TeXEngine::PdfLaTeX && needs_unicode_engine(message)) {
        return Hint{.text =
                        "This document needs XeLaTeX or LuaLaTeX: change the compiler in Project settings.",
                    .engine = required.value_or(TeXEngine::LuaLaTeX)};
    }
    if (auto font = quoted(message, "The font \"", "\" cannot be found"))
        return missing_font(*font);
    if (message.starts_with("biber is not installed"))
        return missing_biber(engine);
    if (auto asked = missing_file_name(message))
        return missing_file(*asked, engine, paths);
    // Every engine but pdfLaTeX serves a document that asks for XeLaTeX.
    if (required && *required != engine &&
        (*required == TeXEngine::LuaLaTeX || engine == TeXEngine::PdfLaTeX)) {
        // This case ignores the wording of the message, so it must stay last or it would hide the
        // advice above. Under LuaLaTeX a document that asks for XeLaTeX gets no hint; the reverse
        // does.
        return Hint{.text =
                        fmt::format("The preamble needs {} (fontspec or Lua code), but the compiler is {}.",
                                    display_name(*required), display_name(engine)),
                    .engine = required};
    }
    return std::nullopt;
}

std::string_view display_name(TeXEngine engine) {
    switch (static_cast<TeXEngine::Kind>(engine)) {
    case TeXEngine::Tectonic: return "Tectonic";
    case TeXEngine::PdfLaTeX: return "pdfLaTeX";
    case TeXEngine::XeLaTeX: return "XeLaTeX";
    case TeXEngine::LuaLaTeX: return "LuaLaTeX";
    }
    // Reached only by a value that is none of the four kinds above.
    return engine.name();
}

}  // namespace quorbin::core::hints
