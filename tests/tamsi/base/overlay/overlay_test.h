/*
 * Prepares the tamsi base library for each overlay test, opens views inside a Root, and keeps a
 * log that note handlers append to in call order and take_log returns and clears.
 */
#pragma once

#include "tamsi/base/init.h"
#include "tamsi/base/overlay/root.h"
#include "ui_testing/ui_test.h"

namespace quorbin::tamsi::base {

class OverlayTest : public test::UiTest {
protected:
    OverlayTest() { init(); }

    void show_in_root(std::function<Element(Context&)> render) {
        open([&](Context& context) {
            return make_entity<Root>(make_entity<test::FunctionView>(render), context);
        });
    }

    Handler<> note(std::string entry) {
        return [this, entry] { log.push_back(entry); };
    }
    std::vector<std::string> take_log() { return std::exchange(log, {}); }

    std::vector<std::string> log;
};

}  // namespace quorbin::tamsi::base
