/*
 * Checks citing from a Zotero library, first through plain functions and then in the whole
 * application. The early tests give values to the functions that make the edit, read the picker's
 * keys and match an accepted completion to its offer. The later ones build a small SQLite library
 * in a home folder of their own, cite through the picker or the editor's completion, and look at
 * both the source text and refs.bib. The entry reaches the file after the text has changed, so
 * they wait before reading it.
 */
#include "../../../zotero/schema.h"
#include "../workspace_fixture.h"
#include "app/workspace/sidebar/sidebar.h"
#include "app/workspace/zotero_picker/cite.h"
#include "app/workspace/zotero_picker/offers.h"
#include "app/workspace/zotero_picker/picker.h"
#include "latex/index/index.h"
#include "tamsi/base/input/buffer/text_change.h"
#include "tamsi/base/input/caret.h"
#include "testing/processes.h"
#include "zotero/records.h"

#include <sqlite3.h>

namespace quorbin::application::zotero_picker {
namespace {

using tamsi::base::input::InputBaseState;

// The caret stands between before and after. In prose a whole \cite is inserted, with a space
// ahead of it unless the text starts there or an opening bracket or a tie precedes it. Inside a
// citation only the key being typed gives way: in "as in \cite{ded" the letters at 12 to 15 become
// "k", and the caret ends at 13.
TEST(CiteEdit, CompletesAKeyInACitationAndOtherwiseInsertsOne) {
    const struct {
        std::string_view before, after;
        std::string_view cited;
    } cases[] = {
        {"See the word", "", "See the word \\cite{k}"},
        {"(", ")", "(\\cite{k}"},
        {"p.~", "", "p.~\\cite{k}"},
        {"", " starts", "\\cite{k}"},
        {"as in \\cite{ded", "}", "as in \\cite{k"},
        {"as in \\citep[p.~4]{a, de", "}", "as in \\citep[p.~4]{a, k"},
    };
    for (const auto& [before, after, cited] : cases) {
        const std::string text = std::string(before) + std::string(after);
        const auto edit = cite_edit(text, Range::at(before.size()), "k");
        std::string result = text;
        result.replace(edit.range.start, edit.range.size(), edit.text);
        EXPECT_EQ(result, std::string(cited) + std::string(after)) << before;
        // The caret ends right after what was put in: past the closing brace of a new citation,
        // but still inside the braces of a completed one.
        EXPECT_EQ(edit.selection, Range::at(cited.size())) << before;
    }
}

TEST(PickerKeys, StepRoundTheResultsAndCloseOnEscape) {
    const auto key = [](std::string_view written) { return picker_key(*Keystroke::parse(written)); };
    EXPECT_EQ(key("up"), (PickerKey{PickerKey::Kind::Step, -1}));
    EXPECT_EQ(key("ctrl-n"), (PickerKey{PickerKey::Kind::Step, 1}));
    EXPECT_EQ(key("escape"), (PickerKey{PickerKey::Kind::Close}));
    // Shift makes these keys mean nothing to the picker, which a default PickerKey stands for.
    EXPECT_EQ(key("shift-up"), PickerKey());
    EXPECT_EQ(key("ctrl-shift-p"), PickerKey());
    // Steps wrap at both ends: of three rows, one up from row 0 is row 2, and one down from row 2
    // is row 0.
    EXPECT_EQ(stepped(0, -1, 3), 2u);
    EXPECT_EQ(stepped(2, 1, 3), 0u);
    EXPECT_EQ(stepped(1, 1, 3), 2u);
}

// Describes an edit that replaced start to old_end with text now reaching to new_end; after is the
// whole text once it was made.
tamsi::base::input::EditRecord record(size_t start, size_t old_end, size_t new_end, std::string after) {
    return {{.start = start, .old_end = old_end, .new_end = new_end}, Rope(after)};
}

TEST(ZoteroPick, IsOnlyTheAcceptedKeyInPlaceOfTheTypedOne) {
    const WindowId window = 9001;
    const std::string asked = "x \\cite{ded} y";
    const zotero::Item item = zotero::records::item({1, "book", {}, {{"title", "T"}}, {}}, "dedade2019");
    const auto offer = [&] {
        // The offer keeps the text it was made for and the place of the typed "ded", which starts
        // at 8 and is 3 long. Accepting the ten letters of "dedade2019" therefore replaces 8 to 11
        // and ends at 18.
        keep_offer(window, new_request(window), {Rope(asked), {{"dedade2019", item}}, 8, 3});
    };
    const std::string accepted = "x \\cite{dedade2019} y";
    const std::vector<tamsi::base::input::EditRecord> picked = {record(8, 11, 18, accepted)};

    offer();
    const auto found = zotero_pick(window, picked, 18);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, "dedade2019");
    EXPECT_FALSE(zotero_pick(window, picked, 18)) << "an offer serves one edit";

