/*
 * Covers how preferences are read, repaired and written. Prefs::load turns a file into values and
 * puts defaults in place of what it cannot use, while PrefsStore takes edits, writes them in the
 * background and lets flush wait for the result. Some cases hand the store a writer of their own
 * that is slow, hangs or fails, to see what flush and the store's end then do. The remaining cases
 * cover the list of recent projects and the placing of windows on screens.
 */
#include "app/preferences/prefs_store.h"
#include "os/files.h"
#include "testing/eventually.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace quorbin::application {
namespace {

using test::must;

class PrefsTest : public testing::Test {
protected:
    Prefs load(std::string_view text) const { return Prefs::load(folder.write("prefs.json", text)); }

    Json saved(const Prefs& prefs) const {
        // An ASSERT cannot stand here, because it returns nothing and this method must return a
        // value.
        EXPECT_TRUE(prefs.save(folder / "saved.json"));
        return Json::parse(folder.read("saved.json")).value();
    }

    test::TemporaryFolder folder;
};

TEST_F(PrefsTest, ADamagedFileGivesTheDefaults) {
    // The texts are empty, cut short, not an object and not valid UTF-8. The last one is sound
    // JSON in which the values have the wrong type or lack what they need, so each falls back by
    // itself.
    for (const char* text :
         {"", "{\"view\": ", "[1]", "\xff\xfe",
          R"({"view": 3, "spellcheck": "no", "window": {"x": 1}, "appearance": {"theme": "x"}})"})
        EXPECT_EQ(load(text), Prefs()) << text;
    EXPECT_EQ(Prefs::load(folder / "missing.json"), Prefs());
}

TEST_F(PrefsTest, AFileThatCannotBeReadIsKeptBesideItBeforeAnyWrite) {
    const Path path = folder / "prefs.json";
    const Path kept = folder / "prefs.json.damaged";
    const std::string all_lost = "Your preferences could not be read, so they start from the defaults.";
    struct Case {
        const char* text;
        std::string said;
    };
    // The first three texts do not parse and the fourth is not an object, so everything is lost.
    // In the other two only the named values are: a bad "themeMode" and a bad "dark" both come out
    // as the one "Appearance", and "pdfZoom" is not named because 2 is a valid zoom.
    for (const auto& [text, said] : {
             Case{R"({"recentProjects": ["/thesis"],})", all_lost},
             {R"({"recentProjects": ["/the)", all_lost},
             {"\xff\xfe", all_lost},
             {"[1]", all_lost},
             {R"({"recentProjects": "/thesis", "spellcheck": false})",
              "Some of your preferences could not be read and start from the defaults: the recent projects. "
              "The others are kept as they were."},
             // Named as the settings name them, each once.
             {R"({"view": {"fontSize": "big"}, "themeMode": 2, "dark": "yes", "pdfZoom": 2, "codeCheck": 1})",
              "Some of your preferences could not be read and start from the defaults: \"Appearance\", "
              "\"Code check\" and \"Editor font size\". The others are kept as they were."},
         }) {
        folder.write("prefs.json", text);
        PrefsStore store(path);
        const auto notice = store.take_damage_notice();
        EXPECT_EQ(notice, fmt::format("{} The old file is kept as {}.", said, kept)) << text;
        // Taking the notice empties it, so it cannot be shown twice.
        EXPECT_FALSE(store.take_damage_notice()) << "said once";
        store.edit([](Prefs& prefs) { prefs.opened("/slides"); });
        store.flush();
        // From the second pass on a copy from the pass before is already there, so a new copy has
        // to replace an older one.
        EXPECT_EQ(folder.read(kept), text);
        EXPECT_EQ(Prefs::load(path).recent.at(0).path, "/slides");
    }

    // Without a copy, the file stays as it is.
    must(os::remove_file(kept));
    // A folder under the copy's name makes the copying fail. The file left there by the loop has
    // to go first, or the folder could not be made.
    must(os::create_folders(kept));
    folder.write("prefs.json", "{,");
    PrefsStore store(path);
    EXPECT_THAT(store.take_damage_notice().value_or(""),
                testing::HasSubstr("changes to the preferences are not saved"));
    store.edit([](Prefs& prefs) { prefs.opened("/slides"); });
    store.flush();
    // The unreadable text is now the only copy, so neither the edit nor the flush may overwrite
    // it.
    EXPECT_EQ(folder.read("prefs.json"), "{,");

    // None of this counts as damage: an empty file, a number that is merely out of range, a bad
    // entry among good ones, and a null.
    for (const char* text : {"", R"({"pdfZoom": 1e300, "recentProjects": [3, "/a"], "window": null})"}) {
        folder.write("prefs.json", text);
        EXPECT_FALSE(PrefsStore(path).take_damage_notice()) << text;
    }
    EXPECT_FALSE(PrefsStore(folder / "none.json").take_damage_notice());
}

TEST_F(PrefsTest, ValuesAreBroughtIntoRange) {
    struct Case {
        const char* file;
        const char* key;
        const char* written;
    };
    // Each row is loaded and saved again, then one key is compared. Numbers are clamped or
    // rounded: a zoom of 12 becomes 5.0 and a font size of 12.5 becomes 13.0. "dark" only counts
    // when there is no "themeMode". In the lists "/a/" is the same project as "/a", and times or
    // visual marks are dropped for projects that are not recent, as are times that are negative or
    // fractional.
    for (
        const auto& [file, key, written] : {
            Case{R"({"pdfZoom": 12})", "pdfZoom", "5.0"},
            {R"({"pdfZoom": 1e300})", "pdfZoom", "5.0"},
            {R"({"pdfZoom": -2})", "pdfZoom", "0.1"},
            {R"({"pdfZoom": 1.23456})", "pdfZoom", "1.2346"},
            {R"({"dark": true})", "themeMode", R"("dark")"},
            {R"({"dark": true})", "dark", "null"},
            {R"({"dark": true, "themeMode": "light"})", "themeMode", R"("light")"},
            {R"({"view": {"fontSize": 12.5, "layout": "pdf"}})", "view",
             R"({"layout":"pdf","fileTree":true,"outline":true,"logsPinned":false,"fontSize":13.0})"},
            {R"({"window": {"x": 0, "y": 0, "width": 0, "height": 5}})", "window", "null"},
            {R"({"recentProjects": ["/a", "/b", "/a/", 3]})", "recentProjects", R"(["/a","/b"])"},
            {R"({"recentProjects": ["/a", "/b", "/c"], "recentOpenedAt": {"/a": -5, "/b": 1.5, "/c": 17, "/d": 1}})",
             "recentOpenedAt", R"({"/c":17})"},
            {R"({"recentProjects": ["/a"], "visualProjects": ["/b", "/a"]})", "visualProjects", R"(["/a"])"},
        })
        EXPECT_EQ(saved(load(file))[key].to_compact(), written) << file;
}

TEST_F(PrefsTest, TheLastOfManyEditsReachesTheFileEvenAfterAFailedWrite) {
    // The value has to compare equal after a trip through the file, including -0.1f, which has no
    // exact binary form.
    const Prefs changed{
        .recent = {{"/thesis", 5, true}},
        .shell_escape = {"/slides"},
        .appearance = {"Ayu Light", "Ayu Dark", "Hack"},
        .theme_mode = ThemeChoice::Light,
        .pdf_zoom = {pdf::ZoomMode::FitPage},
        .pdf_colours = pdf::PageColours::Dark,
        .view = {20, ViewLayout::PdfWindow, false, false, true},
        .window = WindowState{{WindowMode::Maximized, {{-0.1f, 2}, {900, 700}}}},
        .pdf_window = WindowState{{WindowMode::Fullscreen, {{3, 4}, {500, 600}}}},
        .spellcheck = false,
        .code_check = false,
        .zotero_cite = false,
    };
    // A plain file where the parent folder belongs makes every write below it fail until it is
    // removed.
    const Path obstacle = folder.write("config", "a file where the folder should be");
    PrefsStore store(obstacle / "prefs.json");
    store.edit([&](Prefs& prefs) { prefs = changed; });
    store.flush();
    std::filesystem::remove(obstacle);
    // No edit came in between, so the store must have kept the failed change as still to be
    // written, and must create the folder itself.
    store.flush();
    EXPECT_EQ(Prefs::load(obstacle / "prefs.json"), changed);

    for (int size = 8; size <= 32; ++size)
        store.edit([&](Prefs& prefs) { prefs.view.font_size = static_cast<float>(size); });
    // There is no flush before this, so the edits alone must lead to a write, and the last of the
    // 25 sizes must win.
    EXPECT_TRUE(test::eventually([&] { return Prefs::load(obstacle / "prefs.json").view.font_size == 32; }));
    store.flush();
}

TEST_F(PrefsTest, AFlushWaitsForASlowWriteAndThenWritesTheLastEdit) {
    const Path path = folder / "prefs.json";
    // Atomic because the writer runs on a thread other than the test's.
    std::atomic<int> writes = 0;
    {
        PrefsStore store(path, [&](const Prefs& prefs, const Path& to) {
            // Only the first write is slow, which leaves time for the second edit to arrive while
            // it runs.
            if (writes++ == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return prefs.save(to);
        });
        store.edit([](Prefs& prefs) { prefs.view.font_size = 14; });
        store.edit([](Prefs& prefs) { prefs.view.font_size = 18; });
        // The flush has to sit out the 1.5 seconds and then see 18 written; returning after the
        // first write would leave 14 in the file.
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(Prefs::load(path).view.font_size, 18);
        store.edit([](Prefs& prefs) { prefs.spellcheck = false; });
    }
    // The store's end flushes too.
    EXPECT_FALSE(Prefs::load(path).spellcheck);
}

TEST_F(PrefsTest, AWriteThatHangsHoldsUpOneFlushForItsWaitAndFinishesOnItsOwn) {
    using namespace std::chrono_literals;
    const Path path = folder / "prefs.json";
    // Stands in for a disk that does not answer: each write blocks until set_value is called.
    std::promise<void> disk;
    // Held by the thread, which outlives the store.
    std::shared_future<void> answers = disk.get_future().share();
    // Declared out here because it is checked only after the store is gone.
    std::chrono::steady_clock::duration again{};
    {
        // The last argument is how long a flush waits before it gives up and returns false.
        PrefsStore store(
            path,
            [answers](const Prefs& prefs, const Path& to) {
                answers.wait();
                return prefs.save(to);
            },
            1s);
        store.edit([](Prefs& prefs) { prefs.view.font_size = 14; });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(store.flush());
        EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);

        // Made while the write of 14 is still stuck, so it can only reach the file after that
        // write ends.
        store.edit([](Prefs& prefs) { prefs.view.font_size = 18; });
        const auto second = std::chrono::steady_clock::now();
        EXPECT_FALSE(store.flush());
        again = std::chrono::steady_clock::now() - second;
    }
    // Neither the second flush nor the store's end waits for the write given up on.
    EXPECT_LT(again, 500ms);
    EXPECT_FALSE(std::filesystem::exists(path));

    disk.set_value();
    // The store no longer exists, yet the stuck write and then the one with 18 must still finish.
    // Until then the file may be missing or hold 14.
    EXPECT_TRUE(test::eventually([&] { return Prefs::load(path).view.font_size == 18; }));
}

TEST_F(PrefsTest, AWriteThatAlwaysFailsIsTriedOnceMoreByEachFlushAndNoMore) {
    std::atomic<int> writes = 0;
    PrefsStore store(folder / "prefs.json", [&](const Prefs&, const Path&) -> Result<> {
        ++writes;
        return fail("No space left on device");
    });
    store.edit([](Prefs& prefs) { prefs.spellcheck = false; });
    // True although nothing was written: the result tells that the flush did not give up waiting,
    // not that the file is up to date.
    EXPECT_TRUE(store.flush());
    // One attempt comes from the edit and one from the flush. The next flush adds a single attempt
    // without any new edit, which makes three.
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(writes, 3);
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json"));
}

TEST(RecentProjects, KeepTwelveAndFollowMoves) {
    Prefs prefs;
    // Thirteen projects go in and the newest stands first, so "/p0", the oldest, falls off the
    // end.
    for (int number = 0; number < 13; ++number)
        prefs.opened("/p" + std::to_string(number));
    EXPECT_EQ(prefs.recent.size(), 12u);
    EXPECT_FALSE(prefs.find_recent("/p0"));

    prefs.set_visual("/p5", true);
    prefs.set_shell_escape("/p5", true);
    prefs.opened("/p5");
    // Both spellings name the same folder, so this move must neither drop the project nor lose its
    // marks. The next one carries the visual mark and the shell escape permission to the new path.
    prefs.moved("/p5", "/p5/");
    prefs.moved("/p5", "/new");
    EXPECT_EQ(prefs.recent.front().path, "/new");
    EXPECT_TRUE(prefs.recent.front().visual);
    EXPECT_EQ(prefs.shell_escape, std::vector<Path>{"/new"});

    // Both paths are in the list, so the two entries become one and twelve shrink to eleven.
    prefs.moved("/p6", "/p7");
    EXPECT_EQ(prefs.recent.size(), 11u);
}

TEST_F(PrefsTest, OnlyTheRecentProjectsThatShowAreRead) {
    Json recent = Json::array({"/p0", "/p0/"});
    Json opened_at = Json::object();
    for (int number = 1; number < 2000; ++number) {
        const std::string path = "/p" + std::to_string(number);
        recent.push_back(path);
        opened_at.set(path, number);
    }
    const Prefs prefs =
        load(Json::object({{"recentProjects", recent}, {"recentOpenedAt", opened_at}}).to_compact());
    ASSERT_EQ(prefs.recent.size(), Prefs::max_recent);
    EXPECT_EQ(prefs.recent.front().path, "/p0");
    // "/p0/" repeats "/p0" and takes no place, so the twelve are "/p0" to "/p11". Had it been
    // counted, the last would be "/p10".
    EXPECT_EQ(prefs.recent.back(), (RecentProject{"/p11", 11}));
}

TEST(WindowState, IsFittedToTheScreenItOverlapsMost) {
    const Bounds screens[] = {{{0, 25}, {1440, 875}}, {{1440, 0}, {400, 300}}};
    // In order: a window that is too small grows to 480 by 320. One that is off every screen is
    // centred on the first, at x (1440 - 800) / 2 = 320 and y 25 + (875 - 600) / 2 = 162.5. One
    // that is too large takes the whole screen. The last overlaps the first screen by a strip 10
    // wide and the second by 400, so it goes to the second, whose size wins over the minimum.
    for (const auto& [saved, fitted] : {
             std::pair<Bounds, Bounds>{{{100, 100}, {300, 200}}, {{100, 100}, {480, 320}}},
             {{{5000, 5000}, {800, 600}}, {{320, 162.5f}, {800, 600}}},
             {{{-50, 0}, {3000, 2000}}, screens[0]},
             {{{1430, 0}, {500, 400}}, screens[1]},
         })
        EXPECT_EQ((WindowState{{.bounds = saved}}.fitted(screens).bounds), fitted);

    std::optional<WindowState> stored;
    window_state::remember(stored, {WindowMode::Windowed, screens[1]});
    // Maximizing changes the mode but keeps the windowed bounds, so the window has a size to go
    // back to.
    window_state::remember(stored, {WindowMode::Maximized, screens[0]});
    EXPECT_EQ(stored, (WindowState{{WindowMode::Maximized, screens[1]}}));
}

}  // namespace
}  // namespace quorbin::application
