#pragma once

#include "tamsi/base/overlay/root.h"
#include "tamsi/component/init.h"
#include "ui_testing/ui_test.h"

#include <algorithm>

namespace quorbin::test {

/// Windows as the application has them: with the theme, dialogs, notifications and tooltips. A test that uses
/// it links `tamsi_component`.
class ComponentTest : public UiTest {
protected:
    ComponentTest() { tamsi::init(); }

    void show_in_root(std::function<Element(Context&)> render, Size size = default_window_size) {
        open(
            [&](Context& context) {
                return make_entity<tamsi::base::Root>(make_entity<FunctionView>(render), context);
            },
            size);
    }

    bool shows(std::string_view text) const { return find_text(text).has_value(); }

    Handler<> note(std::string entry) {
        return [this, entry] { log.push_back(entry); };
    }

    std::vector<std::string> log;
};

}  // namespace quorbin::test
