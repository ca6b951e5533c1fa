/*
 * Rewrites the file names in LaTeX source so that they still reach a file after it or its folder
 * has moved. Planning scans the text for commands that name files, splits their arguments into
 * names and retargets each one on its own: the name is resolved to a project path, matched against
 * the moved files and written again relative to where it was found. The edits carry offsets into
 * the scanned text, so they can be applied only to that same text, in the order planned. The image
 * folders that retargeting searches are read from the source separately.
 */
#include "latex/references/references.h"

#include "core/files.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/environments.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"

namespace quorbin::latex::references {

namespace files = core::files;

namespace {

// The kind decides which extensions are tried and whether the image folders are searched. A
// command that gives none is skipped by `plan`.
std::optional<FileKind> kind_named_by(std::string_view command) {
    // `\includeonly` names the chapters that `\include` reads: one left behind drops its chapter.
    if (command == "input" || command == "include" || command == "subfile" || command == "includeonly")
        return FileKind::Source;
    if (command == "includegraphics")
        return FileKind::Image;
    if (command == "bibliography" || command == "addbibresource")
        return FileKind::Bibliography;
    return std::nullopt;
}

std::vector<std::string> candidates(const std::string& path, FileKind kind) {
    if (kind == FileKind::Bibliography)
        return {path, path + ".bib"};
    return kind == FileKind::Image ? files::graphics_candidates(path) : files::tex_candidates(path);
}

/// The moved file that a reference means.
struct Target {
    std::string base;       ///< The folder in which the reference finds it.
    std::string extension;  ///< What TeX added to find it, with the dot.
    std::string new_path;
};

std::optional<Target> moved_target(std::string_view name, FileKind kind, const std::string& base,
                                   const Move& move) {
    auto path = files::as_project(base, name);
    if (!path)
        return std::nullopt;
    // With the folder `bib` moved, the name `bib/main` has the candidates `bib/main` and
    // `bib/main.bib`, both under that folder. Only the one listed in the project's files counts,
    // here the second, which leaves ".bib" as the added extension.
    for (const auto& candidate : candidates(*path, kind)) {
        auto new_path = files::renamed(candidate, move.from, move.to);
        if (new_path && move.files.contains(candidate))
            return Target{base, candidate.substr(path->size()), std::move(*new_path)};
    }
    return std::nullopt;
}

/// The shortest way to write the target: in its image folder while it is still there, else in `main`.
std::string written_path(const Target& target, std::string_view main) {
    if (target.base != main)
        if (auto inside = strip_prefix(target.new_path, target.base + "/"))
            return std::string(*inside);
    return files::as_written(main, target.new_path);
}

/// The names of files that a command's argument holds. A list may run over lines, with comments between its
/// names, and so may the one name of a bibliography resource, which can hold a comma.
std::vector<Range> names_in(std::string_view text, std::string_view command, Range argument) {
    if (command == "bibliography" || command == "includeonly")
        return split_args(text, argument);
    return command == "addbibresource" ? uncommented(text, argument) : std::vector{argument};
}

bool ends_with_graphicspath(std::string_view text) {
    // Blanks may stand between the command and its brace. A backslash before the match makes it a
    // line break followed by the plain word, not the command.
    auto before = strip_suffix(trim_end(text), "\\graphicspath");
    return before && !before->ends_with('\\');
}

}  // namespace

std::optional<std::string> retarget(std::string_view written, FileKind kind, const Folders& folders,
                                    const Move& move) {
    auto main = files::normalize(folders.main);
    // A name holding one of these characters is not a literal path, as `#1/plot` in a macro's
    // body, so it is left as it is.
    if (!main || written.empty() || written.starts_with('/') ||
        written.find_first_of("#$\\~") != written.npos)
        return std::nullopt;

    auto target = moved_target(written, kind, *main, move);
    if (kind == FileKind::Image) {
        // The main document's folder has been tried first; an image folder is used only while
        // there is no target, so the first match wins.
        for (const auto& folder : folders.images)
            if (auto base = files::as_project(*main, folder); base && !target)
                target = moved_target(written, kind, *base, move);
    }
    if (!target)
        return std::nullopt;

    // `refs` found as `refs.bib` and moved to `lit.bib` is written `lit`. A new name with another
    // extension keeps it in full.
    std::string text(without_suffix(written_path(*target, *main), target->extension));
    if (written.starts_with("./") && !text.starts_with("../"))
        text.insert(0, "./");
    if (text == written)
        return std::nullopt;
    return text;
}

std::vector<Edit> plan(std::string_view text, const Folders& folders, const Move& move) {
    std::vector<Edit> edits;
    size_t line = 1;
    size_t counted = 0;
    Scanner scanner(text);
    while (auto token = scanner.next()) {
        auto command = slice(text, token->name);
        auto kind = token->kind == TokenKind::Command ? kind_named_by(command) : std::nullopt;
        if (!kind)
            continue;
        for (const Range name : names_in(text, command, token->argument)) {
            // Only the line breaks since the last name are counted, which relies on names coming
            // in ascending order.
            line += count_occurrences(slice(text, {counted, name.start}), "\n");
            counted = name.start;
            auto written = slice(text, name);
            if (auto replacement = retarget(written, *kind, folders, move))
                edits.push_back({std::string(written), std::move(*replacement), line, name});
        }
    }
    return edits;
}

// In `\input{a}`, replacing the range 7 to 8 with `b` copies the first seven characters, adds `b`
// and then the closing brace. Edits out of order or overlapping would break the copying between
// them.
std::string apply(std::string_view text, std::span<const Edit> edits) {
    std::string result;
    size_t copied = 0;
    for (const auto& edit : edits) {
        result.append(slice(text, {copied, edit.range.start})).append(edit.new_text);
        copied = edit.range.end;
    }
    result.append(slice_from(text, copied));
    return result;
}

std::vector<std::string> graphics_folders(std::string_view text) {
    Scanner scanner(text);
    while (auto token = scanner.next())
        if (token->kind == TokenKind::Open && ends_with_graphicspath(slice_to(text, token->span.start)))
            break;

    std::vector<std::string> folders;
    // The outer brace is already consumed, so each folder is an opening and a closing brace in
    // direct succession. The outer closing brace, any other token between them or the end of the
    // text ends the list, keeping the folders found so far.
    while (true) {
        auto open = scanner.next();
        auto close = scanner.next();
        if (!open || !close || open->kind != TokenKind::Open || close->kind != TokenKind::Close)
            return folders;
        folders.emplace_back(slice(text, {open->span.end, close->span.start}));
    }
}

std::vector<std::string> preamble_graphics_folders(std::string_view text) {
    const auto begin = begin_document(text);
    return begin ? graphics_folders(slice_to(text, begin->start)) : std::vector<std::string>();
}

}  // namespace quorbin::latex::references
