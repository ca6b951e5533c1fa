/*
 * Checks how keystrokes are read from text and written back for each system, and which of them a
 * pressed key matches.
 */
#include "platform/input/keystroke.h"

#include <gtest/gtest.h>

namespace quorbin {
namespace {

TEST(Keystroke, ParsesForEitherSystem) {
    using enum os::System;
    // On Linux cmd comes out as ctrl, and a capital letter adds shift: cmd-A becomes ctrl-shift-a.
    // Naming both ctrl and cmd is refused there but kept on MacOS.
    const std::tuple<const char*, os::System, const char*> cases[] = {
        {"shift-alt-cmd-[", Linux, "ctrl-alt-shift-["},
        {"cmd--", Linux, "ctrl--"},
        {"-", Linux, "-"},
        {"cmd-A", Linux, "ctrl-shift-a"},
        {"ctrl-cmd-v", MacOS, "ctrl-cmd-v"},
        {"ctrl-cmd-v", Linux, "refused"},
        {"ctrl-", Linux, "refused"},
        {"", Linux, "refused"},
        {"hyper-a", Linux, "refused"},
    };
    for (const auto& [source, system, expected] : cases) {
        const auto keystroke = Keystroke::parse(source, system);
        EXPECT_EQ(keystroke ? keystroke->unparse(system) : "refused", expected) << source;
    }
}

TEST(Keystroke, AShiftedKeyAlsoMatchesTheCharacterItMakes) {
    const Keystroke pressed{.modifiers = {.control = true, .shift = true}, .key = "=", .shifted_key = "+"};
    EXPECT_TRUE(pressed.matches(*Keystroke::parse("ctrl-shift-=")));
    EXPECT_TRUE(pressed.matches(*Keystroke::parse("ctrl-+")));
    // Shift is held, so plain = must not match.
    EXPECT_FALSE(pressed.matches(*Keystroke::parse("ctrl-=")));
}

}  // namespace
}  // namespace quorbin
