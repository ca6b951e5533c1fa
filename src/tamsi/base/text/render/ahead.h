#pragma once

#include "platform/window/ahead.h"
#include "tamsi/base/text/model/block.h"
#include "tamsi/base/text/render/node_context.h"

#include <set>
#include <span>
#include <string>
#include <vector>

namespace quorbin::tamsi::base::text {

/// The words of texts drawn ahead, by the font, size and colour they were drawn in.
class WordsAhead {
public:
    /// Takes in the words of `text`, once it has been drawn.
    void add(const TextAhead& text);
    bool contains(const Font& font, float size, const Hsla& color, std::string_view word) const;
    std::size_t size() const { return count_; }
    void clear();

private:
    struct Look {
        Font font;
        float size = 0;
        Hsla color;
        std::set<std::string, std::less<>> words;
    };
    std::vector<Look> looks_;
    std::size_t count_ = 0;
};

/// The text that drawing `blocks` inside text of the look `around` shows, by the font, size and colour that
/// it is drawn in, each word once and none that `drawn` holds in that look, a few dozen words to a text: what
/// drawing it ahead of the frame that first shows it takes (`draw_ahead`). Inline objects, code blocks and
/// tables draw text of looks of their own and are left out.
std::vector<TextAhead> text_ahead(std::span<const BlockNode* const> blocks, const NodeContext& nodes,
                                  const TextStyle& around, const Context& context,
                                  const WordsAhead& drawn = {});

}  // namespace quorbin::tamsi::base::text
