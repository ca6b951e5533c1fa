#pragma once

#include "platform/text/text_style.h"
#include "support/result.h"
#include "tamsi/base/input/language/highlighter.h"
#include "tamsi/component/theme/theme_mode.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace quorbin {
class Json;
}

namespace quorbin::tamsi {

/// The look of each name that highlight queries capture.
class SyntaxColors {
public:
    static constexpr std::size_t capture_count = 41;

    static Result<SyntaxColors> from_json(const Json& json);

    /// The style of `name`, else that of its first segment: "string.special.symbol" falls back to "string".
    std::optional<HighlightStyle> style(std::string_view name) const;

private:
    std::optional<HighlightStyle> own_style(std::string_view name) const;

    std::array<std::optional<HighlightStyle>, capture_count> styles_;
};

/// The colours of one kind of diagnostic.
struct StatusColor {
    std::optional<Hsla> text;
    std::optional<Hsla> background;
    std::optional<Hsla> border;
};

struct StatusColors {
    StatusColor error, warning, info, success, hint;
    std::optional<Hsla> created, modified, deleted;
};

/// The "highlight" section of a theme.
struct HighlightThemeStyle {
    static Result<HighlightThemeStyle> from_json(const Json& json);

    std::optional<Hsla> editor_background;
    std::optional<Hsla> editor_foreground;
    std::optional<Hsla> editor_active_line;
    std::optional<Hsla> editor_line_number;
    std::optional<Hsla> editor_active_line_number;
    std::optional<Hsla> editor_invisible;
    std::optional<Hsla> editor_gutter_background;
    SyntaxColors syntax;
    StatusColors status;
};

/// The colours of code editors and code blocks. Shared, never changed, and told apart by identity.
struct HighlightTheme : base::input::HighlightStyleResolver {
    HighlightTheme(std::string name, ThemeMode mode, const HighlightThemeStyle& highlight)
        : name(std::move(name)), mode(mode), highlight(highlight) {}

    static std::shared_ptr<const HighlightTheme> default_light();

    std::optional<HighlightStyle> style(std::string_view capture) const override {
        return highlight.syntax.style(capture);
    }

    std::string name;
    ThemeMode mode;
    HighlightThemeStyle highlight;
};

}  // namespace quorbin::tamsi
