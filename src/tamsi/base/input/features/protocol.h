#pragma once

#include "platform/paint/color.h"
#include "tamsi/base/input/buffer/position.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The values that an editor and its providers exchange. They follow the Language Server Protocol, with one
/// form where that has several, and never leave the process.
namespace quorbin::tamsi::base::input::lsp {

struct TextEdit {
    PositionRange range;
    std::string new_text;

    bool operator==(const TextEdit&) const = default;
};

enum class MarkupKind : uint8_t { PlainText, Markdown };

struct MarkupContent {
    std::string value;
    MarkupKind kind = MarkupKind::Markdown;

    bool operator==(const MarkupContent&) const = default;
};

enum class CompletionItemKind : uint8_t {
    Text = 1,
    Method,
    Function,
    Constructor,
    Field,
    Variable,
    Class,
    Interface,
    Module,
    Property,
    Unit,
    Value,
    Enum,
    Keyword,
    Snippet,
    Color,
    File,
    Reference,
    Folder,
    EnumMember,
    Constant,
    Struct,
    Event,
    Operator,
    TypeParameter
};

struct CompletionItem {
    std::string label;
    std::optional<CompletionItemKind> kind;
    /// Shown beside the label.
    std::optional<std::string> detail;
    std::optional<MarkupContent> documentation;
    bool deprecated = false;
    /// As long as the start of the label that matches, if that is not as long as the query.
    std::optional<std::string> filter_text;
    /// What choosing the item does. Without it, `insert_text` goes after the word; without that too, the
    /// label replaces the word.
    std::optional<TextEdit> text_edit;
    std::optional<std::string> insert_text;

    bool operator==(const CompletionItem&) const = default;
};

enum class CompletionTriggerKind : uint8_t { Invoked = 1, TriggerCharacter };

struct CompletionContext {
    CompletionTriggerKind trigger_kind = CompletionTriggerKind::Invoked;
    /// For typed text: all of the word so far.
    std::optional<std::string> trigger_character;

    bool operator==(const CompletionContext&) const = default;
};

struct InlineCompletionItem {
    std::string insert_text;
};

struct Hover {
    MarkupContent contents;
    /// The text it describes, if that is not the word it was asked for.
    std::optional<PositionRange> range;

    bool operator==(const Hover&) const = default;
};

struct LocationLink {
    /// The text that is the link, if that is not the word it was asked for.
    std::optional<PositionRange> origin_selection_range;
    std::string target_uri;
    PositionRange target_range;
    PositionRange target_selection_range;

    bool operator==(const LocationLink&) const = default;
};

struct ShowDocumentParams {
    std::string uri;
    /// Whether it is a web page.
    bool external = false;
    bool take_focus = true;
    PositionRange selection;
};

/// The editor shows the title. The rest is for the provider, which gets it back to carry it out.
struct CodeAction {
    std::string title;
    std::string kind;
    std::vector<TextEdit> edits;
    std::string command;
    std::string data;
    bool is_preferred = false;
};

enum class InlayHintKind : uint8_t { Type = 1, Parameter };

struct InlayHint {
    Position position;
    /// Its parts, shown one after the other.
    std::vector<std::string> label;
    InlayHintKind kind = InlayHintKind::Type;
    bool padding_left = false;
    bool padding_right = false;
};

struct SemanticTokensLegend {
    std::vector<std::string> token_types;
};

struct SemanticToken {
    /// From the start of the token before. On a new line, `delta_start` counts from the start of that line.
    uint32_t delta_line = 0;
    uint32_t delta_start = 0;
    uint32_t length = 0;
    /// An index into the legend.
    uint32_t token_type = 0;
    uint32_t token_modifiers = 0;
};

struct ColorInformation {
    PositionRange range;
    Rgba color;
};

}  // namespace quorbin::tamsi::base::input::lsp
