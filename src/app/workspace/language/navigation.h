#pragma once

#include "app/workspace/language_cells.h"
#include "tamsi/base/input/features/providers.h"

#include <memory>

namespace quorbin::application::language {

/// Goes from a label, citation, file, image or environment at the caret to where it is defined.
class Navigation final : public tamsi::base::input::DefinitionProvider {
public:
    explicit Navigation(LanguageCells cells) : cells_(std::move(cells)) {}

    tamsi::base::input::Answer<tamsi::base::input::LocationLinks> definitions(const Rope& text, size_t offset,
                                                                              Context& context) override;

    const LanguageCells& cells() const { return cells_; }

private:
    LanguageCells cells_;
};

/// Tells what the same targets stand for, in a card; the fallback answers elsewhere.
class Hovers final : public tamsi::base::input::HoverProvider {
public:
    Hovers(LanguageCells cells, std::shared_ptr<tamsi::base::input::HoverProvider> fallback)
        : cells_(std::move(cells)), fallback_(std::move(fallback)) {}

    tamsi::base::input::Answer<std::optional<tamsi::base::input::lsp::Hover>>
    hover(const Rope& text, size_t offset, Context& context) override;

private:
    LanguageCells cells_;
    std::shared_ptr<tamsi::base::input::HoverProvider> fallback_;
};

}  // namespace quorbin::application::language
