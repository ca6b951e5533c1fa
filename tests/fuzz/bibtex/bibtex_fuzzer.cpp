// A bibliography file: its entries, fields and author lists, and the highlights of its editor.

#include "fuzz/require.h"
#include "latex/bibtex/highlight.h"
#include "latex/bibtex/reader.h"
#include "support/rope.h"

#include <cstdint>
#include <span>
#include <string_view>

using namespace quorbin;
using fuzz::require;
namespace bibtex = latex::bibtex;

namespace {

/// What `highlights` promises: sorted, disjoint and never empty, inside `within`.
void check_highlights(std::span<const bibtex::Highlight> highlights, Range within) {
    size_t previous_end = within.start;
    for (const auto& highlight : highlights) {
        require(!highlight.range.empty());
        require(highlight.range.start >= previous_end);
        require(highlight.range.end <= within.end);
        previous_end = highlight.range.end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& keyed : bibtex::entries(text, "references.bib"))
        (void)bibtex::is_key(keyed.key);
    (void)bibtex::fields(text);
    (void)bibtex::tidy_authors(text);
    (void)bibtex::starts_entry(text);

    check_highlights(bibtex::highlights(text), Range{0, text.size()});
    Rope rope(text);
    Range middle{text.size() / 3, text.size() - text.size() / 3};
    check_highlights(bibtex::highlights(rope, middle), middle);
    return 0;
}
