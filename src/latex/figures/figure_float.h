#pragma once

#include "latex/editing/edit.h"
#include "latex/editing/float.h"
#include "support/range.h"
#include "support/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Reading one figure float into the values that the figure dialog edits, and writing them back so that every
// other byte stays as the author wrote it. Offsets are into the float's own text, which starts at the `\` of
// its `\begin`.

namespace quorbin::latex::figures {

/// A command of the float with its mandatory argument.
struct Command {
    /// From the backslash to just after the closing brace.
    Range span;
    /// Inside the braces.
    Range argument;

    bool operator==(const Command&) const = default;
};

/// Where the image's option list is.
struct Options {
    /// Whether the image has one; `range` is then what stands between its brackets.
    bool given = false;
    /// Without a list, the empty range right after the command's name, where a new list would go.
    Range range;

    bool operator==(const Options&) const = default;
};

/// What the figure dialog edits. An empty caption or label means that there is none.
struct Fields {
    std::string file;
    std::string caption;
    std::string label;
    /// A fraction of the line width.
    std::optional<float> width;
};

/// A figure float that holds exactly one image, with at most one caption and one label.
struct Float {
    Options options;
    std::optional<Command> caption;
    std::optional<Command> label;
    Command image;
    /// Trimmed.
    std::string file;
    /// As written.
    std::string caption_text;
    /// Trimmed.
    std::string label_key;
    std::optional<float> width;

    /// `text`, which this was parsed from, changed to show `fields`.
    std::string rewrite(std::string_view text, const Fields& fields) const;
};

/// The float that `text` is, or the sentence that says why the dialog can't edit it.
Result<Float> parse(std::string_view text);

/// A new figure float holding `fields`, in place of `selection`.
editing::Edit insert(std::string_view text, Range selection, const Fields& fields,
                     editing::FloatEnv environment);

/// The width that an option list, given without its brackets, sets as a fraction of the line width.
std::optional<float> width_fraction(std::string_view options);

/// What goes before `\linewidth` in a width option: "0.5", or nothing for the whole width.
std::string factor(float fraction);

/// The option that sets `fraction` as the width.
std::string width_option(float fraction);

/// Past one piece of LaTeX at `offset`: a comment up to its line feed, a backslash with what it escapes, or a
/// character.
size_t skip(std::string_view text, size_t offset);

/// The group that opens at `offset`, after spaces and tabs: where its opening character is, and just after
/// its closing one. Brackets do not nest; a brace group inside them is taken whole.
std::optional<std::pair<size_t, size_t>> delimited(std::string_view text, size_t offset, char open,
                                                   char close);

}  // namespace quorbin::latex::figures
