#include "../book_shape.h"
#include "../random_edits.h"
#include "latex/index/index.h"
#include "latex/outline.h"
#include "latex/scanner/scanner.h"
#include "support/strings.h"
#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <random>

namespace quorbin::latex {
namespace {

Index index_of(std::initializer_list<std::pair<std::string, std::string_view>> contents,
               std::string_view folder = "") {
    const test::TemporaryFolder root;
    std::vector<std::string> files = {"gone.bib"};
    for (const auto& [path, text] : contents)
        root.write(files.emplace_back(path), text);
    return build_index(root.path(), files, folder);
}

TEST(Sites, LocateNamesUnderTheirHeadings) {
    const FileSites sites = extract_sites(
        " é\\label{ a } é\\bibitem[x]{k}\r\n% \\label{no}\n\\label{ }\\label{b}\\section{Intro}", "f.tex");
    ASSERT_EQ(sites.labels.size(), 2u);
    const auto& [name, first] = sites.labels[0];
    EXPECT_EQ(name, "a");
    EXPECT_EQ(first.site, (Site{"f.tex", 0, 10}));
    EXPECT_EQ(first.text, "é\\label{ a } é\\bibitem[x]{k}");
    EXPECT_EQ(first.heading, std::nullopt);
    EXPECT_EQ(sites.labels[1].second.site, (Site{"f.tex", 2, 16}));
    EXPECT_EQ(sites.labels[1].second.heading, "Intro");
    EXPECT_EQ(sites.bibitems.at(0).second, (Site{"f.tex", 0, 27}));
}

// A label where a title wrapped over lines closes stands at its heading, whose lines it reads as one, without
// their comments, as it reads a heading on one line; one on a line of its own reads that line.
TEST(Sites, ReadTheLinesOfATitleWrappedOverLinesAtItsLabel) {
    const FileSites sites =
        extract_sites("\\section{Spectral % a {note\r\n  estimates\r\nand limits} \\label{a}\r\n"
                      "\\section{Intro\n}\n\\label{b}\nText \\label{c}\n",
                      "f.tex");
    ASSERT_EQ(sites.labels.size(), 3u);
    EXPECT_EQ(sites.labels[0].second.text, "\\section{Spectral estimates and limits} \\label{a}");
    EXPECT_EQ(sites.labels[0].second.site, (Site{"f.tex", 2, 19}));
    EXPECT_EQ(sites.labels[0].second.heading, "Spectral estimates and limits");
    EXPECT_EQ(sites.labels[1].second.text, "\\label{b}");
    EXPECT_EQ(sites.labels[2].second.text, "Text \\label{c}");
}

TEST(Sites, TakeTheCaptionOfTheInnermostFloat) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\\label{a}\\begin{figure*}\\label{b}\\caption*[S] {A  long\n {one}}\\end{figure*}\\label{c}",
         "-|figure: A long {one}|-"},
        {R"(\begin{figure}\caption{Out}\label{a}\begin{subfigure}\label{b}\end{subfigure}
            \begin{subfigure}\caption{In}\label{c}\end{subfigure}\label{d}\end{figure})",
         "figure: Out|-|subfigure: In|figure: Out"},
        {R"(\begin{table}\captionsetup{x}\caption{T}\label{a}\end{table})", "table: T"},
        {R"(\begin{table}\caption{T}\label{a})", "-"},
    };
    for (const auto& [text, expected] : cases) {
        const auto show = [](const auto& label) {
            const auto& caption = label.second.caption;
            return caption ? caption->environment + ": " + caption->text : "-";
        };
        EXPECT_EQ(join(extract_sites(text, "").labels, "|", show), expected);
    }
}

/// The sites of a version of `text` scanned as `scan`, read from what `before` found or, without it, whole.
FileSites sites_of(std::string_view text, const Scan& scan, const SitesKept* before, SitesKept& found) {
    return extract_sites(text, scan.tokens, "book.tex", outline_of(text, scan.tokens).headings, before,
                         scan.splice, found);
}

void expect_same(const FileSites& sites, const FileSites& whole, std::string_view edit) {
    EXPECT_EQ(sites.labels, whole.labels) << edit;
    EXPECT_EQ(sites.bibitems, whole.bibitems) << edit;
}

