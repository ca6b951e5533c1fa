/*
 * Chooses the .bib file that a cited Zotero item belongs in and appends the item's entry to it.
 * `add_to_project` reads the main document, lets `bib_target` pick a project path, resolves it and
 * hands the file to `add_to_bib`. That reads the file, looks for the key and writes the new text,
 * all under one lock for the process. `appended` works out the new text and touches no file.
 */
#include "zotero/bib.h"

#include "core/files.h"
#include "core/project/project.h"
#include "core/text_file.h"
#include "latex/bibtex/reader.h"
#include "latex/index/index.h"
#include "latex/scanner/arguments.h"
#include "latex/scanner/scanner.h"
#include "os/files.h"
#include "support/strings.h"

#include <fmt/core.h>

#include <algorithm>
#include <mutex>

namespace quorbin::zotero::bib {
namespace {

constexpr std::string_view bib_suffix = ".bib";

bool names_bibliography(std::string_view command) {
    return command == "bibliography" || command == "addbibresource";
}

/// The files that the main document names, as project paths, in text order.
std::vector<std::string> named_files(std::string_view main_text, std::string_view folder) {
    std::vector<std::string> candidates;
    const auto tokens = latex::scan(main_text);
    for (const auto& [command, argument] : latex::command_args(tokens, main_text, names_bibliography)) {
        for (const Range item : latex::split_args(main_text, argument)) {
            std::string written(slice(main_text, item));
            if (written.contains("://"))
                continue;
            // `\bibliography{refs}` may leave the suffix out: `refs` becomes `refs.bib`, and
            // `refs.bib` stays as it is.
            if (!written.ends_with(bib_suffix))
                written += bib_suffix;
            if (auto path = core::files::as_project(folder, written))
                candidates.push_back(std::move(*path));
        }
    }
    return candidates;
}

std::mutex& append_mutex() {
    // Never destroyed: a worker may still be appending while the program exits.
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

}  // namespace

std::string bib_target(std::string_view main_text, const latex::Index& index) {
    const std::vector<std::string> candidates = named_files(main_text, index.folder);
    if (!candidates.empty()) {
        // If the document names a.bib and b.bib and only b.bib is in the index, b.bib is taken. If
        // neither is, a.bib is, and `add_to_bib` creates it.
        const auto existing = std::ranges::find_if(
            candidates, [&](const std::string& path) { return index.files.contains(path); });
        return existing != candidates.end() ? *existing : candidates.front();
    }
    const auto bib =
        std::ranges::find_if(index.files, [](std::string_view path) { return path.ends_with(bib_suffix); });
    if (bib != index.files.end())
        return *bib;
    return index.folder.empty() ? std::string("references.bib")
                                : fmt::format("{}/references.bib", index.folder);
}

bool lists_own_references(std::string_view main_text) {
    const auto tokens = latex::scan(main_text);
    const bool names_file = std::ranges::any_of(tokens, [&](const latex::Token& token) {
        return token.kind == latex::TokenKind::Command && names_bibliography(slice(main_text, token.name));
    });
    return !names_file && std::ranges::any_of(tokens, [&](const latex::Token& token) {
        return token.kind == latex::TokenKind::Begin && slice(main_text, token.name) == "thebibliography";
    });
}

std::optional<std::string> appended(std::string_view text, std::string_view key, std::string_view entry) {
    // Compares the keys of parsed entries instead of searching the text, so `smith2020` is not
    // taken as present because of `smith2020a` or a mention in some field.
    const auto entries = latex::bibtex::entries(text, "");
    if (std::ranges::any_of(entries, [&](const auto& existing) { return existing.key == key; }))
        return std::nullopt;
    // One CRLF anywhere is enough for the whole result to be written with CRLF.
    const bool crlf = text.contains("\r\n");
    std::string result;
    if (!text.empty()) {
        // Line ends at the end are cut first, so that exactly one empty line comes before the
        // entry however many there were.
        result = trim_end(text, "\r\n");
        result += "\n\n";
    }
    result += entry;
    // Everything goes to "\n" first, since replacing that directly would turn each "\r\n" already
    // there into "\r\r\n".
    return crlf ? replace_all(replace_all(result, "\r\n", "\n"), "\n", "\r\n") : result;
}

Result<bool> add_to_bib(const Path& file, std::string_view key, std::string_view entry) {
    // Held from the read to the write. Two appends that started from the same text would otherwise
    // each write it with their own entry alone, and the later would undo the earlier.
    const std::scoped_lock lock(append_mutex());
    core::text_file::Decoded current;
    if (const auto found = os::metadata(file); !found) {
        // Only a missing file starts afresh; any other doubt must never cost the bibliography its entries.
        if (!found.error().is_not_found())
            return fail(found.error());
    } else {
        current = TRY(core::text_file::read(file));
    }
    // For a missing file `current` is still as it was made, with empty text, so the result is the
    // entry alone.
    const auto text = appended(current.text, key, entry);
    if (!text)
        return true;
    // Encoding comes before any folder or file is made, so a failure here leaves the disk as it
    // was.
    auto bytes = core::text_file::encode(*text, current.encoding);
    if (!bytes)
        return fail(Error(bytes.error()));
    if (file.has_parent_path())
        TRY(os::create_folders(file.parent_path()));
    TRY(os::write_atomic(file, *bytes));
    return false;
}

Added add_to_project(const core::Project& project, std::optional<std::string_view> main,
                     const latex::Index& index, std::string_view key, std::string_view entry) {
    // Stays empty if there is no main document or it can't be resolved or read. `bib_target` then
    // goes by the index alone.
    std::string main_text;
    if (main) {
        if (const auto file = project.resolve(*main)) {
            if (auto read = core::text_file::read(*file))
                main_text = std::move(read->text);
        }
    }
    std::string target = bib_target(main_text, index);
    // Resolved before `target` is moved into the result. If this fails, `present` carries the
    // error and `target` still says which file was meant.
    const auto file = project.resolve(target);
    return {.target = std::move(target),
            .present = file ? add_to_bib(*file, key, entry) : fail(file.error()),
            .unread = lists_own_references(main_text)};
}

}  // namespace quorbin::zotero::bib
