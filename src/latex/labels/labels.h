#pragma once

#include "latex/labels/cref.h"
#include "os/path.h"
#include "support/string_map.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorbin::latex::labels {

/// A labelled place of the compiled document.
struct Label {
    /// What `\ref` prints.
    std::string number;
    std::string page;
    /// Recorded only with hyperref.
    std::string title;
    /// The counter behind the number. Recorded only with hyperref.
    std::optional<std::string> kind;
    std::optional<Cref> cref;

    bool operator==(const Label&) const = default;
};

/// The labels of the last compile.
class Labels {
public:
    /// Reads an aux file and those it inputs; nothing if it cannot be read. Blocks.
    static std::optional<Labels> read(const Path& aux_file);
    /// Reads the text of one aux file, ignoring those it inputs.
    static Labels parse(std::string_view aux);

    /// The label called `name`, white space aside; null unless it has a number.
    const Label* get(std::string_view name) const;

    /// "equation 3.2", for a completion list. `environment` is the innermost one that the label stands in,
    /// if known: a theorem-like environment that numbers with another's counter ("defn" with that of "thm")
    /// names the label where the counter would.
    std::optional<std::string> describe(std::string_view name,
                                        std::optional<std::string_view> environment = {}) const;

    /// What `\command{argument}` prints; nothing unless every label is known. The argument of a range command
    /// is the text between its outermost braces: `a}{b`.
    std::optional<std::string> reference(std::string_view command, std::string_view argument) const;

    bool operator==(const Labels&) const = default;

private:
    struct Inputs;

    void add(std::string_view aux, Inputs* inputs, int depth);
    void add_entry(std::string_view groups);

    StringMap<Label> labels_;
};

}  // namespace quorbin::latex::labels
