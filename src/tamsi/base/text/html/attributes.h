#pragma once

#include "platform/text/text_style.h"
#include "support/function_ref.h"
#include "tamsi/base/text/html/tree.h"
#include "tamsi/base/text/model/paragraph.h"

// What the attributes of HTML elements mean for rich text.
namespace quorbin::tamsi::base::text::html {

using Attribute = std::optional<std::string_view>;

/// The mark that an inline element puts on its content, if any.
std::optional<TextMark> element_mark(std::string_view name,
                                     FunctionRef<Attribute(std::string_view)> attribute);

/// What opens and what closes a "q" element inside `depth` others.
std::pair<std::string_view, std::string_view> quotation_marks(size_t depth);

std::optional<TextAlign> block_align(Attribute align);

/// "width" or "height", from the attribute or else from the style.
std::optional<Length> element_length(const Node& element, std::string_view side);

/// None without a source.
std::optional<ImageNode> element_image(const Node& element);

/// From a class such as "language-c" on the "code" in it, or on itself.
std::optional<SharedString> pre_lang(const Node& pre);

}  // namespace quorbin::tamsi::base::text::html
