/*
 * Turns the paragraphs read from RTF into HTML, or gives nothing when they hold no visible text or
 * are mostly code. Paragraphs bring a list kind and depth where the RTF named a list; elsewhere a
 * typed marker, such as "1." before a tab, can still make a list of neighbours. Markers are looked
 * for on the untouched text first, then cut off while a stack of open lists decides which list
 * tags to write.
 */
#include "latex/paste/rtf.h"
#include "support/ascii.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <vector>

namespace quorbin::latex::paste::rtf {

namespace {

bool is_bullet(std::string_view marker) {
    static constexpr std::string_view bullets[] = {"*", "-", "·", "•", "◦", "▪", "▫", "‣",
                                                   "⁃", "–", "■", "□", "●", "○", "◆", "✓"};
    return std::ranges::find(bullets, marker) != std::end(bullets);
}

size_t visible_characters(const std::vector<Para>& paragraphs, bool code_only) {
    size_t count = 0;
    for (const Para& para : paragraphs) {
        for (const Run& run : para.runs) {
            if (code_only && !run.code)
                continue;
            // Counts code points, not bytes, so that "é" weighs as much as "e" when html()
            // compares code with the rest.
            for (const auto character : utf8::chars(run.text))
                count += unicode::is_whitespace(character.value) ? 0 : 1;
        }
    }
    return count;
}

std::string escaped(std::string_view text) {
    // The ampersand goes first; replaced last, it would also hit the ampersands that the other two
    // replacements had just written.
    return replace_all(replace_all(replace_all(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

void runs_html(const std::vector<Run>& runs, std::string& out) {
    for (const Run& run : runs) {
        std::vector<std::string_view> tags;
        if (run.bold)
            tags.push_back("b");
        if (run.italic)
            tags.push_back("i");
        if (run.underline && !run.link)
            tags.push_back("u");
        if (run.code)
            tags.push_back("code");
        if (run.link)
            out += "<a href=\"" + replace_all(escaped(*run.link), "\"", "&quot;") + "\">";
        for (const std::string_view tag : tags)
            out += "<" + std::string(tag) + ">";
        // Escaping comes before the line breaks are put in, or the brackets of the break tag would
        // be escaped too.
        out += replace_all(replace_all(escaped(run.text), "\u2028", "<br>"), "\t", " ");
        for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag)
            out += "</" + std::string(*tag) + ">";
        if (run.link)
            out += "</a>";
    }
}

std::string_view opening(ListKind kind) {
    return kind == ListKind::Numbered ? "<ol>" : "<ul>";
}

std::string_view closing(ListKind kind) {
    return kind == ListKind::Numbered ? "</ol>" : "</ul>";
}

}  // namespace

std::string Para::text() const {
    std::string text;
    for (const Run& run : runs)
        text += run.text;
    return text;
}

// The cut may cross runs: with the runs "\t" and "•\tMilk", five bytes take the whole first run
// and four bytes of the second, leaving "Milk". The text is UTF-8, so the count must end between
// characters; both callers' counts end just after a tab or are zero.
void Para::drop_front(size_t bytes) {
    for (Run& run : runs) {
        const size_t dropped = std::min(bytes, run.text.size());
        run.text.erase(0, dropped);
        bytes -= dropped;
    }
    std::erase_if(runs, [](const Run& run) { return run.text.empty(); });
}

// For "1.\tMilk" the marker is "1." and the cut is 3 bytes, tab included. For "\t•\tMilk" it is 5,
// as the leading tab counts and the bullet takes 3 bytes.
std::optional<Marker> marker(std::string_view text) {
    const bool leading_tab = text.starts_with('\t');
    const std::string_view rest = text.substr(leading_tab ? 1 : 0);
    const size_t tab = rest.find('\t');
    if (tab == std::string_view::npos || tab == 0)
        return std::nullopt;
    const std::string_view written = rest.substr(0, tab);
    const std::string_view bare = trim_end(written, ".)");
    // Has to precede the digit test, which an empty text would pass.
    if (bare.empty())
        return std::nullopt;
    const size_t bytes = (leading_tab ? 1 : 0) + written.size() + 1;
    if (is_bullet(bare))
        return Marker{bytes, false};
    const bool digits =
        bare.size() <= 3 && std::ranges::all_of(bare, [](char c) { return ascii::is_digit(c); });
    const bool letter = bare.size() == 1 && ascii::is_alpha(bare.front()) && bare.size() < written.size();
    if (digits || letter)
        return Marker{bytes, true};
    return std::nullopt;
}

std::optional<std::string> html(std::vector<Para> paragraphs) {
    const size_t visible = visible_characters(paragraphs, false);
    // Code may make up half of the visible characters but no more: with 10 visible, 5 in code go
    // on and 6 give nothing.
    if (visible == 0 || visible < 2 * visible_characters(paragraphs, true))
        return std::nullopt;
    // Blank paragraphs go before the markers are gathered, so that an empty line between two items
    // does not part them and both vectors share their indexes.
    std::erase_if(paragraphs, [](const Para& para) { return is_blank(para.text()); });
    // Gathered up front because the loop below cuts markers off, while an item still asks whether
    // the one before it had one.
    std::vector<std::optional<Marker>> markers;
    markers.reserve(paragraphs.size());
    for (const Para& para : paragraphs)
        markers.push_back(para.kind == ListKind::None ? marker(para.text()) : std::nullopt);

    std::string out;
    std::vector<ListKind> open;
    for (size_t index = 0; index < paragraphs.size(); ++index) {
        Para& para = paragraphs[index];
        ListKind kind = para.kind;
        size_t depth = para.depth;
        size_t dropped = 0;
        if (kind != ListKind::None) {
            const std::string text = para.text();
            const size_t second_tab = text.starts_with('\t') ? text.find('\t', 1) : std::string::npos;
            dropped = second_tab == std::string::npos ? 0 : second_tab + 1;
        } else if (markers[index] && ((index > 0 && markers[index - 1]) ||
                                      (index + 1 < paragraphs.size() && markers[index + 1]))) {
            kind = markers[index]->numbered ? ListKind::Numbered : ListKind::Bullet;
            depth = 1;
            dropped = markers[index]->bytes;
        }
        para.drop_front(dropped);
        if (kind == ListKind::None)
            depth = 0;
        for (; open.size() > depth; open.pop_back())
            out += closing(open.back());
        if (kind == ListKind::None) {
            out += "<p>";
            runs_html(para.runs, out);
            out += "</p>";
            continue;
        }
        // A list at the right depth but of the other kind is replaced by a new one.
        if (open.size() == depth && !open.empty() && open.back() != kind) {
            out += closing(open.back());
            open.pop_back();
        }
        for (; open.size() < depth; open.push_back(kind))
            out += opening(kind);
        // The item's end tag is left out, as HTML allows, so a deeper list that follows falls
        // inside this item.
        out += "<li>";
        runs_html(para.runs, out);
    }
    for (; !open.empty(); open.pop_back())
        out += closing(open.back());
    return out;
}

}  // namespace quorbin::latex::paste::rtf
