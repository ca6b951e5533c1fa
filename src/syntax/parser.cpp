#include "syntax/parser.h"

#include "support/verify.h"
#include "syntax/raw.h"

#include <vector>

namespace quorbin::syntax {
namespace {

const char* read_source(void* source, std::uint32_t offset, TSPoint, std::uint32_t* size) {
    const std::string_view bytes = static_cast<Source*>(source)->read(offset);
    *size = narrow(bytes.size());
    return bytes.data();
}

bool should_stop(TSParseState* state) {
    return static_cast<const Budget*>(state->payload)->is_spent();
}

}  // namespace

Parser::Parser(Language language) : raw_(ts_parser_new(), ts_parser_delete) {
    if (!ts_parser_set_language(raw_.get(), language.raw()))
        panic("a grammar was generated for another version of the parser runtime");
}

std::optional<Tree> Parser::parse(Source text, const Tree* old_tree, const Budget& budget) {
    const TSInput input{.payload = &text, .read = read_source, .encoding = TSInputEncodingUTF8};
    const TSParseOptions options{.payload = const_cast<Budget*>(&budget), .progress_callback = should_stop};
    if (TSTree* tree = ts_parser_parse_with_options(raw_.get(), old_tree ? old_tree->raw_.get() : nullptr,
                                                    input, options))
        return Tree(tree);
    // Left alone, the runtime would resume this parse on whatever text comes next.
    ts_parser_reset(raw_.get());
    return std::nullopt;
}

bool Parser::restrict_to(std::span<const Span> spans) {
    std::vector<TSRange> ranges;
    for (const Span& span : spans)
        ranges.push_back({to_raw(span.start_point), to_raw(span.end_point), narrow(span.range.start),
                          narrow(span.range.end)});
    return ts_parser_set_included_ranges(raw_.get(), ranges.data(), narrow(ranges.size()));
}

}  // namespace quorbin::syntax
