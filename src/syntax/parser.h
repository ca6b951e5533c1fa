#pragma once

#include "syntax/budget.h"
#include "syntax/language.h"
#include "syntax/shorthand.h"
#include "syntax/source.h"
#include "syntax/tree.h"

#include <memory>
#include <optional>
#include <span>

struct TSParser;

namespace quorbin::syntax {

/// Parses texts of one language. One thread at a time may use it.
class Parser {
public:
    /// With a `shorthand`, the parser reads what it gives in place of the text's own bytes.
    explicit Parser(Language language, std::optional<Shorthand> shorthand = {});

    /// The tree of `text`, with error nodes where it is malformed. `old_tree`, if given, has been edited to
    /// match the text, and its unchanged parts are reused; where the shorthand reads the text `apart`, also
    /// about the bytes it now writes otherwise than for the old tree. Nothing if `budget` runs out; the next
    /// call starts afresh.
    std::optional<Tree> parse(Source text, const Tree* old_tree = nullptr, const Budget& budget = {});

    /// Makes later parses read only `spans` of their text; with none, all of it. False, with nothing changed,
    /// unless the spans are in order and disjoint.
    [[nodiscard]] bool restrict_to(std::span<const Span> spans);

private:
    std::unique_ptr<TSParser, void (*)(TSParser*)> raw_;
    std::optional<Shorthand> shorthand_;
};

}  // namespace quorbin::syntax
