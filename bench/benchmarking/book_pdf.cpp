/*
 * Compiles the book with pdflatex on the first call and returns the same path afterwards; the
 * folder is static too, so it outlives that call.
 */
#include "benchmarking/documents.h"
#include "os/files.h"
#include "os/process.h"
#include "os/temporary.h"
#include "support/strings.h"
#include "support/verify.h"

namespace quorbin::bench {

const Path& book_pdf() {
    static const auto folder = os::TemporaryFolder::create("quorbin-bench-").value();
    static const Path pdf = [] {
        // Shorter pages spread the same text over more of them.
        const std::string source =
            replace_first(book(), "\\begin{document}", "\\addtolength\\textheight{-150pt}\\begin{document}");
        VERIFY(os::write_file(folder.path() / "book.tex", source));
        VERIFY(os::run({"pdflatex", {"-synctex=1", "-interaction=batchmode", "book.tex"}, folder.path()}));
        return folder.path() / "book.pdf";
    }();
    return pdf;
}

}  // namespace quorbin::bench
