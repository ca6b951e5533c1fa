#include "tamsi/base/input/features/inlay_hints.h"

#include "platform/text/text_system.h"
#include "tamsi/base/input/buffer/rope_ext.h"

#include <algorithm>
#include <utility>

namespace quorbin::tamsi::base::input {

namespace {

void sort_inlays(std::vector<Inlay>& inlays) {
    std::ranges::stable_sort(
        inlays, {}, [](const Inlay& inlay) { return std::pair(inlay.offset, inlay.follows_insertion); });
}

std::string label_of(const lsp::InlayHint& hint) {
    std::string label = hint.padding_left ? " " : "";
    for (const auto& part : hint.label)
        label += part;
    std::ranges::replace_if(label, is_line_break, ' ');
    return hint.padding_right ? label + ' ' : label;
}

bool is_moved_by(const Inlay& inlay, EditShift edit) {
    return edit.range.end <= inlay.offset && (edit.range.start < inlay.offset || inlay.follows_insertion);
}

}  // namespace

std::vector<Inlay> inlays_from_response(const Rope& text, std::span<const lsp::InlayHint> hints) {
    std::vector<Inlay> inlays;
    inlays.reserve(hints.size());
    for (const auto& hint : hints)
        inlays.push_back({label_of(hint), position_to_offset(text, hint.position),
                          hint.kind != lsp::InlayHintKind::Parameter});
    sort_inlays(inlays);
    return inlays;
}

void InlayHints::set(std::vector<Inlay> inlays) {
    inlays_ = std::move(inlays);
    ++generation_;
}

void InlayHints::clear() {
    if (!inlays_.empty())
        set({});
}

void InlayHints::adjust_batch(std::span<const EditShift> edits) {
    if (edits.empty() || inlays_.empty())
        return;
    std::vector<Inlay> kept;
    kept.reserve(inlays_.size());
    ptrdiff_t moved = 0;
    auto edit = edits.begin();
    for (auto& inlay : inlays_) {
        for (; edit != edits.end() && is_moved_by(inlay, *edit); ++edit)
            moved += edit->delta();
        if (edit == edits.end() || !edit->range.overlaps(Range::at(inlay.offset)))
            kept.push_back({std::move(inlay.label), offset_by(inlay.offset, moved), inlay.follows_insertion});
    }
    sort_inlays(kept);
    set(std::move(kept));
}

std::optional<std::vector<float>> InlayHints::changed_widths(const Font& font, float font_size,
                                                             bool soft_wrap) {
    const auto old_key = std::exchange(width_key_, {font, font_size, generation_, soft_wrap});
    if (old_key == width_key_)
        return std::nullopt;
    if (old_key.font != font || old_key.font_size != font_size)
        widths_.clear();

    std::vector<float> widths;
    if (!soft_wrap)
        return widths;
    auto earlier = std::exchange(widths_, {});
    for (const auto& inlay : inlays_) {
        widths_.insert(earlier.extract(inlay.label));
        const auto [entry, is_new] = widths_.try_emplace(inlay.label);
        if (is_new)
            entry->second = text_system().layout_uncached(inlay.label, font_size, font).width;
        widths.push_back(entry->second);
    }
    return widths;
}

}  // namespace quorbin::tamsi::base::input
