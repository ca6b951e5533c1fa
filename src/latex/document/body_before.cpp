#include "latex/document/body_before.h"

#include "core/files.h"
#include "core/text_file.h"
#include "latex/document/link.h"
#include "latex/document/place.h"
#include "latex/document/preamble_files.h"
#include "latex/scanner/environments.h"

#include <algorithm>
#include <vector>

namespace quorbin::latex {
namespace {

using includes::Place;

// A book is some megabytes of source over a few levels of files; these keep files that include each other
// under other names, or a huge file input by mistake, from growing the text without end.
constexpr std::size_t max_depth = 16;
constexpr std::size_t max_size = 64 << 20;

class Before {
public:
    Before(std::string_view main, std::string_view target, const FileReader& reader, std::stop_token stop)
        : root_(core::files::parent(main)), target_(target), reader_(reader), stop_(std::move(stop)) {
        stack_.emplace_back(main);
    }

    std::optional<std::string> run(std::string_view main_text) {
        const auto begin = begin_document(main_text);
        if (!begin)
            return std::nullopt;
        splice(main_text, begin->end, {root_}, 0);
        if (!found_ || failed_)
            return std::nullopt;
        return std::move(text_);
    }

private:
    /// Appends `text` from `from` with its inputs followed, up to the target if it is met.
    void splice(std::string_view text, std::size_t from, const Place& place, std::size_t depth) {
        std::size_t at = from;
        for (const PlacedLink& placed : placed_links(text)) {
            if (placed.range.start < at)
                continue;
            if (stop_.stop_requested()) {
                failed_ = true;
                return;
            }
            const auto reach = place.reach(placed.link, root_);
            if (!reach || reach->subfile)
                continue;
            for (const std::string& path : includes::tex_paths(reach->base, reach->name)) {
                if (path == target_) {
                    append(text.substr(at, placed.range.start - at));
                    found_ = true;
                    return;
                }
                auto bytes = reader_(path);
                if (!bytes)
                    continue;
                auto decoded = core::text_file::decode(*bytes);
                if (!decoded)
                    break;
                append(text.substr(at, placed.range.start - at));
                at = placed.range.end;
                if (depth + 1 > max_depth) {
                    failed_ = true;
                    return;
                }
                // A file on its own include path is an error to TeX; it reads nothing more of it here.
                if (std::ranges::find(stack_, path) == stack_.end()) {
                    stack_.push_back(path);
                    append("\n");
                    splice(decoded->text, 0, reach->place_of(path), depth + 1);
                    append("\n");
                    stack_.pop_back();
                }
                if (found_ || failed_)
                    return;
                break;
            }
        }
        append(text.substr(std::min(at, text.size())));
    }

    void append(std::string_view piece) {
        if (text_.size() + piece.size() > max_size)
            failed_ = true;
        else
            text_.append(piece);
    }

    std::string root_;
    std::string_view target_;
    const FileReader& reader_;
    std::stop_token stop_;
    std::vector<std::string> stack_;
    std::string text_;
    bool found_ = false;
    bool failed_ = false;
};

}  // namespace

std::optional<std::string> body_before(std::string_view main, std::string_view target,
                                       const FileReader& reader, std::stop_token stop) {
    if (main == target)
        return std::nullopt;
    const auto bytes = reader(main);
    if (!bytes)
        return std::nullopt;
    const auto decoded = core::text_file::decode(*bytes);
    if (!decoded)
        return std::nullopt;
    return Before(main, target, reader, std::move(stop)).run(decoded->text);
}

}  // namespace quorbin::latex
