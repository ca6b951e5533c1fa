/*
 * Writes the benchmarks' generated documents to disk as files. It exits with 2 on wrong usage and
 * with 1 at the first folder or file that fails, leaving the files written before it in place.
 */
#include "benchmarking/documents.h"
#include "os/files.h"
#include "support/log.h"

#include <cstdio>

using namespace quorbin;

/// bench_documents FOLDER: writes paper.tex, book.tex, rich-book.tex and rich-book-crlf.tex into FOLDER, made
/// first if it isn't there.
int main(int count, char** arguments) {
    // A leading dash is refused so that an option such as --help prints the usage instead of
    // naming a folder.
    if (count != 2 || arguments[1][0] == '-') {
        std::fputs("usage: bench_documents FOLDER\n", stderr);
        return 2;
    }
    const Path folder(arguments[1]);
    if (const auto made = os::create_folders(folder); !made) {
        log::error("{}", made.error().chain());
        return 1;
    }
    for (const auto& [name, text] : {std::pair{"paper.tex", &bench::paper()},
                                     {"book.tex", &bench::book()},
                                     {"rich-book.tex", &bench::rich_book()},
                                     {"rich-book-crlf.tex", &bench::rich_book_crlf()}}) {
        if (const auto written = os::write_file(folder / name, *text); !written) {
            log::error("{}", written.error().chain());
            return 1;
        }
    }
    return 0;
}
