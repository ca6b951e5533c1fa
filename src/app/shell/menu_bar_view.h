#pragma once

#include "platform/element/element.h"
#include "platform/window/context.h"
#include "tamsi/component/menu/popup_menu.h"

namespace quorbin::application {

/// Room for a line of small text and the padding around its titles.
inline constexpr Length menu_bar_height = 2_rem;

/// Draws the `MenuBar`, for a desktop that has no bar of its own. Items are judged and dispatched from where
/// the focus was before a menu opened.
class MenuBarView final : public View {
public:
    MenuBarView();

    /// With its first item highlighted.
    void open_from_keyboard(std::size_t index, Context& context);

    Element render(Context& context) override;

private:
    void open(std::size_t index, Context& context);
    void close();
    void step(int by, Context& context);
    Element render_title(std::size_t index, const std::string& title, Context& context);

    /// Both are empty while no menu is open.
    Entity<tamsi::PopupMenu> popup_;
    std::optional<std::size_t> open_index_;
    Subscription dismissal_;
};

}  // namespace quorbin::application
