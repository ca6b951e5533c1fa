#pragma once

#include "app/workspace/language_cells.h"
#include "latex/index/index.h"
#include "tamsi/base/input/features/editor_extras.h"
#include "tamsi/component/input/styled_input_fixture.h"

namespace quorbin::application::language {

/// A source editor in a window, with a project index that the test fills.
class LanguageFixture : public tamsi::StyledInputFixture {
protected:
    void open_editor(std::string text, Size window = default_window_size) {
        *cells.open_path = "main.tex";
        *cells.index = std::make_shared<const latex::Index>(index);
        show_editor(std::move(text), window);
    }

    /// Gives the editor `marked` without its `|`, and places the caret there. Opens it the first time.
    void open_at(std::string_view marked, Size window = default_window_size) {
        std::string text(marked);
        const size_t caret = text.find('|');
        text.erase(caret, 1);
        if (!input)
            open_editor("", window);
        change([&](tamsi::base::input::InputBaseState& state) {
            state.change_text(tamsi::base::input::TextReplacement::whole(text),
                              tamsi::base::input::ChangeOptions::start_over());
        });
        select(Range::at(caret));
    }

    void install(FunctionRef<void(tamsi::base::input::Lsp&)> providers) {
        change([&](tamsi::base::input::InputBaseState& state) {
            providers(tamsi::base::input::extras_of(state).lsp);
        });
    }

    latex::Index index;
    LanguageCells cells;
};

}  // namespace quorbin::application::language
