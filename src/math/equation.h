#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
