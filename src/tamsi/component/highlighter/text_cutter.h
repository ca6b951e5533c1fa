#pragma once

#include "support/rope.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::tamsi::highlighter {

/// The end of a part of a text, and what its reading puts around it so that it reads alone as it does in the
/// whole.
struct TextCut {
    size_t end = 0;
    std::string_view before;
    std::string_view after;
    /// The rest of a text in which an environment is begun and never ended, from the part where it begins to
    /// the text's end: it reads with the error that this leaves, as in the whole text, and so in one piece.
    bool rest = false;
};

/// Cuts the versions of one text, as it is edited, into parts that each read alone as they do in the whole.
/// A language that has one keeps its syntax trees only for the parts that are shown or edited. One thread at
/// a time uses it.
class TextCutter {
public:
    virtual ~TextCutter() = default;

    /// The cuts of `text`, the last at its end. None when the text must be read whole, as when its structure
    /// is broken; but an environment begun and never ended may leave the parts before it and the `rest`. An
    /// edit moves no cut but those around it, and costs what it touched: the text is read only around what
    /// changed since the last call. The frames last until the next call.
    virtual std::vector<TextCut> cut(const Rope& text) = 0;
    /// The level of a heading's node, the outermost lowest: a heading's node runs on to the next heading of
    /// its level or an outer one, across parts. None for other nodes.
    virtual std::optional<int> heading_level(std::string_view node_kind) const = 0;
};

using TextCutterFactory = std::function<std::unique_ptr<TextCutter>()>;

}  // namespace quorbin::tamsi::highlighter