// Keys in a wrapped title and on its label's line are read as a whole reading reads them, the label's text
// too.
TEST(Sites, FollowKeysInATitleWrappedOverLinesAtItsLabel) {
    std::string text = testing::book_shape(24);
    // Wrapped with the line ends of their chapters, LF or CR LF.
    for (std::size_t at = text.find("{of} maps"); at != std::string::npos; at = text.find("{of} maps", at)) {
        const std::size_t feed = text.find('\n', at);
        text.replace(at + 4, 1, text[feed - 1] == '\r' ? "\r\n" : "\n");
        at = feed;
    }
    Scan scanned = scan_whole(text);
    SitesKept last;
    (void)sites_of(text, scanned, nullptr, last);
    const auto label =
        std::ranges::find(last.sites.labels, "sec:3", [](const auto& site) { return site.first; });
    ASSERT_NE(label, last.sites.labels.end());
    EXPECT_EQ(label->second.text, "\\section{Limits {of} maps 3}\\label{sec:3}");
    const auto follow = [&](std::size_t at, std::size_t removed, std::string_view put) {
        std::string edited = text;
        edited.replace(at, removed, put);
        Scan after = rescan(scanned, edited, Range::sized(at, removed), put.size());
        SitesKept kept;
        SitesKept whole;
        const FileSites sites = sites_of(edited, after, &last, kept);
        expect_same(sites, sites_of(edited, scan_whole(edited), nullptr, whole),
                    fmt::format("{} at {} for {:?}", removed, at, put));
        text = std::move(edited);
        scanned = std::move(after);
        last = std::move(kept);
    };
    for (const std::string_view title : {"Limits {of}\nmaps 3}", "Limits {of}\r\nmaps"}) {
        const std::size_t at = text.find(title);
        ASSERT_NE(at, std::string::npos) << title;
        const std::size_t feed = text.find('\n', at);
        for (const std::size_t where : {at + 1, feed + 2, text.find('}', feed) + 1})
            ASSERT_NO_FATAL_FAILURE(follow(where, 0, "x"));
        ASSERT_NO_FATAL_FAILURE(follow(feed, 1, " "));
        ASSERT_NO_FATAL_FAILURE(follow(feed, 1, "\n"));
        ASSERT_NO_FATAL_FAILURE(follow(at + 1, 0, "% a\n"));
    }
}

