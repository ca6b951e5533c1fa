/*
 * Interns family names, feature lists and fallback lists, so that equal contents share one
 * address. Equality and hashing of a `Font` then look at pointers and never at the text behind
 * them.
 */
#include "platform/text/font.h"

#include "platform/paint/quick_hash.h"

#include <mutex>
#include <set>

namespace quorbin {

namespace {

/// The one lasting copy of `value`; null for an empty one.
template <typename Stored, typename Value>
const Stored* intern(const Value& value) {
    // Each stored type gets its own mutex and set. Nothing is ever erased and set nodes do not
    // move, so a returned pointer stays good while the set grows.
    static std::mutex mutex;
    static std::set<Stored, std::less<>> known;
    if (value.empty())
        return nullptr;
    const std::scoped_lock lock(mutex);
    const auto found = known.find(value);
    return found != known.end() ? &*found : &*known.emplace(value).first;
}

template <typename Item>
std::span<const Item> items_of(const std::vector<Item>* list) {
    return list ? std::span<const Item>(*list) : std::span<const Item>();
}

}  // namespace

// The interface font's explicit name becomes null too, so it equals a default `FontFamily`.
FontFamily::FontFamily(std::string_view name)
    : name_(name == system_ui_name ? nullptr : intern<std::string>(name)) {}

FontFeatures::FontFeatures(std::vector<FontFeature> features)
    : list_(intern<std::vector<FontFeature>>(features)) {}

std::span<const FontFeature> FontFeatures::list() const {
    return items_of(list_);
}

FontFallbacks::FontFallbacks(std::vector<std::string> families)
    : list_(intern<std::vector<std::string>>(families)) {}

std::span<const std::string> FontFallbacks::list() const {
    return items_of(list_);
}

std::size_t Font::hash() const {
    return quick_hash(std::bit_cast<const void*>(family), std::bit_cast<const void*>(features),
                      std::bit_cast<const void*>(fallbacks), weight, style);
}

}  // namespace quorbin
