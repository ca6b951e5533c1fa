#pragma once

#include "platform/element/canvas.h"
#include "platform/element/deferred.h"
#include "ui_testing/ui_test.h"

namespace quorbin::test {

using testing::ElementsAre;
using testing::IsEmpty;

/// Keeps a log of what was called.
class WindowTest : public UiTest {
protected:
    auto note(std::string entry) {
        return [this, entry] { log_.push_back(entry); };
    }
    /// What was noted since the last call.
    std::vector<std::string> noted() { return std::exchange(log_, {}); }

    static Entity<FunctionView> view_of(std::function<Element(Context&)> render) {
        return make_entity<FunctionView>(std::move(render));
    }

private:
    std::vector<std::string> log_;
};

}  // namespace quorbin::test
