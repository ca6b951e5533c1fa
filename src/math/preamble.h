#pragma once

#include "math/equation.h"

#include <memory>
#include <span>

namespace quorbin::math {

/// The preamble that pictures are typeset with. It is cheap to copy and to compare.
class Preamble {
public:
    explicit Preamble(std::string text = {});

    const std::string& text() const { return *text_; }
    /// The same in every run, so it can name files.
    std::uint64_t hash() const { return hash_; }

    bool operator==(const Preamble& other) const { return hash_ == other.hash_; }

private:
    std::shared_ptr<const std::string> text_;
    std::uint64_t hash_;
};

/// The packages, definitions, colours and diagram settings of a document's preamble, one a line.
std::string preamble(std::string_view document);

/// Such lines without the slow packages and the settings that a batch with only `diagrams` seldom needs.
std::string for_math(std::string_view preamble, std::span<const Diagram> diagrams);

}  // namespace quorbin::math