TEST(Sites, TakeOverWhatTheReadingBeforeFoundPastTheTokensReadAgain) {
    std::string book = testing::book_shape(96);
    // A float that a paragraph break splits, so that an edit of its caption lies after where its label was
    // read, and a bibliography at the end.
    book.insert(book.find("A paragraph after", book.size() / 2),
                "\\begin{figure}\\label{fig:split}\n\n\\caption{Split in two}\\end{figure}\n\n");
    book.insert(book.rfind("\\end{document}"),
                "\\begin{thebibliography}{9}\n\\bibitem{key1} One.\n\\end{thebibliography}\n");
    const Scan first = scan_whole(book);
    SitesKept kept;
    const FileSites whole = sites_of(book, first, nullptr, kept);
    ASSERT_GT(kept.stations.size(), 8U);
    {
        // What lies far from an edit in prose is taken over, not read again.
        SitesKept marked = kept;
        marked.sites.labels.front().second.text = "far before";
        marked.sites.labels.back().second.text = "far after";
        marked.sites.bibitems.back().second.column = 99;
        const auto [replaced, edited] = *testing::edited_by(book, {"the claim follows", 0, "x"});
        SitesKept found;
        const FileSites sites = sites_of(edited, rescan(first, edited, replaced, 1), &marked, found);
        EXPECT_EQ(sites.labels.front().second.text, "far before");
        EXPECT_EQ(sites.labels.back().second.text, "far after");
        EXPECT_EQ(sites.bibitems.back().second.column, 99U);
    }
    {
        // Typed between a paragraph break and the line of a station's token, which the scan reads again
        // from that break on.
        const SitesStation& station = kept.stations[kept.stations.size() / 2];
        std::string broken = book;
        const std::size_t at = first.tokens[station.index - 1].span.start + 2;
        broken.insert(at - 2, "\n\n% a note\n");
        const Scan scan = scan_whole(broken);
        ASSERT_EQ(scan.tokens[station.index - 1].kind, TokenKind::BlankLine);
        SitesKept before;
        (void)sites_of(broken, scan, nullptr, before);
        broken.insert(at, "x");
        SitesKept found;
        SitesKept again;
        expect_same(sites_of(broken, rescan(scan, broken, Range::sized(at, 0), 1), &before, found),
                    sites_of(broken, scan_whole(broken), nullptr, again),
                    "typed before the line of a station");
    }
    std::vector<testing::BookEdit> edits(std::begin(testing::book_edits), std::end(testing::book_edits));
    edits.insert(edits.end(), {{"\\caption{Split", 15, "\\caption{Joined"},
                               {"\\caption{Split", 0, "\\end{figure}"},
                               {"\\label{fig:split}", 0, "\\begin{table}"},
                               {"\\section{Limits", 0, "\n\n\n"},
                               {"\\section{Limits", 9, "\\section{Bounds"},
                               {"\\begin{lemma}", 0, "\\begin{figure}\\caption{Open}\n\n"},
                               {"\\end{lemma}", 11, "\\end{lema}"},
                               {"\\begin{enumerate}", 0, "\\bibitem{new} "}});
    // Each edit alone, and all of them one after the other.
    std::string text = book;
    Scan scanned = first;
    SitesKept last = kept;
    for (const testing::BookEdit& edit : edits) {
        const std::string shown = fmt::format("{} -> {}", edit.anchor, edit.inserted);
        const auto alone = testing::edited_by(book, edit);
        ASSERT_TRUE(alone) << shown;
        SitesKept found;
        SitesKept again;
        expect_same(sites_of(alone->second, rescan(first, alone->second, alone->first, edit.inserted.size()),
                             &kept, found),
                    sites_of(alone->second, scan_whole(alone->second), nullptr, again), shown);
        if (const auto next = testing::edited_by(text, edit)) {
            scanned = rescan(scanned, next->second, next->first, edit.inserted.size());
            text = next->second;
            SitesKept chained;
            expect_same(sites_of(text, scanned, &last, chained),
                        sites_of(text, scan_whole(text), nullptr, again), "after " + shown);
            last = std::move(chained);
        }
    }
}

/// Edits at random places of what opens and closes floats, environments, captions, labels and
/// paragraphs, one after the other, each read from the reading before it and whole.
TEST(Sites, TakeOverAsMuchAsAWholeReadingFindsAfterRandomEdits) {
    const std::vector<std::string_view> pieces =
        split("\\begin{figure} \\end{figure} \\begin{table*} \\end{table*} \\caption{c} \\label{x} "
              "\\bibitem{b} \\begin{proof} \\end{proof} \\section{s} \n\n \r\n \n x \\label{ % "
              "\\begin{verbatim} \\end{verbatim} \\iffalse \\fi { }",
              ' ');
    std::string text = testing::book_shape(96);
    Scan scanned = scan_whole(text);
    SitesKept last;
    (void)sites_of(text, scanned, nullptr, last);
    testing::chain_random_edits(text, scanned, 37, pieces, 8, 400, [&](const testing::ChainedEdit& edit) {
        SitesKept kept;
        SitesKept whole;
        const FileSites sites = sites_of(edit.text, edit.after, &last, kept);
        const FileSites expected = sites_of(edit.text, scan_whole(edit.text), nullptr, whole);
        ASSERT_EQ(sites.labels.size(), expected.labels.size()) << edit.number;
        for (size_t i = 0; i < std::min(sites.labels.size(), expected.labels.size()); ++i) {
            const auto show = [](const auto& l) {
                return fmt::format(
                    "{} {}:{} [{}] cap={} env={} head={}", l.first, l.second.site.line, l.second.site.column,
                    l.second.text,
                    l.second.caption ? l.second.caption->environment + "/" + l.second.caption->text : "-",
                    l.second.environment.value_or("-"), l.second.heading.value_or("-"));
            };
            if (sites.labels[i] != expected.labels[i]) {
                ADD_FAILURE() << i << " of " << sites.labels.size() << "/" << expected.labels.size() << "\n"
                              << show(sites.labels[i]) << "\n"
                              << show(expected.labels[i]);
                break;
            }
        }
        ASSERT_EQ(sites.labels, expected.labels) << edit.told();
        ASSERT_EQ(sites.bibitems, expected.bibitems) << "edit " << edit.number;
        last = std::move(kept);
    });
}

