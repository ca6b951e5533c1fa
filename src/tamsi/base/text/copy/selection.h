#pragma once

#include "tamsi/base/text/model/document.h"

// What is selected of a document, as the shared states of its nodes have it.
namespace quorbin::tamsi::base::text {

/// An empty selection counts.
bool has_selection(const BlockNode& block);
void clear_selection(const BlockNode& block);

enum class SelectionStyles {
    None,
    /// One stretch of text in one formatting.
    Uniform,
    Mixed,
};

SelectionStyles selection_styles(const BlockNode& block);

enum class TextKind { Whole, SelectedPlain, SelectedMarkdown };

/// Ends in a line end unless it is empty.
std::string text_by_kind(const BlockNode& block, TextKind kind);

/// The source of all that is selected. None if nothing is, or if the source of some of it is unknown.
std::optional<Span> selected_source_range(const ParsedDocument& document);

enum class CopyFormat : std::uint8_t {
    Plain,
    Markdown,
    /// Markdown, unless the selection is uniform text within one block.
    Automatic,
};

/// The selected text of the top-level `blocks`; by default, from the first to the last that has a selection.
/// Those in between are copied whole, whether or not they were ever laid out.
std::string selected_text(const ParsedDocument& document, std::optional<Range> blocks, CopyFormat format);

/// The text of a document that is selected as a whole.
std::string whole_text(const ParsedDocument& document, CopyFormat format);

}  // namespace quorbin::tamsi::base::text
