#include "latex/scanner/environments.h"

#include "latex/scanner/scanner.h"

namespace quorbin::latex {
namespace {

/// Whether `text` can hold a `\begin{document}` or `\end{document}` at all: their names are the text's own
/// bytes. Most texts asked, such as the chunks about an edit of a body, hold neither, and are not scanned.
bool names_document(std::string_view text) {
    return text.find("document") != std::string_view::npos;
}

std::optional<Range> next_document_token(Scanner& scanner, std::string_view text, TokenKind kind) {
    while (const auto token = scanner.next()) {
        if (token->kind == kind && slice(text, token->name) == "document")
            return token->span;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Range> begin_document(std::string_view text) {
    const auto begin = document_begin(text);
    return begin ? std::optional(begin->span) : std::nullopt;
}

std::optional<DocumentBegin> document_begin(std::string_view text) {
    if (!names_document(text))
        return std::nullopt;
    Scanner scanner(text);
    const auto begin = next_document_token(scanner, text, TokenKind::Begin);
    if (!begin)
        return std::nullopt;
    return DocumentBegin{*begin, scanner.open_reach()};
}

std::optional<DocumentSpan> document(std::string_view text) {
    if (!names_document(text))
        return std::nullopt;
    Scanner scanner(text);
    const auto begin = next_document_token(scanner, text, TokenKind::Begin);
    if (!begin)
        return std::nullopt;
    const auto end = next_document_token(scanner, text, TokenKind::End);
    return DocumentSpan{*begin, end ? end->start : text.size()};
}

}  // namespace quorbin::latex
