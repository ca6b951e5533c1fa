#pragma once

#include "app/visual/tips/sites.h"
#include "latex/index/sites.h"
#include "platform/element/div.h"
#include "platform/element/element.h"
#include "platform/layout/geometry.h"
#include "platform/task/task.h"
#include "support/function_ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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
namespace quorbin::latex::projection {
class Projection;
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
/// The labels and `\bibitem`s that the open file's current text defines, where a card looks first.
struct OpenSites {
    FunctionRef<std::optional<latex::LabelSite>(std::string_view key)> label;
    FunctionRef<std::optional<latex::Site>(std::string_view key)> bibitem;
};

/// The card of `subject`, from the open file's current `source` first and then the project `index`.
Content describe(const Subject& subject, const latex::Index& index, std::string_view path,
                 std::string_view source);
/// The same, with the open file's own definitions looked up in `open`.
Content describe(const Subject& subject, const latex::Index& index, std::string_view path,
                 const OpenSites& open);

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

/// The note of one review-comment thread over a range of the source.
struct CommentNote {
    std::string title;
    std::string body;
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const CommentNote&) const = default;
};

/// What the pointer rests on: something with a subject, or commented text only, at a source offset.
struct PointerKey {
    bool comment = false;
    std::size_t offset = 0;
    bool operator==(const PointerKey&) const = default;
};

/// The card under the pointer, and what it was made for.
struct PointerTip {
    std::optional<PointerKey> key;
    /// Where the mouse move that found it was.
    Point at;
    /// What the pointer rests on: the chip's rectangle, or the line's height at the pointer. The card goes
    /// under it, or over it where the window has no room below, and never covers it.
    Bounds over;
    std::optional<Content> content;
    /// Where the shown card was last drawn: the pointer may cross over to it and rest on it.
    std::optional<Bounds> card;
    Task<> task;
};

/// The text version and selection that the cards last saw.
struct Seen {
    std::uint64_t version = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Seen&) const = default;
};

/// The cards' state inside the visual editor.
struct Tips {
    PointerTip pointer;
    std::optional<Seen> seen;
    std::optional<CaretTip> caret;
    /// The text most recently copied with a card's copy button, until it is forgotten.
    std::optional<std::string> copied;
    Task<> copied_task;
    std::optional<Navigation> navigation;
    std::shared_ptr<const std::vector<CommentNote>> comment_notes;
    /// Opens a project file in the workspace; set by the workspace.
    std::function<void(const std::string& path, Context& window)> open_file;
    /// The open text's labels and `\bibitem`s that the pointer's cards have read.
    ChunkSites sites;
};

/// Follows a sync of the visual editor: keeps, drops or starts the caret's card, and drops the pointer's
/// card when the text or the selection changed.
void caret_tip_moved(editor::VisualEditor& editor);
/// The index of the chunk that holds `offset`: the first whose span ends after it, else the last. There must
/// be one.
std::size_t chunk_holding(const latex::projection::Projection& projection, std::size_t offset);
/// The source offset of what the pointer at `point` is over: inside a chip's command, or in a link's last
/// group. `over`, when given, is set to the rectangle of what it is over: the chip, or the line at the
/// pointer.
std::optional<std::size_t> locate(const editor::VisualEditor& editor, Point point, Bounds* over = nullptr);
/// The card of what the source holds at `offset`, if anything.
std::optional<Content> chip_content(const editor::VisualEditor& editor, std::size_t offset);
/// Follows the pointer over the document; a card comes when it rests.
void pointer_moved(editor::VisualEditor& editor, Point point);
/// A press with the command key: opens the link or file under the pointer. True when the press ends here,
/// which it does over anything that has a card.
bool command_click(editor::VisualEditor& editor, Point point, Context& window);
/// Takes the review comments' notes, replacing the ones before.
void set_comment_notes(editor::VisualEditor& editor, std::vector<CommentNote> notes);
/// The pointer has left the document for `point`: takes the pointer's card away unless the pointer is
/// on it or on its way there.
void pointer_left(editor::VisualEditor& editor, Point point);
/// Takes the pointer's card away, with its pending lookup.
void drop_pointer_tip(editor::VisualEditor& editor);
/// Puts `text` on the clipboard and shows the copy button as done for a while.
void copy_tip_ref(editor::VisualEditor& editor, const std::string& text, Context& window);
/// The floating box of a card, and of the formula tip: a column on the popover surface.
Div card_box(ElementId id);
/// The card to draw over the document in this frame, or nothing.
Element render_tip(editor::VisualEditor& editor, Context& window);

}  // namespace quorbin::application::visual::tips
