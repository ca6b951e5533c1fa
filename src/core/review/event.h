#pragma once

#include "core/review/anchor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbin::core::review {

/// Milliseconds since the Unix epoch, as the files hold them.
using Timestamp = uint64_t;

enum class AuthorKind { Person, Agent };

struct Author {
    AuthorKind kind = AuthorKind::Person;
    std::string name;

    Json to_json() const;
    static Result<Author> from_json(const Json& json);
    bool operator==(const Author&) const = default;
};

/// One line of a thread's file. Lines are only ever added, so that git can merge two copies by their union.
struct Event {
    struct Open {
        Author by;
        std::string file;
        review::Anchor anchor;
        std::string body;
        std::optional<std::string> suggestion;
    };
    struct Reply {
        Author by;
        std::string body;
    };
    struct Resolve {
        Author by;
    };
    struct Reopen {
        Author by;
    };
    /// Takes the thread out of the review for good, whatever comes after. It is a line like the others, so
    /// that a reply written elsewhere meanwhile merges with it, and it reads as a resolve where deleting is
    /// not known.
    struct Delete {
        Author by;
    };
    struct Suggest {
        Author by;
        std::string text;
    };
    struct Applied {
        Author by;
    };
    struct Anchor {
        review::Anchor anchor;
    };
    struct Moved {
        std::string file;
    };
    using Action = std::variant<Open, Reply, Resolve, Reopen, Delete, Suggest, Applied, Anchor, Moved>;

    Timestamp at = 0;
    Action action;
};

/// Compact JSON and a line feed.
std::string line(const Event& event);

/// The events of a thread's file by their time, and in the file's order where that is equal. A line that
/// cannot be read, be it damaged or from a later version, is passed over.
std::vector<Event> events_in(std::string_view text);

}  // namespace quorbin::core::review