TEST(Index, CollectsLabelsEntriesAndWrittenNames) {
    const Index index = index_of({{"thesis/ch/a.tex", R"(\label{x}\bibitem{item})"},
                                  {"outside.tex", R"(\label{x})"},
                                  {"one.bib", "@a{k, title={First}}\n@a{item, title={Late}}"},
                                  {"two.BIB", "@a{k, title={Second}}\n@a{l}"},
                                  {"thesis/fig.png", ""},
                                  {"logo.png", ""}},
                                 "thesis");
    EXPECT_EQ(join(index.inputs, " "), "ch/a");
    EXPECT_EQ(join(index.graphics, " "), "fig.png");
    EXPECT_EQ(index.files.size(), 7u);
    EXPECT_EQ(index.label("x")->site.file, "outside.tex");
    EXPECT_EQ(index.label("x", "outside.tex")->site.file, "thesis/ch/a.tex");
    EXPECT_EQ(index.entries.size(), 3u);
    EXPECT_EQ(index.entries.at("k").title, "First");
    EXPECT_EQ(index.entries.at("item").site.file, "thesis/ch/a.tex");
}

TEST(Index, RedefinesLabels) {
    Index index = index_of({{"a.tex", R"(\label{both}\label{old})"}, {"b.tex", R"(\label{both})"}});
    EXPECT_TRUE(index.redefine("a.tex", R"(\label{both})"));
    EXPECT_FALSE(index.label("old"));
    EXPECT_EQ(join(index.label_names(), " "), "both");
    ASSERT_TRUE(index.label("both", "b.tex"));
    EXPECT_EQ(index.label("both", "b.tex")->site.file, "a.tex");
}

TEST(Index, RedefinesEntriesOnlyWhereNoOtherFileCouldOwnTheirKeys) {
    // b.tex loses "k" to r.bib, which comes first.
    const auto made = [] {
        return index_of({{"a.tex", R"(\bibitem{a}\bibitem{b})"},
                         {"r.bib", "@a{k, title={T}}"},
                         {"b.tex", R"(\label{l}\bibitem{k}\bibitem{own})"}});
    };
    const std::pair<std::string_view, std::string_view> refused[] = {
        {"a.tex", R"(\bibitem{a})"},                          // drops "b"
        {"a.tex", R"(\bibitem{a}\bibitem{b}\bibitem{own})"},  // takes up b.tex's key
        {"a.tex", R"(\bibitem{a}\bibitem{b}\bibitem{k})"},    // and r.bib's
        {"b.tex", R"(\bibitem{own}\bibitem{k})"},             // keeps a key whose first file it cannot tell
    };
    for (const auto& [path, text] : refused) {
        Index index = made();
        EXPECT_FALSE(index.redefine(path, text)) << text;
        EXPECT_EQ(index.entries.size(), 4u);
        EXPECT_EQ(index.entries.at("b").site.file, "a.tex");
    }

    Index index = made();
    ASSERT_TRUE(index.redefine("a.tex", "\n\\bibitem{b}\\label{m}\n\\bibitem{new}\\bibitem{a}\\bibitem{b}"));
    EXPECT_EQ(index.entries.at("b").site, (Site{"a.tex", 1, 9}));
    EXPECT_EQ(index.entries.at("a").site.line, 2u);
    EXPECT_EQ(index.entries.at("new").site.file, "a.tex");
    EXPECT_EQ(index.entries.at("k").title, "T");
    EXPECT_TRUE(index.label("m"));
    EXPECT_TRUE(index.redefine("b.tex", R"(\bibitem{own})"));
    EXPECT_FALSE(index.label("l"));
    EXPECT_EQ(index.entries.at("k").title, "T");
    EXPECT_EQ(index.entries.size(), 5u);
}

