/*
 * Creates a project from each built-in template and compiles it, failing on any warning as well as
 * on an error. Each template is a test of its own, chosen by its index.
 */
#include "core/compiler/compile.h"
#include "core/projects/templates.h"
#include "testing/results.h"
#include "testing/temporary_folder.h"

namespace quorbin::core::templates {
namespace {

struct Templates : testing::TestWithParam<size_t> {};

TEST_P(Templates, CompileWithoutAWord) {
    const auto& chosen = all()[GetParam()];
    test::TemporaryFolder folder;
    test::must(create(folder / "new", chosen));
    EXPECT_FALSE(create(folder / "new", chosen));
    // Doubled braces stand for single ones in a format string: for a class named article this
    // looks for {article} and a line end.
    EXPECT_TRUE(folder.read("new/main.tex").contains(fmt::format("{{{}}}\n", chosen.document_class)));

    auto result =
        test::must(compile_with(folder / "new/main.tex", folder / "build", TeXEngine::PdfLaTeX, {}, {}));
    EXPECT_TRUE(result.success) << result.standard_output;
    for (const auto& warning : result.warnings)
        ADD_FAILURE() << chosen.name << ": " << warning.message;
}

INSTANTIATE_TEST_SUITE_P(All, Templates, testing::Range<size_t>(0, all().size()));

}  // namespace
}  // namespace quorbin::core::templates
