#pragma once

#include "latex/scanner/token.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbin::latex {

enum class MathDelimiter { Dollar, DoubleDollar, Paren, Bracket };

/// A stretch of math between delimiters, or a delimiter that lacks its partner.
struct Math {
    enum class State {
        Closed,     ///< `range` runs from the opener's start to the closer's end.
        Unclosed,   ///< `range` is an opener that nothing closes in its paragraph.
        Unmatched,  ///< `range` is a `\)` or `\]` that closes nothing.
    };

    State state;
    MathDelimiter delimiter;
    Range range;

    bool operator==(const Math&) const = default;
};

/// Reads the delimited math of a text token by token, from the start or from where an earlier reading stood.
class MathReader {
public:
    struct State {
        /// The formula that the paragraph read leaves open.
        std::optional<Math> open;
        /// How many math environments are open, inside which dollars do not count.
        std::size_t environments = 0;

        bool operator==(const State&) const = default;
    };

    MathReader() = default;
    explicit MathReader(State state) : state_(std::move(state)) {}

    void read(const Token& token, std::string_view text);
    /// Ends the paragraph read: what it leaves open is found unclosed.
    void end_paragraph();

    const State& state() const { return state_; }
    /// What was found, in the order found; the reader only adds to it.
    std::vector<Math>& found() { return found_; }

private:
    bool is_open(MathDelimiter delimiter) const;
    void open(MathDelimiter delimiter, Range span);
    void close(MathDelimiter delimiter, Range span);
    void toggle(MathDelimiter delimiter, Range span);
    void double_dollar(Range span, std::string_view text);

    std::vector<Math> found_;
    State state_;
};

/// The delimited math of `text`, given its tokens. Dollars inside a math environment do not count.
std::vector<Math> math_of(std::string_view text, std::span<const Token> tokens);

/// Whether the dollar tokens of `text` leave a `$$` formula open at its end. Dollars inside a `$` formula do
/// not count, nor does anything but dollars.
bool ends_in_double_dollars(std::string_view text);

}  // namespace quorbin::latex