TEST(Index, TellsWhetherAFileDefinesWhatItsTextDoes) {
    const std::string saved = "\\section{One}\n\\label{a} x\n\\label{a}\n\\bibitem{k}\\bibitem{k}\n";
    const Index index = index_of({{"a.tex", saved}, {"b.tex", R"(\label{a}\bibitem{theirs})"}});
    const std::pair<std::string, bool> cases[] = {
        {saved, true},
        {saved + "Words typed where no label stands.\n", true},
        // Only the first of a key's definitions counts.
        {"\\section{One}\n\\label{a} x\n\\label{a}\n\\bibitem{k}\n", true},
        {"\n" + saved, false},
        {"\\section{One}\n\\label{a} xy\n\\label{a}\n\\bibitem{k}\\bibitem{k}\n", false},
        {"\\section{Two}\n\\label{a} x\n\\label{a}\n\\bibitem{k}\\bibitem{k}\n", false},
        {"\\section{One}\n\\label{a} x\n\n\\bibitem{k}\\bibitem{k}\n", false},
        {saved + "\\label{b}", false},
        {saved + "\\bibitem{theirs}", false},
        {"\\section{One}\n\\label{a} x\n\\label{a}\n", false},
    };
    for (const auto& [text, defined] : cases)
        EXPECT_EQ(index.defines("a.tex", extract_sites(text, "a.tex")), defined) << text;
    EXPECT_TRUE(index.defines("b.tex", extract_sites(R"(\label{a}\bibitem{theirs})", "b.tex")));
    EXPECT_FALSE(index.defines("b.tex", extract_sites(saved, "b.tex")));
}

TEST(Overlay, PutsTheOpenTextInPlaceOfItsFile) {
    const Index index = index_of({{"a.tex", R"(\label{both}\label{old}\bibitem{kept}\bibitem{dropped})"},
                                  {"b.tex", R"(\label{both})"},
                                  {"r.bib", "@a{k, title={T}}"}});
    const std::string_view text = R"(\label{new}\bibitem{kept}\bibitem{k})";
    const Overlay overlay = index.overlay_names("a.tex", text, scan(text));
    EXPECT_EQ(join(overlay.label_names(), " "), "both new");
    EXPECT_EQ(join(overlay.cite_keys(), " "), "k kept");
    EXPECT_EQ(join(overlay.open_file_keys(), " "), "kept k");
    EXPECT_EQ(overlay.entry("k")->title, "T");
    EXPECT_EQ(overlay.entry("kept"), BibEntry());
    EXPECT_FALSE(overlay.entry("dropped"));
}

TEST(Overlay, FindsALabelOfTheOpenTextAtItsFirstDefinition) {
    const Index index =
        index_of({{"a.tex", R"(\label{old})"}, {"b.tex", R"(\begin{figure}\label{far}\end{figure})"}});
    const std::string_view text =
        R"(\label{zeta}\begin{lemma*}\label{twice}\end{lemma*}\begin{proof}\label{twice}\end{proof}\label{alpha})";
    const Overlay overlay = index.overlay_names("a.tex", text, scan(text));
    const std::pair<std::string_view, std::optional<std::string_view>> environments[] = {
        {"twice", "lemma"}, {"zeta", std::nullopt}, {"alpha", std::nullopt}, {"far", "figure"}};
    for (const auto& [name, environment] : environments) {
        EXPECT_TRUE(overlay.defines_label(name)) << name;
        EXPECT_EQ(overlay.label_environment(name), environment) << name;
    }
    for (const std::string_view name : {"old", "twic", "twicee", ""})
        EXPECT_FALSE(overlay.defines_label(name)) << name;
}

/// A project on disk whose files are edited one at a time: after each edit the index learns the edited
/// file's labels as the workspace does after a write, and must read as one built again from every file.
class EditedProject {
public:
    explicit EditedProject(std::vector<std::pair<std::string, std::string>> files)
        : texts_(std::move(files)) {
        paths_.push_back("refs.bib");
        root_.write("refs.bib", "@a{key1, title={First}}\n@a{key7, title={Seventh}}\n");
        for (const auto& [path, text] : texts_) {
            paths_.push_back(path);
            root_.write(path, text);
        }
        index_ = build_index(root_.path(), paths_, "");
    }

    std::size_t files() const { return texts_.size(); }
    const std::string& text(std::size_t file) const { return texts_[file].second; }

