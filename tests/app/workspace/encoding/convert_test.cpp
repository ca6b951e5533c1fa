/*
 * Drives the offer to convert the open document to UTF-8 and checks the file's bytes, the
 * document's state and the notes that come of it. A conversion test opens a file, calls `offer` to
 * put a prompt in the window, then `answer` with the index of a choice: 0 converts, 1 cancels.
 * Saving finishes later, so the tests wait or settle before they look at the results. The last
 * test only renders the encoding button.
 */
#include "../disk_sync/sync_host.h"
#include "app/workspace/encoding/convert.h"
#include "app/workspace/encoding/encoding_button.h"
#include "testing/temporary_folder.h"
#include "ui_testing/component_test.h"

namespace quorbin::application::encoding {
namespace {

using core::text_file::Encoding;
using disk_sync::test::SyncHost;
using testing::ElementsAre;
using testing::IsEmpty;

class ConvertTest : public quorbin::test::ComponentTest {
protected:
    void SetUp() override {
        show([](Context&) { return div(); });
        project = core::Project::open(folder.path()).value();
        host = make_entity<SyncHost>(*project, context().handle());
    }

    // The test names the encoding itself, so the bytes have to be valid in it. A second call puts
    // another file in the place of the open one.
    void open(std::string path, std::string bytes, Encoding encoding) {
        folder.write(path, bytes);
        host.update([&](SyncHost& self) { self.open(path, encoding); });
    }
    /// Asks, and gives the explanation.
    std::string offer() {
        host.update([](SyncHost& self) { offer_utf8(self); });
        EXPECT_EQ(window().prompts.size(), 1u);
        return window().prompts.back().prompt.detail;
    }
    void answer(size_t chosen) {
        // Taken out of the queue before `done` runs, so the callback finds the queue without its
        // own prompt and may change it freely.
        auto prompt = std::move(window().prompts.front());
        window().prompts.pop_front();
        prompt.done(chosen);
    }
    std::vector<std::string> notes() {
        return host.update([](SyncHost& self) { return self.take_log(); });
    }
    const disk_sync::Document& document() const { return *host->open_document; }

    // Members go in reverse order: the host first, then the project it was made from, and the
    // folder under both last.
    quorbin::test::TemporaryFolder folder;
    std::optional<core::Project> project;
    Entity<SyncHost> host;
};

TEST_F(ConvertTest, ALatinFileWithAnInputencLineIsRewrittenAndSavedAsUtf8) {
    open("main.tex", "\\usepackage[latin1]{inputenc}\ncaf\xe9", Encoding::Latin1);
    EXPECT_EQ(offer(), "UTF-8 stores any character. Its inputenc option will be updated to utf8.");
    EXPECT_EQ(window().prompts.front().prompt.message, "Convert main.tex to UTF-8?");
    EXPECT_THAT(window().prompts.front().prompt.answers, ElementsAre("Convert to UTF-8", "Cancel"));
    answer(0);
    // The file is on disk before its save has come back to the document.
    ASSERT_TRUE(wait_until([&] { return std::ranges::count(host->said(), "main.tex is UTF-8 now") == 1; }));
    EXPECT_EQ(folder.read("main.tex"), "\\usepackage[utf8]{inputenc}\ncafé");
    EXPECT_EQ(host->editor_text, "\\usepackage[utf8]{inputenc}\ncafé");
    EXPECT_EQ(document().encoding, Encoding::Utf8);
    EXPECT_FALSE(document().dirty);
}

TEST_F(ConvertTest, TheExplanationFitsTheFile) {
    // The inputenc line is commented out, so the offer promises no update of it and only gives
    // advice.
    open("main.tex", "% \\usepackage[latin1]{inputenc}\n", Encoding::Latin1);
    EXPECT_EQ(offer(), "UTF-8 stores any character. Change any latin1 inputenc option to utf8.");
    answer(1);
    // Byte 0x80 is € in Windows-1252, which inputenc calls cp1252.
    open("refs.bib", "@book{a, title={caf\x80}}", Encoding::Windows1252);
    EXPECT_EQ(offer(), "UTF-8 stores any character. Change any cp1252 inputenc option to utf8.");
    answer(1);
    // Gives a write started despite the cancel time to show up.
    settle();
    EXPECT_EQ(document().encoding, Encoding::Windows1252);
    EXPECT_EQ(folder.read("refs.bib"), "@book{a, title={caf\x80}}");
    EXPECT_THAT(notes(), IsEmpty());
}

TEST_F(ConvertTest, TheByteOrderMarkGoesAlthoughTheTextStaysTheSame) {
    // The escape ends before "hello", as h is no hex digit: three bytes of mark, then five of
    // text.
    open("main.tex", "\xef\xbb\xbfhello", Encoding::Utf8Bom);
    EXPECT_EQ(offer(), "This drops the byte order mark at its start.");
    answer(0);
    ASSERT_TRUE(wait_until([&] { return folder.read("main.tex") == "hello"; }));
}

TEST_F(ConvertTest, NothingIsReportedConvertedThatWasNot) {
    open("main.tex", "caf\xe9", Encoding::Latin1);
    offer();
    // The prompt for main.tex is still open when other.tex takes its place, so the answer comes
    // too late to convert anything.
    open("other.tex", "other", Encoding::Utf8);
    answer(0);
    settle();
    EXPECT_THAT(notes(), IsEmpty());
    EXPECT_EQ(folder.read("main.tex"), "caf\xe9");

    open("main.tex", "caf\xe9", Encoding::Latin1);
    offer();
    // The file changes between the question and the answer, so the save is refused.
    folder.write("main.tex", "theirs");
    answer(0);
    ASSERT_TRUE(wait_until([&] { return document().save_failed.has_value(); }));
    settle();
    EXPECT_THAT(notes(),
                ElementsAre("Couldn't convert main.tex: main.tex changed on disk after it was opened. "
                            "Choose which version to keep first"));
    // Only the save failed: the document stays converted in memory, and dirty.
    EXPECT_EQ(document().encoding, Encoding::Utf8);
    EXPECT_TRUE(document().dirty);
}

TEST_F(ConvertTest, TheButtonNamesTheEncodingAndWhatItCouldNotStore) {
    show([](Context&) {
        return div().child(button(Encoding::Latin1, U'€')).child(button(Encoding::Utf8Bom, {}));
    });
    EXPECT_TRUE(find_text("Latin-1: can't save “€”"));
    EXPECT_TRUE(find_text("UTF-8 with BOM"));
}

}  // namespace
}  // namespace quorbin::application::encoding
