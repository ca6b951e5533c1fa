#pragma once

#include "latex/projection/parts.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Finding what the editors show as typeset pictures.
namespace quorbin::math {

enum class Diagram : std::uint8_t { Tikz, Algorithm };

/// One picture to typeset.
struct Equation {
    std::string source;              ///< All that goes on its page.
    size_t line = 0;                 ///< The line, from 0, on which it ends in the text it was found in.
    std::optional<Diagram> diagram;  ///< None for math.
};

/// Stands, in white, where a row's number would. The editors draw the document's own number at its height.
inline constexpr std::string_view number_marker = R"(\tag*{\color[gray]{1}$\ddagger$})";
/// What the marker reads as in the text of the page.
inline constexpr char32_t number_marker_character = U'\u2021';

/// The display math of `text`, in order.
std::vector<Equation> find(std::string_view text);

/// `find` of the versions of one text as it is edited, reading again only the parts that changed: a book's
/// syntax tree, made anew at each pause in typing, would take half a second and seventy megabytes. The parts
/// are those of `latex::projection::TextParts`; where one does not read alone without a syntax error, the
/// text is read whole. Any thread may call it; a call waits for one in progress.
class FormulaFinder {
public:
    /// None if `stop` ends it.
    std::optional<std::vector<Equation>> find(std::string_view text, std::stop_token stop = {});

    /// How many bytes the last call read afresh.
    std::size_t last_read() const;

private:
    struct Part {
        /// The text that `bytes` lies in, shared with the others read of it: a copy of each part would be
        /// a second copy of a book.
        std::shared_ptr<const std::string> text;
        std::string_view bytes;
        bool framed = false;
        /// Lines from the part's start.
        std::vector<Equation> equations;
    };

    /// Keeps the parts that a call `read` before it ended for the next, beside those it did not reach.
    void keep(std::unordered_map<std::uint64_t, Part> read, std::size_t parts);

    mutable std::mutex mutex_;
    latex::projection::TextParts parts_of_;
    std::unordered_map<std::uint64_t, Part> parts_;
    std::size_t last_read_ = 0;
};

/// The first picture of `snippet`, be it math or a diagram.
std::optional<Equation> display(std::string_view snippet);

struct InlineBody {
    size_t line = 0;  ///< On which the formula ends.
    std::string_view body;
};

/// What stands between the delimiters of the inline formula that `snippet` begins with.
std::optional<InlineBody> inline_body(std::string_view snippet);
/// Whether there is such a formula, and it holds only white space.
bool inline_is_blank(std::string_view snippet);

}  // namespace quorbin::math
