#include "support/range.h"

#include <ostream>

namespace quorbin {

std::ostream& operator<<(std::ostream& stream, Range range) {
    return stream << range.start << ".." << range.end;
}

}  // namespace quorbin