    // Each case departs from the accepted edit in one way: other text before the key, other text
    // after it, a key that was not offered, a second edit beside the first, and a replacement that
    // leaves the last typed letter behind.
    const struct {
        std::vector<tamsi::base::input::EditRecord> edits;
        size_t caret;
    } refused[] = {
        {{record(8, 11, 18, "z \\cite{dedade2019} y")}, 18},
        {{record(8, 11, 18, "x \\cite{dedade2019} Y")}, 18},
        {{record(8, 11, 17, "x \\cite{dedade201} y")}, 17},
        {{record(8, 11, 18, accepted), record(0, 0, 0, accepted)}, 18},
        {{record(8, 10, 18, "x \\cite{dedade2019d} y")}, 18},
    };
    for (const auto& [edits, caret] : refused) {
        // A fresh offer for each case, so that a refusal comes from the edit and not from an offer
        // already used.
        offer();
        EXPECT_FALSE(zotero_pick(window, edits, caret)) << edits.front().text().to_string();
    }

    // The answer to an earlier request arrives after a later one started.
    const uint64_t earlier = new_request(window);
    // The newer request makes the earlier number stale, so an offer kept under that number does
    // not serve even the edit accepted above.
    new_request(window);
    keep_offer(window, earlier, {Rope(asked), {{"dedade2019", item}}, 8, 3});
    EXPECT_FALSE(zotero_pick(window, picked, 18));
}

/// A project beside a Zotero library of one item, in the home folder of the test.
class ZoteroPickerTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        sqlite3* handle = nullptr;
        // SQLite takes an empty file for a database without tables, so the schema can be run on it
        // directly.
        ASSERT_EQ(sqlite3_open(folder.write("home/Zotero/zotero.sqlite", "").c_str(), &handle), SQLITE_OK);
        // Adds a second item, with nothing but a title, to what library.sql holds, so that the
        // picker has two rows to move between.
        const std::string sql = zotero::test_sql("schema.sql") + zotero::test_sql("library.sql") + R"(
            INSERT INTO items VALUES (2, 1, 1);
            INSERT INTO itemDataValues VALUES (3, 'Other Work');
            INSERT INTO itemData VALUES (2, 1, 3);)";
        EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle);
        sqlite3_close(handle);
        // SetUp runs on the finished object, so a derived class's references() is the one called;
        // from a constructor it would not be. Both files must exist before open_project, which
        // would otherwise write a main.tex of its own.
        folder.write("paper/main.tex", "\\documentclass{article}\n\\begin{document}\nSee the word\n" +
                                           references() + "\\end{document}\n");
        folder.write("paper/refs.bib", old_entries);
        open_project();
    }

    /// How the document gives its references.
    virtual std::string references() const { return "\\bibliography{refs}\n"; }

    // Puts the caret after "word", opens the picker, types the query and accepts the selected row.
    void cite(std::string_view query) {
        const size_t at = text().find("word") + 4;
        workspace()->source.update([&](InputBaseState& editor) {
            tamsi::base::input::set_selected_range_with_direction(editor, Range::at(at));
        });
        run(&open_zotero_picker);
        finish_animations();
        ASSERT_TRUE(shows("Cite from Zotero"));
        // The library is read after the picker opens, so Enter must wait until there are rows to
        // accept.
        ASSERT_TRUE(wait_until([&] { return !shows("Reading the Zotero library…"); }));
        type(query);
        press("enter");
        finish_animations();
    }

    // The lines end in CRLF, so that a test can see an added entry take on the line ends of its
    // file.
    const std::string old_entries = "@book{old,\r\n  title = {Old}\r\n}\r\n\r\n";
    // Set while the fixture is constructed, after the base class has made folder and before SetUp
    // opens the project; the tests thus read the library made here.
    test::ScopedVariable home{"HOME", (folder / "home").string()};
};

TEST_F(ZoteroPickerTest, APickCitesTheItemAndAddsItsEntryOnce) {
    cite("dedade small");
    EXPECT_FALSE(shows("Cite from Zotero"));
    EXPECT_THAT(text(), testing::HasSubstr("See the word \\cite{dedade2019small}\n"));
    ASSERT_TRUE(wait_until([&] { return shows("Added dedade2019small from Zotero to refs.bib."); }));
    EXPECT_EQ(on_disk("refs.bib"), "@book{old,\r\n  title = {Old}\r\n}\r\n\r\n@book{dedade2019small,\r\n"
                                   "  author = {Dedade, Ama},\r\n  title = {The Small Study},\r\n"
                                   "  year = {2019},\r\n}\r\n");
    // The second pick waits until the index knows both the old entry and the added one.
    ASSERT_TRUE(
        wait_until([&] { return ws().cells.index->get() && (*ws().cells.index)->entries.size() == 2; }));

    const std::string added = on_disk("refs.bib");
    cite("small");
    EXPECT_THAT(text(), testing::HasSubstr("See the word \\cite{dedade2019small} \\cite{dedade2019small}\n"));
    // Gives a second write the chance to happen before the file is compared.
    settle();
    EXPECT_EQ(on_disk("refs.bib"), added);
}

