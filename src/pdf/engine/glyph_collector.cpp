/*
 * Collects a page's text by running the page through a device whose text callbacks hand each run
 * to a Collector. The Collector appends the characters to one UTF-8 string and makes a box for
 * each glyph that stands for text, with the range of bytes that it covers. A page that cannot be
 * loaded gives empty text.
 */
#include "pdf/engine/document.h"
#include "pdf/engine/library.h"
#include "support/utf8.h"

namespace quorbin::pdf {

using namespace engine;

namespace {

class Collector {
public:
    explicit Collector(fz_context* context) : context_(context), last_run_(context) {}

    // Called from the library's C code, through which no C++ exception may pass: one thrown here
    // ends the program.
    void add_run(const fz_text* run, const fz_matrix& placement) noexcept {
        // Text that is both filled and stroked arrives twice.
        if (run == last_run_)
            return;
        // The reference kept also stops the run's address from being reused, which would make a
        // new run look like a repeat and lose its text.
        last_run_.reset(fz_keep_text(context_, run));
        for (const fz_text_span* span = run->head; span; span = span->next)
            add_span(*span, placement);
    }

    PageText finish() && { return PageText(std::move(text_), std::move(boxes_)); }

private:
    static void drop_run(fz_context* context, fz_text* run) { fz_drop_text(context, run); }

    void add_span(const fz_text_span& span, const fz_matrix& placement) {
        // For an "fi" ligature at byte 10, the glyph's item opens a box at 10 and "f" moves its
        // end to 11; the item for "i" has no glyph and moves it to 12. If the glyph got no box,
        // its further letters are skipped too.
        bool has_box = false;
        for (const fz_text_item& item : std::span(span.items, span.len)) {
            const bool has_text = item.ucs > 0 && item.ucs != FZ_REPLACEMENT_CHARACTER;
            // An item without a glyph is a further letter of the ligature before it.
            if (item.gid >= 0)
                has_box = has_text && start_box(span, item, placement);
            if (has_box && has_text) {
                utf8::append(text_, static_cast<char32_t>(item.ucs));
                boxes_.back().end = static_cast<std::uint32_t>(text_.size());
            }
        }
    }

    bool start_box(const fz_text_span& span, const fz_text_item& item, const fz_matrix& placement) {
        float advance = 0;
        if (!attempt(context_, [&] { advance = fz_advance_glyph(context_, span.font, item.gid, 0); }))
            return false;
        // The span's matrix gives size and slant, and the item gives the position.
        fz_matrix glyph = span.trm;
        glyph.e = item.x;
        glyph.f = item.y;
        const auto start = static_cast<std::uint32_t>(text_.size());
        // The range starts empty, and add_span extends it as letters arrive.
        boxes_.push_back({to_transform(fz_concat(glyph, placement))
                              .map({0, -GlyphBox::descent, advance, GlyphBox::ascent}),
                          start, start});
        return true;
    }

    fz_context* context_;
    Owned<fz_text, drop_run> last_run_;
    std::string text_;
    std::vector<GlyphBox> boxes_;
};

void listen_for_text(fz_device& device) {
    // The trailing pack takes the arguments in which the callbacks differ, such as colour or clip
    // area. Stroked text needs its own version because the stroke state comes before the matrix.
    const auto plain = [](fz_context* context, fz_device*, const fz_text* run, fz_matrix placement, auto...) {
        recorder_of<Collector>(context).add_run(run, placement);
    };
    const auto stroked = [](fz_context* context, fz_device*, const fz_text* run, const fz_stroke_state*,
                            fz_matrix placement,
                            auto...) { recorder_of<Collector>(context).add_run(run, placement); };
    device.fill_text = plain;
    device.clip_text = plain;
    device.ignore_text = plain;  // Invisible text, as lies over a scan.
    device.stroke_text = stroked;
    device.clip_stroke_text = stroked;
}

}  // namespace

PageText Document::text(size_t index) const {
    Collector collector(context_.get());
    Page page(context_.get());
    if (load_page(context_.get(), document_.get(), index, page))
        record_page(context_.get(), page, 1, &collector, listen_for_text);
    return std::move(collector).finish();
}

}  // namespace quorbin::pdf
