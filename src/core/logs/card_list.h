#pragma once

#include "core/logs/report.h"

#include <memory>
#include <optional>
#include <vector>

namespace quorbin::core::logs {

/// The cards of one kind in one report, which it keeps alive.
class CardList {
public:
    struct Shown {
        std::shared_ptr<const Report> report;  ///< Never null, and compared by identity.
        DiagnosticKind kind;

        bool operator==(const Shown&) const = default;
    };

    /// Cheap enough for every frame. If it returns true the cards are others, and a view must forget its
    /// measured heights and scroll to the top.
    bool show(std::optional<Shown> shown);
    const std::optional<Shown>& shown() const { return shown_; }

    size_t size() const { return indices_.size(); }
    /// Of the shown cards in the report's.
    const std::vector<size_t>& indices() const { return indices_; }
    const Card& operator[](size_t row) const;

private:
    std::optional<Shown> shown_;
    std::vector<size_t> indices_;
};

}  // namespace quorbin::core::logs
