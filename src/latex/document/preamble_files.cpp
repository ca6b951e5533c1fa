/*
 * Splices the text of project files into a preamble in place of the commands that load them.
 * `placed_links` finds those commands with their byte ranges, then a `Gathering` goes through
 * them: `splice` copies the text between links, and `append` recurses into each file found.
 * Lookups go through `look`, which records the paths, so the result tells which files it depends
 * on and which ones the reader must learn of before another run.
 */
#include "latex/document/preamble_files.h"

#include "core/files.h"
#include "latex/document/place.h"
#include "latex/syntax/parse.h"
#include "support/strings.h"
#include "syntax/cursor.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::latex {
namespace {

using includes::Link;
using includes::Place;

// A preamble nests a few files deep and holds some kilobytes; these are far beyond that, and keep files that
// include each other under other names, or a huge file input by mistake, from growing the text without end.
constexpr size_t max_depth = 16;
// Bounds the summed bytes of the spliced files, 4 MiB; the head itself is not counted.
constexpr size_t max_size = 4 << 20;

// Without this break, a spliced text that follows a line ending in a `%` comment would become part
// of the comment.
void end_line(std::string& out) {
    if (!out.empty() && out.back() != '\n')
        out.push_back('\n');
}

class Gathering {
public:
    // `read` is kept by reference and must outlive the object; `main` is copied.
    Gathering(std::string_view main, const PreambleReader& read)
        : root_(core::files::parent(main)), main_(main), read_(read) {}

    GatheredPreamble run(const PreambleFile& head) {
        // With the main file on the stack from the start, a file that inputs it back adds nothing.
        stack_.emplace_back(main_);
        splice(head, {root_}, 0);
        // `look` adds a path at each lookup, so repeats are common, and `unique` drops only
        // neighbours. The result is moved out at the end, so an object serves one run.
        std::ranges::sort(result_.files);
        result_.files.erase(std::ranges::unique(result_.files).begin(), result_.files.end());
        return std::move(result_);
    }

private:
    /// Appends `file`'s text with its links followed.
    void splice(const PreambleFile& file, const Place& place, size_t depth) {
        const std::string_view text = file.text;
        // The first byte of `text` not yet copied. A link that is not followed leaves it alone, so
        // its command is copied with the next stretch or the tail.
        size_t at = 0;
        for (const PlacedLink& placed : file.links) {
            if (placed.range.start < at)
                continue;
            // A subfile's command stays in the text as written.
            if (const auto reach = place.reach(placed.link, root_); reach && !reach->subfile) {
                for (const std::string& path : includes::tex_paths(reach->base, reach->name)) {
                    // A path not known yet is passed over like a missing one, so a later candidate
                    // may be taken for now; `unknown` shows that the result is provisional.
                    const auto found = look(path);
                    if (!found)
                        continue;
                    // From here on the command is gone from the output, even if `append` then adds
                    // nothing because of a limit or a cycle.
                    result_.text.append(slice(text, {at, placed.range.start}));
                    at = placed.range.end;
                    append(path, found, reach->place_of(path), depth + 1, false);
                    break;
                }
            } else if (const auto* package = std::get_if<Link::Package>(&placed.link.target);
                       package && package->extension == "sty") {
                std::vector<std::pair<std::string, std::shared_ptr<const PreambleFile>>> styles;
                std::vector<std::string_view> others;
                for (const std::string& name : package->names) {
                    // Styles are looked up from the main document's folder, whatever the place of
                    // the file that loads them.
                    const auto path = core::files::as_project(root_, fmt::format("{}.sty", name));
                    auto found = path ? look(*path) : nullptr;
                    if (found)
                        styles.emplace_back(*path, std::move(found));
                    else
                        others.push_back(name);
                }
                if (styles.empty())
                    continue;
                // The packages of the TeX installation stay where they were loaded.
                if (others.empty()) {
                    result_.text.append(slice(text, {at, placed.range.start}));
                } else {
                    result_.text.append(slice(text, {at, placed.names.start}))
                        .append(fmt::format("{{{}}}", join(others, ",")))
                        .append(slice(text, {placed.names.end, placed.range.end}));
                }
                at = placed.range.end;
                for (const auto& [path, style] : styles)
                    append(path, style, {root_}, depth + 1, true);
            }
        }
        // `substr` throws for a start past the end, hence the `min`.
        result_.text.append(text.substr(std::min(at, text.size())));
    }

    /// A package's own commands have `@` in their names.
    void append(const std::string& path, const std::shared_ptr<const PreambleFile>& file, const Place& place,
                size_t depth, bool package) {
        if (depth > max_depth || size_ + file->text.size() > max_size) {
            result_.complete = false;
            return;
        }
        // The stack holds just the files being spliced now, so a file input twice in a row is put
        // in twice, while one that reaches itself is cut off.
        if (std::ranges::find(stack_, path) != stack_.end())
            return;
        size_ += file->text.size();
        stack_.push_back(path);
        end_line(result_.text);
        if (package)
            result_.text.append("\\makeatletter\n");
        splice(*file, place, depth);
        end_line(result_.text);
        if (package)
            result_.text.append("\\makeatother\n");
        stack_.pop_back();
    }

    /// Null for a file that is not there, or not known yet.
    std::shared_ptr<const PreambleFile> look(const std::string& path) {
        // Recorded before the read, so that missing files are listed too.
        result_.files.push_back(path);
        auto known = read_(path);
        // An empty optional means not known yet. A file known to be missing comes back below as a
        // null pointer and does not enter `unknown`.
        if (!known) {
            if (std::ranges::find(result_.unknown, path) == result_.unknown.end())
                result_.unknown.push_back(path);
            return nullptr;
        }
        return *known;
    }

    std::string root_;
    std::string main_;
    const PreambleReader& read_;
    std::vector<std::string> stack_;
    size_t size_ = 0;
    GatheredPreamble result_;
};

}  // namespace

std::vector<PlacedLink> placed_links(std::string_view text) {
    std::vector<PlacedLink> links;
    const auto tree = parse(text);
    // Without a tree there are no links, and `splice` copies the text unchanged.
    if (!tree)
        return links;
    syntax::walk(tree->root(), [&](syntax::Node node) {
        if (auto link = includes::Link::of(node, text)) {
            // Other links get an empty range here; `splice` reads `names` for packages alone.
            const auto names = node.kind() == "package_include" ? node.field("paths") : std::nullopt;
            links.push_back({node.range(), std::move(*link), names ? names->range() : Range()});
            return syntax::Visit::Skip;
        }
        return is_skipped(node.kind()) ? syntax::Visit::Skip : syntax::Visit::Descend;
    });
    return links;
}

std::shared_ptr<const PreambleFile> PreambleFile::of(std::string text) {
    // The links must be found before `text` is moved from.
    auto links = placed_links(text);
    return std::make_shared<const PreambleFile>(PreambleFile{std::move(text), std::move(links)});
}

GatheredPreamble gather_preamble(std::string_view main, const PreambleFile& head,
                                 const PreambleReader& read) {
    return Gathering(main, read).run(head);
}

}  // namespace quorbin::latex
