/*
 * Gives readers of the cells one shared empty index until a project index exists.
 */
#include "app/workspace/language_cells.h"

#include "latex/index/index.h"

namespace quorbin::application {

// The reference into a built index holds only while something keeps that index alive.
const latex::Index& index_or_empty(const LanguageCells& cells) {
    static const latex::Index empty;
    return *cells.index ? **cells.index : empty;
}

}  // namespace quorbin::application
