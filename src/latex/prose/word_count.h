#pragma once

#include "latex/document/document_files.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::latex::word_count {

/// The size of some prose.
struct Measure {
    std::uint64_t words = 0;
    /// A run of white space between two other characters counts as one.
    std::uint64_t characters = 0;

    Measure& operator+=(const Measure& other);
    bool operator==(const Measure&) const = default;
};

struct Counts {
    /// With the titles of headings, without captions and notes.
    Measure body;
    Measure captions;
    Measure notes;
    std::uint64_t headings = 0;
    std::uint64_t inline_formulas = 0;
    std::uint64_t display_formulas = 0;

    Counts& operator+=(const Counts& other);
};

struct FileCount : Counts {
    /// A project path.
    std::string name;
};

/// The totals of a document.
struct WordCount : Counts {
    /// The main document, then the files that it includes, depth first and each once.
    std::vector<FileCount> files;
};

/// Counts the `document` environment of `main` and what it includes, passing over files that cannot be read.
/// Blocks; once `stop` is requested the result is partial.
WordCount count(std::string_view main, const FileReader& reader, std::stop_token stop = {});

/// The body words of a piece of LaTeX. Includes are not followed.
std::uint64_t words_in_body(std::string_view text);

/// The words of plain text. Apostrophes and hyphens do not end one.
std::uint64_t words_in(std::string_view text);

/// The words and characters of plain text.
Measure prose_of(std::string_view text);

}  // namespace quorbin::latex::word_count
