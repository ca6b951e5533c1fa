/*
 * Presses real keys in the sample program's window and compares the lines it prints: text,
 * selections and the editor's count of changes. Each F5 resets that count, so an expected number
 * covers just the keys since the last report.
 */
#include "e2e/harness/virtual_desktop.h"

#include <gtest/gtest.h>

namespace quorbin::test {
namespace {

class RealInput : public testing::Test {
protected:
    RealInput() { desktop.wait_for_window("^Inputs$"); }

    /// The focused input with its selections, and how many changes the editor has reported since the last
    /// call.
    std::string after(std::string_view keys) {
        desktop.press(std::string(keys) + " F5");
        return sample.wait_for_line("shown ");
    }

    // Declared before `sample`, whose initializer launches on it, and so destroyed after that
    // program is killed.
    VirtualDesktop desktop;
    Program sample = desktop.launch({.program = INPUT_SAMPLE});
};

TEST_F(RealInput, KeysEditOrPassOn) {
    desktop.type("\\emph{one} two");
    EXPECT_EQ(after("ctrl+BackSpace"), R"("\\emph{one} |" after 14)");
    EXPECT_EQ(after("ctrl+a"), R"("^\\emph{one} |" after 0)");
    desktop.keep_picture("inputs");

    desktop.press("ctrl+b ctrl+Return");
    EXPECT_EQ(sample.wait_for_line("action "), "bold");
    EXPECT_EQ(sample.wait_for_line("action "), "recompile");
    EXPECT_EQ(after("ctrl+x Tab ctrl+v Return shift+Tab"), R"("  \\emph{one} \n|" after 5)");

    // Height 320 falls in the first field, 300 to 340, whose edits leave the count at 0.
    desktop.click(100, 320);
    EXPECT_EQ(after("a"), R"("a|" after 0)");
    EXPECT_EQ(after("Tab"), R"("|last" after 0)");
}

TEST_F(RealInput, ACompositionIsOneChangeAndOneUndoStep) {
    EXPECT_EQ(after("a"), R"("a|" after 1)");
    for (const char* expected : {R"("ak|" after 0)", R"("aka|" after 0)", R"("aか|" after 1)"}) {
        desktop.press("F6");
        // Without this wait, F5 could report before the composition step has run.
        sample.wait_for_line("composed");
        EXPECT_EQ(after("Shift_L"), expected);
    }
    EXPECT_EQ(after("ctrl+z"), R"("a|" after 1)");
}

}  // namespace
}  // namespace quorbin::test
