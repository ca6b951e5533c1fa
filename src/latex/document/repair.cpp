/*
 * Keeps a syntax error from spoiling the parse beyond its paragraph. `parse` tries the text as it
 * is and turns to `repaired` if the tree has errors. A `Repairer` then takes the lines in order,
 * carrying brace depth and math state from one to the next until a blank line or the end closes
 * them.
 */
#include "latex/document/repair.h"

#include "latex/syntax/parse.h"
#include "support/strings.h"

namespace quorbin::latex::includes {
namespace {

class Repairer {
public:
    void add_line(std::string_view line) {
        if (is_blank(line))
            close();
        const size_t start = text_.size();
        text_ += line;
        // Braces and dollars after a `%` are comment text and do not count.
        for (size_t i = start; i < text_.size() && text_[i] != '%'; ++i) {
            switch (text_[i]) {
            // Steps over the escaped character, so `\{`, `\$` and `\%` change nothing.
            case '\\': ++i; break;
            case '$': in_math_ = !in_math_; break;
            case '{': ++depth_; break;
            case '}':
                // A space in place of the brace keeps the offsets after it.
                if (depth_ > 0)
                    --depth_;
                else
                    text_[i] = ' ';
                break;
            default: break;
            }
        }
    }

    std::string finish() && {
        close();
        return std::move(text_);
    }

private:
    void close() {
        if (depth_ == 0 && !in_math_)
            return;
        // On a line of their own, in case the last one ends with a comment.
        const std::string closers = (in_math_ ? "\n$" : "\n") + std::string(depth_, '}');
        // For `{a $b` and its line end, `$}` goes on a new line before that line end, math closed
        // first.
        text_.insert(trim_end(text_, "\r\n").size(), closers);
        depth_ = 0;
        in_math_ = false;
    }

    std::string text_;
    size_t depth_ = 0;
    bool in_math_ = false;
};

}  // namespace

std::string repaired(std::string_view text) {
    Repairer repairer;
    for (const std::string_view line : lines_with_ends(text))
        repairer.add_line(line);
    return std::move(repairer).finish();
}

std::optional<ParsedText> parse(std::string text, std::stop_token stop) {
    auto tree = latex::parse(text, {.stop = stop});
    if (tree && tree->root().has_error()) {
        // An unchanged text would only give the same tree again, so the first one is kept, errors
        // included.
        if (std::string mended = repaired(text); mended != text) {
            text = std::move(mended);
            tree.reset();  // Two trees of a long text are too much memory.
            tree = latex::parse(text, {.stop = stop});
        }
    }
    if (!tree)
        return std::nullopt;
    return ParsedText{std::move(text), std::move(*tree)};
}

}  // namespace quorbin::latex::includes
