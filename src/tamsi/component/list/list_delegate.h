#pragma once

#include "platform/element/element.h"
#include "platform/task/task.h"
#include "tamsi/base/index_path.h"

namespace quorbin::tamsi::lists {

using base::IndexPath;

/// The items of a list, and what choosing one does. It is called while the list is being updated.
class ListDelegate {
public:
    virtual ~ListDelegate() = default;

    virtual std::size_t section_count() const { return 1; }
    virtual std::size_t item_count(std::size_t section) const = 0;
    /// All items are taken to be as high as the one that the list measures.
    virtual Element render_item(IndexPath index, bool selected, Context& context) = 0;
    /// By default a faint tray.
    virtual Element render_empty(Context& context);
    virtual SharedString accessible_label(IndexPath) const { return {}; }

    /// `query` is trimmed. The list shows that it is busy until the task ends, and drops it for a newer one.
    virtual Task<> perform_search(std::string_view /*query*/, Context&) { return Task<>::ready(); }
    /// `index` is that of an item. `secondary` tells whether the shortcut modifier was held.
    virtual void confirm(IndexPath index, bool secondary, Context& context) = 0;
    virtual void cancel(Context&) {}
};

}  // namespace quorbin::tamsi::lists