    /// Writes `text` as the new text of `file`, and tells what the index learnt against a whole build.
    ::testing::AssertionResult write(std::size_t file, std::string text) {
        const std::string& path = texts_[file].first;
        root_.write(path, text);
        texts_[file].second = std::move(text);
        FileSites sites = extract_sites(texts_[file].second, path);
        if (!index_.defines(path, sites)) {
            Index changed = index_;
            if (changed.redefine(path, std::move(sites))) {
                // Only the edited file's labels are made again.
                for (const auto& [other, labels] : changed.file_labels) {
                    if (other != path && index_.file_labels.contains(other) &&
                        index_.file_labels.at(other) != labels)
                        return ::testing::AssertionFailure() << "the labels of " << other << " were copied";
                }
                index_ = std::move(changed);
            } else {
                index_ = build_index(root_.path(), paths_, "");
            }
        }
        const Index whole = build_index(root_.path(), paths_, "");
        // As its readers see it too: the names and the first definition of each, within every file and
        // outside each.
        bool same = index_ == whole && index_.label_names() == whole.label_names();
        auto failure = ::testing::AssertionFailure() << "the index differs from a whole build in";
        for (const std::string_view name : whole.label_names()) {
            for (const std::string_view except : {std::string_view(), std::string_view(path)}) {
                const LabelSite* found = index_.label(name, except);
                const LabelSite* expected = whole.label(name, except);
                if (found ? !expected || *found != *expected : expected != nullptr) {
                    failure << " label " << name;
                    same = false;
                }
            }
        }
        if (same)
            return ::testing::AssertionSuccess();
        if (index_.entries != whole.entries)
            failure << " entries";
        return failure;
    }

private:
    test::TemporaryFolder root_;
    std::vector<std::string> paths_;
    std::vector<std::pair<std::string, std::string>> texts_;
    Index index_;
};

/// The book in one file, beside a file that defines some of its labels again; and the book cut into a main
/// file and a file for each of its chapters.
std::vector<std::vector<std::pair<std::string, std::string>>> projects() {
    const std::string book = testing::book_shape(48);
    std::vector<std::pair<std::string, std::string>> chapters{{"main.tex", ""}};
    for (std::size_t at = 0; at < book.size();) {
        const std::size_t next = book.find("\\chapter", at + 1);
        const std::size_t end = next == std::string::npos ? book.size() : next;
        auto& [path, text] =
            chapters.size() == 1 && at == 0
                ? chapters.front()
                : chapters.emplace_back(fmt::format("chapters/{:02}.tex", chapters.size()), "");
        text = book.substr(at, end - at);
        at = end;
    }
    return {
        {{"book.tex", book}, {"notes.tex", "\\label{sec:3}\\label{lem:40}\\bibitem{key1}\n\\label{mine}\n"}},
        chapters};
}

TEST(Index, LearnsAnEditedFileAsAWholeBuildReadsIt) {
    for (auto files : projects()) {
        EditedProject project(std::move(files));
        const std::size_t last = project.files() - 1;
        for (const testing::BookEdit& edit : testing::book_edits) {
            // In the chapter where the book would have the edit, or the file that the chapters are input
            // from.
            for (std::size_t file = 0; file < project.files(); ++file) {
                if (const auto edited = testing::edited_by(project.text(file), edit)) {
                    EXPECT_TRUE(project.write(file, edited->second))
                        << edit.anchor << " -> " << edit.inserted;
                    break;
                }
            }
        }
        // Lines added and taken away above labels, in random places of random files.
        const std::vector<std::string_view> pieces =
            split("\n \r\n \n\n x \\label{x} \\label{sec:1} \\bibitem{q} \\section{New} %", ' ');
        std::mt19937 random(37);
        for (int n = 0; n < 200; ++n) {
            const std::size_t file = random() % 2 ? last / 2 : random() % project.files();
            std::string text = project.text(file);
            const auto [at, removed, inserted] = testing::random_edit(random, text, pieces);
            text.replace(at, removed, inserted);
            ASSERT_TRUE(project.write(file, std::move(text)))
                << "edit " << n << " of file " << file << ": " << removed << " bytes at " << at
                << " gave way to " << inserted;
        }
    }
}

