#pragma once

#include "../visual_fixture.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "platform/element/div.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"

#include <string>

namespace quorbin::application::visual::testing {

/// Typesets every formula as a one-pixel-high strip as wide as its source, and fails those that hold "\bad"
/// with a TeX error.
inline Typesetter strip_typesetter() {
    return [](const Path&, std::string_view, std::span<const math::Equation> equations, float,
              std::stop_token) -> Result<std::vector<math::Typeset>> {
        std::vector<math::Typeset> pages;
        for (const auto& equation : equations) {
            const auto width = static_cast<std::uint32_t>(equation.source.size());
            math::Typeset page{{std::vector<std::uint8_t>(width * 4, 0), width, 1}, {0.5F}, std::nullopt};
            if (equation.source.find("\\bad") != std::string::npos)
                page.error = math::PageError{"\n  Undefined control sequence.\nl.3 \\bad", 3};
            pages.push_back(std::move(page));
        }
        return pages;
    };
}

/// A focused visual editor over a source editor in a window of its own, with pictures typeset at once.
class TipsTest : public VisualFixture {
protected:
    using InputBaseState = tamsi::base::input::InputBaseState;
    using VisualEditor = editor::VisualEditor;

    void start(std::string_view text, Size size = {1000, 600}) {
        show_in_root([this](Context&) -> Element { return editor ? Element(editor) : Element(div()); }, size);
        update([&](Context& context) {
            source = tamsi::base::input::make_editor(context, {});
            source.update([&](InputBaseState& state) {
                state.change_text(tamsi::base::input::TextReplacement::whole(text),
                                  tamsi::base::input::ChangeOptions::start_over());
            });
            assets = make_entity<Assets>(folder.path() / "cache", 1.0f);
            assets.update([](Assets& self) { self.typesetter = strip_typesetter(); });
            editor = make_entity<VisualEditor>(source, assets);
            editor.update([](VisualEditor& self) { self.activate(true, editor::SyncReason::Fresh); });
            context.focus(editor->focus);
        });
        frames();
    }

    /// Draws until the pictures asked for have come back and been drawn.
    void frames() {
        for (int i = 0; i < 3; ++i) {
            redraw();
            EXPECT_TRUE(wait_until([&] { return !assets->running && assets->requests.empty(); }));
        }
        redraw();
    }

    /// Whether a card of the tips shows, in a frame drawn now.
    bool card_shown() {
        redraw();
        return find("visual-tip").has_value();
    }

    /// Replaces `from` with `to` in the source and leaves the caret after it.
    void replace(std::string_view from, std::string_view to) {
        const std::size_t at = text().find(from);
        ASSERT_NE(at, std::string::npos) << from;
        update([&](Context& context) {
            source.update([&](InputBaseState& state) {
                tamsi::base::input::set_selected_range_with_direction(state, Range{at, at + from.size()});
                state.replace_text_in_range(std::nullopt, to, context);
            });
        });
    }

    std::string text() const { return source->value(); }

    Entity<Assets> assets;
};

}  // namespace quorbin::application::visual::testing
