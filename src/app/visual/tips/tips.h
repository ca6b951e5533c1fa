#pragma once

#include "platform/element/element.h"
#include "platform/task/task.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorbin {
class Context;
}
namespace quorbin::latex {
struct Index;
}
namespace quorbin::application::visual::editor {
class VisualEditor;
}

// The cards that say what a reference, a citation, a label, a link or an included file stands for.
namespace quorbin::application::visual::tips {

/// What a place in the source refers to.
struct Ref {
    std::vector<std::string> keys;
    bool operator==(const Ref&) const = default;
};
struct Label {
    std::string key;
    bool operator==(const Label&) const = default;
};
struct Cite {
    std::vector<std::string> keys;
    bool operator==(const Cite&) const = default;
};
/// The target of `\href` or `\url`, unescaped.
struct Link {
    std::string target;
    bool operator==(const Link&) const = default;
};
/// The argument of `\input` or `\include`.
struct File {
    std::string name;
    bool operator==(const File&) const = default;
};
using Subject = std::variant<Ref, Label, Cite, Link, File>;

/// One entry of a card.
struct Item {
    std::string title;
    std::string note;
    bool operator==(const Item&) const = default;
};

struct OpenLink {
    std::string address;
    bool operator==(const OpenLink&) const = default;
};
struct OpenFile {
    std::string path;
    bool operator==(const OpenFile&) const = default;
};

/// What a card shows. One without items is never shown.
struct Content {
    std::variant<std::monostate, OpenLink, OpenFile> open;
    std::vector<Item> items;
    /// What the copy button puts on the clipboard.
    std::optional<std::string> copy;
    bool operator==(const Content&) const = default;
};

/// A brace group: where its content starts and ends, and the place after its closing brace.
struct Group {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t after = 0;
    bool operator==(const Group&) const = default;
};

/// What `offset` of `text` refers to, if anything.
std::optional<Subject> subject_at(std::string_view text, std::size_t offset);
/// The brace group that starts at `offset`, past white space; none without one or its closing brace.
std::optional<Group> group(std::string_view text, std::size_t offset);
/// The text with its first letter in upper case.
std::string capitalized(std::string_view text);
/// The card of `subject`, from the open file's current `source` first and then the project `index`.
Content describe(const Subject& subject, const latex::Index& index, std::string_view path,
                 std::string_view source);

/// The project index and the open file's path, as the source editor's navigation holds them.
struct Navigation {
    std::shared_ptr<std::shared_ptr<const latex::Index>> index;
    std::shared_ptr<std::string> path;
};

/// The card under a caret that rests on a `\label`.
struct CaretTip {
    /// Made for this text version and selection.
    std::uint64_t version = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    /// None while its description is being made.
    std::optional<Content> content;
    Task<> task;
};

/// The cards' state inside the visual editor.
struct Tips {
    std::optional<CaretTip> caret;
    /// The text most recently copied with a card's copy button, until it is forgotten.
    std::optional<std::string> copied;
    Task<> copied_task;
    std::optional<Navigation> navigation;
};

/// Follows a sync of the visual editor: keeps, drops or starts the caret's card.
void caret_tip_moved(editor::VisualEditor& editor);
/// Puts `text` on the clipboard and shows the copy button as done for a while.
void copy_tip_ref(editor::VisualEditor& editor, const std::string& text, Context& window);
/// The card to draw over the document in this frame, or nothing.
Element render_tip(editor::VisualEditor& editor, Context& window);

}  // namespace quorbin::application::visual::tips