/// The same project, its references listed in the main document.
class ListedReferencesTest : public ZoteroPickerTest {
protected:
    // Without a \bibliography command, nothing in the main document reads refs.bib.
    std::string references() const override {
        return "\\begin{thebibliography}{9}\n\\bibitem{old} Old.\n\\end{thebibliography}\n";
    }
};

TEST_F(ListedReferencesTest, AddingAnEntryThatNothingReadsSaysWhyTheCitationStaysUndefined) {
    cite("dedade small");
    ASSERT_TRUE(wait_until([&] {
        return shows(
            "Added dedade2019small from Zotero to refs.bib, which main.tex does not read: it lists its "
            "references in thebibliography, so \\cite{dedade2019small} stays undefined there.");
    }));
    // The entry is added all the same; only the message differs.
    EXPECT_THAT(on_disk("refs.bib"), testing::HasSubstr("@book{dedade2019small,"));
}

TEST_F(ZoteroPickerTest, KeysMoveRoundTheRowsAndNothingIsCitedOutsideTheEditor) {
    run(&open_zotero_picker);
    finish_animations();
    // Either text shows that the picker has finished reading, whichever state it is in.
    ASSERT_TRUE(wait_until([&] { return shows("No matching items.") || shows("The Small Study"); }));
    type("zzz");
    EXPECT_TRUE(shows("No matching items."));
    press("enter");
    EXPECT_TRUE(shows("Cite from Zotero"));
    // Three backspaces empty the query, which brings all the items back.
    press("backspace backspace backspace");
    EXPECT_TRUE(shows("Other Work"));
    press("up");
    EXPECT_TRUE(shows("Cite from Zotero"));
    press("enter");
    finish_animations();
    EXPECT_FALSE(shows("Cite from Zotero"));
    // Of the two, in key order, Up from the first selects the last.
    EXPECT_THAT(text(), testing::HasSubstr("\\cite{dedade2019small}"));

    // With the history in the main view there is no source editor to cite into, so the pick ends
    // in a message.
    update(
        [&](Context& window) { workspace().update(&Workspace::set_main_view, MainView::History, window); });
    cite("other");
    EXPECT_TRUE(shows("Open a .tex file in the editor to cite into."));
    // Neither the query nor a key has reached the source text.
    EXPECT_EQ(text().find("other"), std::string::npos);
}

TEST_F(ZoteroPickerTest, AnAcceptedZoteroCompletionAddsTheEntryToo) {
    const size_t end = text().find("word") + 4;
    workspace()->source.update([&](InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, Range::at(end));
    });
    focus_source();
    // Keys go to whatever has the focus, so typing before the editor has it would miss the
    // completion.
    ASSERT_TRUE(wait_until([&] { return ws().source->focus_handle().is_focused(context()); }));
    // "small" is a word of the title and not the start of the key; accepting puts the whole key in
    // its place.
    type(" \\cite{small");
    ASSERT_TRUE(wait_until([&] { return shows("Zotero · The Small Study · Dedade · 2019"); }));
    press("enter");
    EXPECT_THAT(text(), testing::HasSubstr("See the word \\cite{dedade2019small"));
    EXPECT_TRUE(wait_until([&] { return on_disk("refs.bib").contains("@book{dedade2019small,"); }));
}

TEST_F(ZoteroPickerTest, AcceptingAWorkThatAnotherFileHoldsAddsNothing) {
    // The same title and year under another key, and without an author.
    folder.write("paper/other.bib", "@book{ama19, title = {The Small Study}, year = {2019}}\n");
    // The file was written outside the application, so the tree is reloaded and the index awaited
    // until it holds this entry beside the old one.
    workspace().update(&sidebar::reload_tree);
    ASSERT_TRUE(
        wait_until([&] { return ws().cells.index->get() && (*ws().cells.index)->entries.size() == 2; }));
    const size_t end = text().find("word") + 4;
    workspace()->source.update([&](InputBaseState& editor) {
        tamsi::base::input::set_selected_range_with_direction(editor, Range::at(end));
    });
    focus_source();
    ASSERT_TRUE(wait_until([&] { return ws().source->focus_handle().is_focused(context()); }));
    // Nothing in the entry speaks of Dedade, so only the library offers it, under the entry's key.
    type(" \\cite{dedade");
    ASSERT_TRUE(wait_until([&] { return shows("Zotero · The Small Study · Dedade · 2019"); }));
    press("enter");
    // The citation takes the key the project already has, not the one that would be made for the
    // library's item.
    EXPECT_THAT(text(), testing::HasSubstr("See the word \\cite{ama19"));
    settle();
    EXPECT_EQ(on_disk("refs.bib"), old_entries);
}

}  // namespace
}  // namespace quorbin::application::zotero_picker
