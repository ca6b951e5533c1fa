#pragma once

// What text asks for in a font. Names and lists are interned, so a `Font` is copied and compared as a few
// words.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {

/// The name of a font family. The default is the desktop's interface font.
class FontFamily {
public:
    /// Stands for the desktop's interface font.
    static constexpr std::string_view system_ui_name = ".SystemUIFont";

    constexpr FontFamily() = default;
    FontFamily(std::string_view name);
    FontFamily(const char* name) : FontFamily(std::string_view(name)) {}
    FontFamily(const std::string& name) : FontFamily(std::string_view(name)) {}

    std::string_view name() const { return name_ ? std::string_view(*name_) : system_ui_name; }

    bool operator==(const FontFamily&) const = default;

private:
    const std::string* name_ = nullptr;
};

/// An OpenType feature, such as {"liga", 0} or {"tnum", 1}.
struct FontFeature {
    std::string tag;
    std::uint32_t value = 1;

    auto operator<=>(const FontFeature&) const = default;
};

class FontFeatures {
public:
    constexpr FontFeatures() = default;
    FontFeatures(std::vector<FontFeature> features);
    FontFeatures(std::initializer_list<FontFeature> features) : FontFeatures(std::vector(features)) {}

    std::span<const FontFeature> list() const;

    bool operator==(const FontFeatures&) const = default;

private:
    const std::vector<FontFeature>* list_ = nullptr;
};

/// Families to try, in order, before the system's own choice for a character that the font lacks.
class FontFallbacks {
public:
    constexpr FontFallbacks() = default;
    FontFallbacks(std::vector<std::string> families);

    std::span<const std::string> list() const;

    bool operator==(const FontFallbacks&) const = default;

private:
    const std::vector<std::string>* list_ = nullptr;
};

/// As in CSS. Any value from 1 to 1000 may be cast to it.
enum class FontWeight : std::uint16_t {
    Thin = 100,
    ExtraLight = 200,
    Light = 300,
    Normal = 400,
    Medium = 500,
    Semibold = 600,
    Bold = 700,
    ExtraBold = 800,
    Black = 900,
};

enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };

struct Font {
    FontFamily family;
    FontFeatures features;
    FontFallbacks fallbacks;
    FontWeight weight = FontWeight::Normal;
    FontStyle style = FontStyle::Normal;

    /// Valid within this process only.
    std::size_t hash() const;

    bool operator==(const Font&) const = default;
};

/// A font's vertical measures at one size, in pixels. All are positive distances from the baseline.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float cap_height = 0;
    float x_height = 0;

    /// How far below the top of a line of `line_height` the baseline lies.
    constexpr float baseline(float line_height) const {
        return ascent + (line_height - ascent - descent) / 2;
    }
};

}  // namespace quorbin

template <>
struct std::hash<quorbin::Font> {
    std::size_t operator()(const quorbin::Font& font) const { return font.hash(); }
};
