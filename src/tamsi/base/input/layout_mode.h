#pragma once

#include "tamsi/base/input/language/highlighter.h"
#include "tamsi/base/input/language/language.h"
#include "tamsi/base/input/language/tab_size.h"

#include <memory>
#include <string_view>
#include <variant>

namespace quorbin::tamsi::base::input {

/// Fills the room it is given.
struct PlainLayout {
    TabSize tab_size;
};

/// As high as its wrapped text, within limits.
struct AutoGrowLayout {
    size_t min_rows = 1;
    size_t max_rows = 1;
    size_t rows = min_rows;
};

struct CodeEditorLayout {
    EditorLanguage language;
    HighlighterFactory highlighter_factory;
    /// Made when first needed. Stays null for a language that the factory does not know.
    std::unique_ptr<InputHighlighter> highlighter;
    /// What the document says of how its text reads, which each highlighter made for it takes.
    TextReading reading;
    TabSize tab_size;
    bool line_numbers = true;
    bool indent_guides = true;
    bool folding = true;
    /// Whether the caret's line is marked only while the editor has the selection focus.
    bool current_line_needs_focus = false;
    bool auto_close = true;
    bool auto_indent = true;
    /// Whether Enter and a paste write the line break of the line they are on, so that a text of CR LF lines
    /// gets no bare line feeds; else they write line feeds.
    bool keeps_line_breaks = false;
    /// With `keeps_line_breaks`, the line break of the text as it was set or as it last held one: Enter and a
    /// paste write it once the text holds none, so that a text of CR LF lines emptied and filled again keeps
    /// them.
    std::string_view line_break = "\n";
};

/// How an input lays its text out, and for a code editor all that is tied to its language.
class LayoutMode {
public:
    template <typename Layout>
    explicit LayoutMode(Layout layout) : layout_(std::move(layout)) {}

    /// Each is null for the other layouts.
    const CodeEditorLayout* code_editor() const { return std::get_if<CodeEditorLayout>(&layout_); }
    CodeEditorLayout* code_editor() { return std::get_if<CodeEditorLayout>(&layout_); }
    const AutoGrowLayout* auto_grow() const { return std::get_if<AutoGrowLayout>(&layout_); }

    /// The least number of rows to make room for.
    size_t rows() const { return auto_grow() ? std::max<size_t>(auto_grow()->rows, 1) : 1; }
    TabSize tab_size() const;
    bool has_line_numbers() const { return code_editor() && code_editor()->line_numbers; }
    bool is_folding() const { return code_editor() && code_editor()->folding; }
    InputHighlighter* highlighter() const {
        return code_editor() ? code_editor()->highlighter.get() : nullptr;
    }

    /// The language whose pairs close themselves; null if none do.
    const EditorLanguage* auto_close_language() const;
    /// The language whose rules indent new lines; null if none do.
    const EditorLanguage* auto_indent_language() const;

    void update_auto_grow(size_t wrap_rows);

private:
    std::variant<PlainLayout, AutoGrowLayout, CodeEditorLayout> layout_;
};

}  // namespace quorbin::tamsi::base::input