/// The names, their environments and the keys, as one text for a comparison that shows where they differ.
std::string names_of(const TextNames& names) {
    std::string shown;
    const auto environments = names.label_environments();
    for (std::size_t i = 0; i < names.labels().size(); ++i)
        shown += fmt::format("{}@{}\n", names.labels()[i], environments[i].value_or("-"));
    for (const std::string_view key : names.keys())
        shown += fmt::format("key {}\n", key);
    return shown;
}

/// The names that a reading of the sites of `text` finds, from the reading `before` of the text that
/// `scanned` was rescanned from, if any; `kept` is left what the reading found.
TextNames names_read(std::string_view text, const Scan& scanned, const SitesKept* before,
                     std::shared_ptr<const SitesKept>& kept) {
    auto read = std::make_shared<SitesKept>();
    (void)extract_sites(text, scanned.tokens, "a.tex", {}, before, scanned.splice, *read);
    kept = read;
    return TextNames::of(std::move(read));
}

/// The names of the book after each edit, read from what was read before it, against those of the whole
/// edited text.
TEST(TextNames, FoundAfterAnEditAsInTheWholeText) {
    const std::string book = testing::book_shape(96);
    const Scan first = scan_whole(book);
    std::shared_ptr<const SitesKept> before;
    ASSERT_EQ(names_of(names_read(book, first, nullptr, before)),
              names_of(TextNames::of(book, first.tokens)));
    ASSERT_GT(before->sites.labels.size(), 300U);
    // Each edit alone, and all of them one after the other.
    std::string text = book;
    Scan scanned = first;
    std::shared_ptr<const SitesKept> last = before;
    for (const testing::BookEdit& edit : testing::book_edits) {
        const auto alone = testing::edited_by(book, edit);
        ASSERT_TRUE(alone);
        const Scan rescanned = rescan(first, alone->second, alone->first, edit.inserted.size());
        ASSERT_TRUE(rescanned.splice);
        std::shared_ptr<const SitesKept> read;
        EXPECT_EQ(names_of(names_read(alone->second, rescanned, before.get(), read)),
                  names_of(TextNames::of(alone->second, scan_whole(alone->second).tokens)))
            << edit.anchor << " -> " << edit.inserted;
        if (const auto next = testing::edited_by(text, edit)) {
            Scan rescanned_next = rescan(scanned, next->second, next->first, edit.inserted.size());
            std::string next_text = next->second;
            std::shared_ptr<const SitesKept> found;
            EXPECT_EQ(names_of(names_read(next_text, rescanned_next, last.get(), found)),
                      names_of(TextNames::of(next_text, scan_whole(next_text).tokens)))
                << "after " << edit.anchor << " -> " << edit.inserted;
            text = std::move(next_text);
            scanned = std::move(rescanned_next);
            last = std::move(found);
        }
    }
}

/// Edits at random places of what opens and closes environments, labels, keys, verbatim bodies and
/// paragraphs, one after the other, each read from what was read before it and from scratch.
TEST(TextNames, FoundAfterRandomEditsAsInTheWholeText) {
    const std::vector<std::string_view> pieces =
        split("} { \n\n % \r\n x \\begin{proof} \\end{proof} \\begin{lemma*} \\end{lemma*} \\iffalse \\fi "
              "\\label{x} \\label{ \\bibitem{q} \\begin{align} \\end{align} \\verb| \\end{document} "
              "\\begin{document} "
              "\\begin{verbatim} \\end{verbatim} \\end{lemma}",
              ' ');
    std::string text = testing::book_shape(96);
    Scan scanned = scan_whole(text);
    std::shared_ptr<const SitesKept> last;
    (void)names_read(text, scanned, nullptr, last);
    // What was read before is read only where its text is gone.
    testing::chain_random_edits(text, scanned, 37, pieces, 8, 400, [&](const testing::ChainedEdit& edit) {
        std::shared_ptr<const SitesKept> found;
        ASSERT_EQ(names_of(names_read(edit.text, edit.after, last.get(), found)),
                  names_of(TextNames::of(edit.text, scan_whole(edit.text).tokens)))
            << edit.told();
        last = std::move(found);
    });
}

}  // namespace
}  // namespace quorbin::latex
