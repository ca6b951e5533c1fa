#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// Colour values as the LaTeX colour packages write them.
namespace quorbin::latex::projection {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace color {

/// The colours that a preamble defines, by name.
using UserColors = std::map<std::string, Rgb, std::less<>>;

/// A colour of the preamble, else a built-in one of exactly that name.
std::optional<Rgb> named(std::string_view name, const UserColors& colors);

/// A name, or names mixed by percentages: `red!30`, `red!30!blue`, `red!30!blue!50`.
std::optional<Rgb> parse(std::string_view expression, const UserColors& colors);

/// A value in an explicit model: "rgb", "RGB", "gray", "cmyk" or "HTML".
std::optional<Rgb> in_model(std::string_view model, std::string_view spec);

}  // namespace color
}  // namespace quorbin::latex::projection
