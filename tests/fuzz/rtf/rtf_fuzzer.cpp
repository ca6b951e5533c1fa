// Copied RTF, as the clipboard hands it over: its paragraphs, their list markers and the HTML written from
// them, which the HTML reader must read back with all of their text but the markers.

#include "fuzz/require.h"
#include "latex/paste/content.h"
#include "latex/paste/read_html.h"
#include "latex/paste/rtf.h"
#include "support/overloaded.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace quorbin;
using fuzz::require;
namespace paste = latex::paste;
namespace rtf = paste::rtf;

namespace {

/// The characters of a text that the HTML reader shows: not white space, which it collapses, nor the
/// invisible and control characters that it drops. The HTML parser reads a noncharacter as U+FFFD.
std::u32string shown(std::string_view text) {
    std::u32string out;
    for (const auto [c, offset, size] : utf8::chars(text)) {
        if (c == 0xAD || c == 0x200B || c == 0xFEFF || unicode::is_control(c) || unicode::is_whitespace(c))
            continue;
        const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
        out += noncharacter ? U'\uFFFD' : c;
    }
    return out;
}

std::u32string shown(const paste::Blocks& blocks) {
    paste::Pieces pieces;
    paste::flatten(blocks, pieces);
    std::string text;
    for (const auto& piece : pieces)
        match(piece, [&](const paste::Text& run) { text += run.text; }, [](const paste::Break&) {});
    return shown(text);
}

/// The most of a paragraph's front that can be its list marker: up to the tab after the first character
/// that is not one.
size_t marker_room(std::string_view text) {
    const size_t tab = text.find('\t', text.starts_with('\t') ? 1 : 0);
    return tab == std::string_view::npos ? 0 : tab + 1;
}

bool is_subsequence(std::u32string_view part, std::u32string_view whole) {
    auto next = whole.begin();
    for (const char32_t c : part) {
        next = std::find(next, whole.end(), c);
        if (next == whole.end())
            return false;
        ++next;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto paragraphs = rtf::paragraphs(bytes);
    std::u32string all;
    size_t droppable = 0;
    for (auto& paragraph : paragraphs) {
        require((paragraph.kind == rtf::ListKind::None) == (paragraph.depth == 0));
        for (const auto& run : paragraph.runs)
            require(!run.text.empty());
        const auto text = paragraph.text();
        require(utf8::is_valid(text));
        if (const auto marker = rtf::marker(text)) {
            require(marker->bytes > 0 && marker->bytes <= text.size());
            auto rest = paragraph;
            rest.drop_front(marker->bytes);
            require(rest.text() == text.substr(marker->bytes));
            for (const auto& run : rest.runs)
                require(!run.text.empty());
        }
        all += shown(text);
        droppable += shown(std::string_view(text).substr(0, marker_room(text))).size();
    }
    if (const auto html = rtf::html(paragraphs)) {
        require(!html->empty() && utf8::is_valid(*html));
        // Nothing is invented, as an unescaped character would, and nothing but markers is lost.
        const auto read = shown(paste::read_html(*html));
        require(is_subsequence(read, all));
        require(read.size() + droppable >= all.size());
    }
    return 0;
}
