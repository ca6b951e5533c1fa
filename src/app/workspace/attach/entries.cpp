/*
 * Decides from the paths and the clipboard alone what a drop or a paste may bring into the
 * document. One usable file is enough for a drop, while a paste of files is taken only if all of
 * them are images. What comes out is the list that `Layout::import` works through.
 */
#include "app/workspace/attach/entries.h"

#include "support/utf8.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::application::attach {

namespace figures = latex::figures;

namespace {

Kind kind_of(const Path& path) {
    // A path that is not UTF-8 counts as unusable whatever its ending; `Layout::import` passes it
    // over by the same test.
    return utf8::is_valid(path.native()) ? figures::kind(path.native()) : Kind::Other;
}

}  // namespace

std::string_view drop_refusal() {
    return "Drop an image (pdf, png, jpg, jpeg, eps) or a .tex file.";
}

std::optional<std::vector<Source>> dropped_sources(std::span<const Path> paths) {
    if (std::ranges::none_of(paths, [](const Path& path) { return kind_of(path) != Kind::Other; }))
        return std::nullopt;
    // Files of other kinds stay in the list, since `Layout::import` passes over them.
    return std::vector<Source>(paths.begin(), paths.end());
}

std::optional<std::vector<Source>> pasted_sources(const ClipboardItem& item) {
    if (!item.paths.empty()) {
        if (!std::ranges::all_of(item.paths, [](const Path& path) { return kind_of(path) == Kind::Graphic; }))
            return std::nullopt;
        return std::vector<Source>(item.paths.begin(), item.paths.end());
    }
    if (item.image && !item.text)
        return std::vector<Source>{Pasted{item.image->bytes}};
    return std::nullopt;
}

bool is_image(const Source& source) {
    const auto* path = std::get_if<Path>(&source);
    return !path || kind_of(*path) == Kind::Graphic;
}

std::string input_line(std::string_view path) {
    // The match is exact: `a.tex` gives `\input{a}`, but `a.TEX` keeps its ending.
    if (path.ends_with(".tex"))
        path.remove_suffix(4);
    return fmt::format("\\input{{{}}}", path);
}

}  // namespace quorbin::application::attach
