#pragma once

#include "core/review/event.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::core::review {

/// 8 to 32 digits and lower-case letters, and so always a safe file name. Generated ones sort by age.
class ThreadId {
public:
    static ThreadId generate();
    static std::optional<ThreadId> parse(std::string_view text);

    const std::string& text() const { return text_; }
    auto operator<=>(const ThreadId&) const = default;

private:
    explicit ThreadId(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

struct Message {
    Author by;
    std::string body;
    Timestamp at = 0;

    bool operator==(const Message&) const = default;
};

/// A proposed replacement of the anchored text.
struct Suggestion {
    std::string text;
    Author by;
    std::optional<Author> applied;

    bool operator==(const Suggestion&) const = default;
};

struct Resolution {
    Author by;
    Timestamp at = 0;

    bool operator==(const Resolution&) const = default;
};

/// A conversation about a stretch of a source file: what its events add up to.
struct Thread {
    ThreadId id;
    std::string file;  ///< A project path.
    Anchor anchor;
    std::vector<Message> messages;  ///< The opening comment, and then the replies.
    std::optional<Resolution> resolved;
    std::optional<Suggestion> suggestion;
    /// Who took the thread out of the review, first. Nothing after that brings it back.
    std::optional<Resolution> deleted;

    bool is_open() const { return !resolved; }
    bool operator==(const Thread&) const = default;
};

/// The thread that the text of its file describes; none if no line opens one.
std::optional<Thread> fold(ThreadId id, std::string_view text);

/// Whether the file at a project path takes review comments.
bool is_commentable(std::string_view path);

}  // namespace quorbin::core::review
