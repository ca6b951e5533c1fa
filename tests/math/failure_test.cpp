/*
 * Checks how a formula's error is kept on disk, read back and forgotten. An error is stored under
 * a key with the program that gave it and the time, and loading returns it only while all of these
 * fit. The parser is also given malformed text directly, which must yield no error rather than a
 * wrong one. The count of package installs is shared by the whole process, so tests compare
 * readings of it and assume no starting value.
 */
#include "math/failure.h"
#include "os/files.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

namespace quorbin::math::failure {
namespace {

using namespace std::chrono_literals;

// A fixed time makes the age limits exact, without reading the clock.
const os::FileTime now{std::chrono::sys_days{std::chrono::year{2027} / 1 / 2}};

TEST(FormulaFailure, AnErrorIsReadBackForADayAndOnlyForTheProgramThatGaveIt) {
    test::TemporaryFolder folder;
    const PageError undefined{"Undefined control sequence.\n\\foo", 3};
    store(folder.path(), 0xab, "pdflatex /usr/bin/pdflatex", undefined, now, installs_seen());
    store(folder.path(), 0xcd, "pdflatex /usr/bin/pdflatex", {"Missing $ inserted.", std::nullopt}, now,
          installs_seen());
    EXPECT_EQ(load(folder.path(), 0xab, "pdflatex /usr/bin/pdflatex", now + 23h), undefined);
    EXPECT_EQ(load(folder.path(), 0xcd, "pdflatex /usr/bin/pdflatex", now),
              (PageError{"Missing $ inserted.", {}}));
    // The day is exclusive: 23 hours is still read back, 24 is not.
    EXPECT_FALSE(load(folder.path(), 0xab, "pdflatex /usr/bin/pdflatex", now + 24h));
    // Written by a clock ahead of this one: how old it is cannot be told.
    EXPECT_FALSE(load(folder.path(), 0xab, "pdflatex /usr/bin/pdflatex", now - 1s));
    EXPECT_FALSE(load(folder.path(), 0xab, "tectonic /usr/bin/tectonic", now));
    EXPECT_FALSE(load(folder.path(), 0xef, "pdflatex /usr/bin/pdflatex", now));

    // Beside the mask of the same key, which stays when the errors are forgotten.
    const Path mask = folder.path() / "inner" / "00000000000000ab.ink";
    ASSERT_TRUE(os::create_folders(mask.parent_path()));
    ASSERT_TRUE(os::write_atomic(mask, "mask"));
    store(mask.parent_path(), 0xab, "pdflatex /usr/bin/pdflatex", undefined, now, installs_seen());
    EXPECT_TRUE(os::read_file(folder.path() / "00000000000000ab.failed"));
    // Called on the outer folder, it must also reach the error in the inner one.
    forget_all(folder.path());
    EXPECT_FALSE(load(folder.path(), 0xcd, "pdflatex /usr/bin/pdflatex", now));
    EXPECT_FALSE(load(mask.parent_path(), 0xab, "pdflatex /usr/bin/pdflatex", now));
    EXPECT_TRUE(os::read_file(mask));
}

TEST(FormulaFailure, AFileNotOfThisFormIsNoError) {
    const std::string written =
        std::to_string(std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count());
    // Beyond the empty text, each entry spoils one part of the form: a missing end, another form
    // number, a bad line number, a bad time or another program. The two extreme times fit 64 bits
    // as seconds but could overflow in finer ticks or when subtracted.
    for (const std::string& bytes : {
             std::string(),
             "quorbin formula error 1\npdflatex /p\n" + written + "\n",
             "quorbin formula error 2\npdflatex /p\n" + written + "\n3\nUndefined",
             "quorbin formula error 1\npdflatex /p\n" + written + "\nthree\nUndefined",
             "quorbin formula error 1\npdflatex /p\n" + written + "\n-3\nUndefined",
             std::string("quorbin formula error 1\npdflatex /p\nlately\n3\nUndefined"),
             "quorbin formula error 1\npdflatex /q\n" + written + "\n3\nUndefined",
             std::string("quorbin formula error 1\npdflatex /p\n9223372036854775807\n3\nUndefined"),
             std::string("quorbin formula error 1\npdflatex /p\n-9223372036854775808\n3\nUndefined"),
         })
        EXPECT_FALSE(parse(bytes, "pdflatex /p", now)) << bytes;
    // A dash means no line is known, and an empty message is still an error, distinct from no
    // result.
    EXPECT_EQ(parse("quorbin formula error 1\npdflatex /p\n" + written + "\n-\n", "pdflatex /p", now),
              (PageError{"", {}}));
}

TEST(FormulaFailure, AnErrorFoundByARunThatAPackageInstallOverlappedIsNotStored) {
    test::TemporaryFolder folder;
    const PageError undefined{"Undefined control sequence.", 1};
    // The count is read before the install, as a run would at its start, so it is out of date by
    // the time of storing.
    const auto began = installs_seen();
    count_install();
    store(folder.path(), 0xab, "pdflatex /p", undefined, now, began);
    EXPECT_FALSE(os::read_file(folder.path() / file_name(0xab)));
    // The same error with a current count is stored, so the count alone caused the refusal above.
    store(folder.path(), 0xab, "pdflatex /p", undefined, now, installs_seen());
    EXPECT_EQ(load(folder.path(), 0xab, "pdflatex /p", now), undefined);
}

}  // namespace
}  // namespace quorbin::math::failure
