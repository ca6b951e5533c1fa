/*
 * Picks the cards of one kind out of a report and keeps their positions, so that a row leads back
 * to the report's own card.
 */
#include "core/logs/card_list.h"

#include "support/verify.h"

namespace quorbin::core::logs {

bool CardList::show(std::optional<Shown> shown) {
    if (shown == shown_)
        return false;
    shown_ = std::move(shown);
    indices_.clear();
    if (shown_) {
        const auto& cards = shown_->report->cards;
        for (size_t index = 0; index < cards.size(); ++index)
            if (cards[index].kind == shown_->kind)
                indices_.push_back(index);
    }
    return true;
}

const Card& CardList::operator[](size_t row) const {
    VERIFY(row < size());
    // A valid row implies that shown_ is set, since indices_ is empty without it.
    return shown_->report->cards[indices_[row]];
}

}  // namespace quorbin::core::logs
