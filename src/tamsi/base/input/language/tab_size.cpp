/*
 * Measures leading white space in columns, so that indentations made of tabs and of spaces can be
 * compared.
 */
#include "tamsi/base/input/language/tab_size.h"

namespace quorbin::tamsi::base::input {

size_t TabSize::indent_count(std::string_view line) const {
    size_t columns = 0;
    for (const char byte : line) {
        // With stops every 4 columns, a space and a tab give 1 + 3 = 4. At size 0 tabs add
        // nothing, which avoids a division by zero.
        if (byte == ' ')
            ++columns;
        else if (byte != '\t')
            break;
        else if (tab_size > 0)
            columns += tab_size - columns % tab_size;
    }
    return columns;
}

}  // namespace quorbin::tamsi::base::input
