#pragma once

#include "support/function_ref.h"
#include "support/range.h"
#include "support/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin {
class Json;
}

namespace quorbin::core::review {

/// The whole of a file as it once was; null if that is not available.
using BaseText = std::shared_ptr<const std::string>;

/// The words on both sides of an anchor, each list in text order.
struct Words {
    std::vector<std::string> before;
    std::vector<std::string> after;

    Json to_json() const;
    static Result<Words> from_json(const Json& json);
    bool operator==(const Words&) const = default;
};

struct Placed {
    enum class Kind {
        Exact,  ///< Found as it was, or carried over from the base text.
        Fuzzy,  ///< A guess, which the user should check.
    };

    Range range;
    Kind kind;

    bool operator==(const Placed&) const = default;
};

/// A stretch of a source file, described so that it can be found again after the file has changed.
struct Anchor {
    /// The length of `prefix` and `suffix`, in characters other than carriage returns.
    static constexpr size_t context_chars = 32;

    std::string exact;
    std::string prefix;
    std::string suffix;
    std::optional<std::string> base;  ///< The `blob_id` of the text that it was captured from.
    std::optional<Words> words;
    uint64_t offset = 0;    ///< Where `exact` began in that text.
    bool detached = false;  ///< Its text was lost: it is only placed where all of its context is back too.

    /// None unless `range` is a stretch of whole characters of `text`.
    static std::optional<Anchor> capture(std::string_view text, Range range);
    /// For capturing many from one text: `base_id` gives its `blob_id`, and is asked only on success.
    static std::optional<Anchor> capture_in(std::string_view text, Range range,
                                            FunctionRef<std::string()> base_id);

    Anchor as_detached() const;

    /// The occurrence of `exact` that best agrees with the context, and then is nearest to `offset`.
    std::optional<Range> exact_in(std::string_view text) const;
    /// A stretch near `offset` that is close to `exact` and has the right words around it. When in doubt it
    /// gives none: a comment on the wrong sentence is worse than one without a place.
    std::optional<Range> fuzzy_in(std::string_view text) const;
    /// Exactly, else through the base text, else fuzzily. `base_text` is asked only if the first fails.
    std::optional<Placed> place_from(std::string_view text, FunctionRef<BaseText()> base_text) const;
    /// The same without a base text.
    std::optional<Range> place(std::string_view text) const;

    Json to_json() const;
    static Result<Anchor> from_json(const Json& json);
    bool operator==(const Anchor&) const = default;
};

/// The name that git gives to a file with these contents.
std::string blob_id(std::string_view text);

/// Counting from 1.
uint32_t line_of(std::string_view text, size_t offset);

}  // namespace quorbin::core::review
