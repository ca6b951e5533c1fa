#include "latex/projection/link.h"

namespace quorbin::latex::projection {

bool is_url(const Occurrence& occurrence, std::string_view chunk_text) {
    const std::size_t start = occurrence.start.value();
    return occurrence.construct && occurrence.construct->role == ConstructRole::Link &&
           start <= chunk_text.size() && chunk_text.substr(start).starts_with("\\url");
}

}  // namespace quorbin::latex::projection
