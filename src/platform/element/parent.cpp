/*
 * Collects child elements and requests their layout before that of the box around them, whose
 * request needs their ids.
 */
#include "platform/element/parent.h"

#include "platform/window/context.h"

#include <array>
#include <memory_resource>

namespace quorbin {

void Parent::append(Elements& list, Element&& child) {
    if (!child)
        return;
    if (list.empty())
        list.reserve(4);
    list.push_back(std::move(child));
}

LayoutId request_layout_around(Elements& children, const LayoutStyle& style, Context& context) {
    // Ids of up to 32 children fit in this stack buffer; the single `reserve` for more takes
    // memory from the default resource.
    std::array<LayoutId, 32> buffer;
    std::pmr::monotonic_buffer_resource memory(buffer.data(), sizeof buffer);
    std::pmr::vector<LayoutId> ids(&memory);
    ids.reserve(children.size());
    for (Element& child : children)
        ids.push_back(child.request_layout(context));
    return context.request_layout(style, ids);
}

}  // namespace quorbin
