/*
 * Packs a small project into a zip and checks the result twice: the sentence that the export
 * returns, and what the unzip program finds in the archive. The archive is written inside the
 * project folder itself, so a second export meets the first one's output among its inputs. The
 * last test empties a build folder with its lock held, then through a link, then with neither in
 * the way.
 */
#include "core/compiler/output_folder.h"
#include "core/export/export.h"
#include "os/files.h"
#include "os/process.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

#include <sys/stat.h>

namespace quorbin::core {
namespace {

using test::must;

struct Export : testing::Test {
    Export() {
        // Each file holds its own path as its text, so the bytes unpacked later tell which files
        // went in. Of these seven, three are sources: the dot files, .git and __MACOSX are left
        // out without a mention.
        for (auto path :
             {"main.tex", "refs.bib", "figs/a.png", ".DS_Store", ".git/x", "__MACOSX/x", "figs/._a.png"})
            root.write(path, path);
    }
    std::string run(std::optional<std::string> main = {}) {
        return must(export_project(root.path(), "top", main, root / "out.zip"));
    }
    std::string unzip(std::vector<std::string> options) {
        options.push_back(root / "out.zip");
        auto output = must(os::run({.program = "unzip", .arguments = options}));
        EXPECT_TRUE(output.status.success()) << output.out;
        return output.out;
    }

    test::TemporaryFolder root;
};

TEST_F(Export, WritesTheSourcesInOrderButNeverItself) {
    must(os::set_modified(root / "main.tex", os::FileTime(std::chrono::seconds(1'700'000'000))));
    EXPECT_EQ(run(), "3 files");
    must(os::create_link("/etc", root / "link"));
    mkfifo((root / "pipe").c_str(), 0600);
    EXPECT_EQ(run(), "3 files; skipped link (a link), pipe (not a regular file)");
    EXPECT_EQ(unzip({"-Z1"}), "top/\ntop/figs/\ntop/figs/a.png\ntop/main.tex\ntop/refs.bib\n");
    EXPECT_EQ(unzip({"-p"}), "figs/a.pngmain.texrefs.bib");
    // 1'700'000'000 seconds after the epoch is 22:13:20 UTC on 14 November 2023.
    EXPECT_TRUE(unzip({"-ZT"}).contains("20231114.221320 top/main.tex"));
    EXPECT_FALSE(export_project(root.path(), "top", {}, root / "absent/out.zip"));
}

TEST_F(Export, PreparesForArxiv) {
    EXPECT_EQ(run("main.tex"), "3 files. No .bbl yet: compile first, arXiv needs it for the bibliography");
    for (auto path : {".quorbin/build/main.bbl", "main.pdf", "MAIN.LOG", "a.pdf"})
        root.write(path, "");
    // The three sources, a.pdf and the .bbl fetched from the build folder make five. Only the PDF
    // and log named after the main file stay behind, whatever the case of their letters.
    EXPECT_EQ(run("main.tex"), "5 files, including main.bbl; left out MAIN.LOG, main.pdf");
    root.write("main.bbl", "");
    EXPECT_EQ(run("main.tex"), "5 files; left out MAIN.LOG, main.pdf");
}

TEST(ClearBuildFolder, YieldsToACompileAndFollowsNoLink) {
    test::TemporaryFolder root;
    EXPECT_TRUE(must(clear_build_folder(root.path())));
    auto output = root.write(".quorbin/build/chapters/a.aux", "");
    {
        auto lock = must(lock_output_folder(root / ".quorbin/build", {}));
        EXPECT_FALSE(must(clear_build_folder(root.path())));
    }
    must(os::create_folder(root / "cloned"));
    must(os::create_link(root / ".quorbin", root / "cloned/.quorbin"));
    // Going through a link is an error. A held lock, above, is a successful answer of false.
    EXPECT_FALSE(clear_build_folder(root / "cloned"));
    EXPECT_TRUE(os::exists(output));

    EXPECT_TRUE(must(clear_build_folder(root.path())));
    EXPECT_EQ(must(os::list_folder(root / ".quorbin/build")).size(), 1u);
}

}  // namespace
}  // namespace quorbin::core
