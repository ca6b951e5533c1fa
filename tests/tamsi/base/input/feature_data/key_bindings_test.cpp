/*
 * Parses each system's default keys and writes them back in one form, so that two spellings of the
 * same keystroke collide in the set.
 */
#include "platform/input/keystroke.h"
#include "tamsi/base/input/commands/key_bindings.h"

#include <gtest/gtest.h>

#include <set>

namespace quorbin::tamsi::base::input {
namespace {

TEST(InputKeys, NeitherSystemRepeatsAKeystroke) {
    for (const auto system : {os::System::MacOS, os::System::Linux}) {
        std::set<std::string> seen;
        for (const auto& key : default_keys(system))
            EXPECT_TRUE(seen.insert(Keystroke::parse(key.keystroke, system).value().unparse(system)).second)
                << key.keystroke;
    }
    // Adding or removing a default key has to change this count.
    EXPECT_EQ(default_keys(os::System::MacOS).size(), 65u);
}

}  // namespace
}  // namespace quorbin::tamsi::base::input
