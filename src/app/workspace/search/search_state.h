#pragma once

#include "latex/search/matcher.h"
#include "platform/entity/entity.h"
#include "platform/task/task.h"
#include "platform/window/window_handle.h"
#include "support/range.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorbin::tamsi::base::input {
class InputBaseState;
}

namespace quorbin::application::search {

struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Searching {
    bool operator==(const Searching&) const = default;
};
struct Done {
    /// The hit budget ran out.
    bool truncated = false;
    bool operator==(const Done&) const = default;
};
struct Invalid {
    std::string message;
    bool operator==(const Invalid&) const = default;
};
using Status = std::variant<Idle, Searching, Done, Invalid>;

/// The heading of a file's hits.
struct FileRow {
    std::string path;
    std::string name;
    /// With its trailing "/"; empty at the project's root.
    std::string folder;
    size_t count = 0;
};

struct MatchRow {
    std::string path;
    std::string snippet;
    Range highlight;
    /// From 0.
    size_t line = 0;
    /// In the file's text.
    Range range;
};

using ResultRow = std::variant<FileRow, MatchRow>;
using Rows = std::shared_ptr<const std::vector<ResultRow>>;

/// The search side panel. Made at its first opening, and kept when it closes.
struct Panel {
    explicit Panel(Context& window);

    /// The options in force. Its text is not used: the field's is.
    latex::search::Query query;
    Status status = Idle{};
    /// Dropping it cancels the search.
    Task<> task;
    Entity<tamsi::base::input::InputBaseState> query_input;
    Entity<tamsi::base::input::InputBaseState> replace_input;
    Rows rows = std::make_shared<const std::vector<ResultRow>>();
    /// Moves on with every new search and with closing; only a search of the current one delivers.
    std::uint64_t generation = 0;
    /// As measured in the last frame, 0 before.
    std::shared_ptr<float> width = std::make_shared<float>(0);
    size_t file_count = 0;
    size_t match_count = 0;
    /// The open file as the delivered search read it: its path and the editor's generation of its text. None
    /// when no file was open.
    std::optional<std::pair<std::string, std::uint64_t>> searched_open;
    /// "Replace all" was asked for while the counts were older than the files: the window to ask in once the
    /// search of the files as they stand delivers, the query asked about, which another query drops, and the
    /// counts of a prompt already accepted, if any.
    struct PendingAsk {
        WindowHandle window;
        latex::search::Query query;
        std::optional<std::string> accepted;
    };
    std::optional<PendingAsk> ask_when_done;
    bool show_replace = false;
};

/// The rows of the hits: each file's own, then one for each of its hits.
std::vector<ResultRow> rows_of(std::vector<latex::search::FileHits> files);

/// What the status line says.
std::string status_text(const Panel& panel);

/// How many pixels wide the text of a row of a panel this wide may be.
float text_room(float width);

/// How many characters of a snippet a row of a panel this wide shows, at least, by an average letter.
size_t fitting_chars(float width);

}  // namespace quorbin::application::search
