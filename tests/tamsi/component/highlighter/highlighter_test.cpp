#include "os/worker_pool.h"
#include "platform/element/div.h"
#include "platform/entity/model.h"
#include "support/strings.h"
#include "tamsi/base/input/display/fold_map.h"
#include "tamsi/base/input/display/input_display.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/input/view/input_view.h"
#include "tamsi/component/highlighter/capture_list.h"
#include "tamsi/component/highlighter/folds.h"
#include "tamsi/component/highlighter/input_adapter.h"
#include "tamsi/component/highlighter/opening.h"
#include "tamsi/component/highlighter/queries.h"
#include "tamsi/component/highlighter/syntax_context.h"
#include "tamsi/component/highlighter/syntax_highlighter.h"
#include "tamsi/component/text/code_blocks.h"
#include "tamsi/component/theme/highlight_theme.h"
#include "ui_testing/ui_test.h"

#include <gmock/gmock.h>

#include <random>
#include <ranges>
#include <thread>

namespace quorbin::tamsi::highlighter {
namespace {

using testing::ElementsAre;

/// Gives each name a style from which it can be told again.
struct Names final : HighlightStyleResolver {
    std::optional<HighlightStyle> style(std::string_view name) const override {
        const size_t index = std::ranges::find(seen, name) - seen.begin();
        if (index == seen.size())
            seen.emplace_back(name);
        return HighlightStyle{.fade_out = static_cast<float>(index)};
    }

    mutable std::vector<std::string> seen;
};

/// The text with its styled pieces as `<name|piece>`.
std::string marked(SyntaxHighlighter& highlighter, std::optional<Range> only = {}) {
    const Range range = only.value_or(Range{0, highlighter.text().size()});
    const Names names;
    std::string result;
    size_t offset = range.start;
    for (const auto& [piece, style] : highlighter.styles(range, names)) {
        EXPECT_EQ(piece.start, std::exchange(offset, piece.end));
        const std::string text = highlighter.text().slice(piece);
        result += style.fade_out ? fmt::format("<{}|{}>", names.seen[size_t(*style.fade_out)], text) : text;
    }
    EXPECT_EQ(offset, range.end);
    return result;
}

std::string marked(std::string_view language, std::string_view text) {
    SyntaxHighlighter highlighter(language);
    highlighter.replace_text(Rope(text));
    return marked(highlighter);
}

void edit(SyntaxHighlighter& highlighter, Range range, std::string_view replacement) {
    const Rope before = highlighter.text();
    Rope after = before;
    after.replace(range, replacement);
    const size_t new_end = range.start + replacement.size();
    const syntax::Edit change{range.start,
                              range.end,
                              new_end,
                              before.offset_to_point(range.start),
                              before.offset_to_point(range.end),
                              after.offset_to_point(new_end)};
    highlighter.edit_tree({&change, 1}, after);
}

const syntax::Budget spent{.deadline = syntax::Budget::Clock::time_point::min()};

/// "host" is JSON in which `{"language": {...}}` embeds the inner object; "inner" is JSON with other colours.
void register_embedding(std::string_view settings = "") {
    auto& registry = LanguageRegistry::singleton();
    registry.register_language(
        "inner", {.name = "inner", .grammar = syntax::Language::json(), .highlights = "(number) @inner"});
    registry.register_language(
        "host", {.name = "host",
                 .grammar = syntax::Language::json(),
                 .highlights = "(number) @host",
                 .injections = fmt::format("((pair key: (string (string_content) @injection.language) value: "
                                           "(object) @injection.content) {})",
                                           settings)});
}

std::string blocks(size_t count) {
    return "[" + repeat("{\"inner\": {\"a\": 1}},\n", count) + "0]";
}

TEST(LanguageRegistry, FindsLanguagesByAliasAndCompilesOncePerVersion) {
    LanguageRegistry registry;
    EXPECT_EQ(registry.language("jsonc")->name, "json");
    EXPECT_EQ(registry.language("JSON"), nullptr);
    EXPECT_EQ(registry.grammar("plain").error().chain(), "language \"plain\" has no grammar");
    EXPECT_EQ(registry.editing_language_name("PY"), "python");

    const auto first = *registry.language_queries("json");
    EXPECT_EQ(first, *registry.language_queries("json"));
    registry.register_fold_query("json", "(array) @fold");
    EXPECT_TRUE((*registry.language_queries("json"))->folds);

    EXPECT_EQ(input_highlighter_factory()("jsonc")->language(), "json");
    EXPECT_EQ(input_highlighter_factory()("text"), nullptr);
}

TEST(LanguageRegistry, QueriesAskedForWhileTheyAreCompiledAreCompiledOnce) {
    LanguageRegistry registry;
    // Enough patterns that compiling them takes a while.
    std::string highlights;
    for (int i = 0; i < 400; ++i)
        highlights += fmt::format("((string) @s{0} (#eq? @s{0} \"{0}\"))\n", i);
    registry.register_language(
        "slow", {.name = "slow", .grammar = syntax::Language::json(), .highlights = highlights});
    registry.prepare_queries("slow");
    std::vector<std::shared_ptr<const LanguageQueries>> got(4);
    {
        std::vector<std::jthread> askers;
        askers.reserve(got.size());
        for (auto& queries : got)
            askers.emplace_back([&] { queries = *registry.language_queries("slow"); });
    }
    os::short_jobs().wait_until_idle();
    ASSERT_TRUE(registry.has_compiled_queries("slow"));
    for (const auto& queries : got)
        EXPECT_EQ(queries, *registry.language_queries("slow"));
}

TEST(SyntaxHighlighter, TilesTheRangeWithTheInnermostCaptures) {
    EXPECT_EQ(marked("json", R"("a\nb")"), R"(<string|"a><string.escape|\n><string|b">)");
    EXPECT_EQ(marked("json", R"({"k": 1})"),
              R"(<punctuation|{><property|"k"><punctuation|:> <number|1><punctuation|}>)");

    SyntaxHighlighter highlighter("json");
    highlighter.replace_text(Rope("[12345]"));
    EXPECT_EQ(marked(highlighter, Range{2, 4}), "<number|23>");
    EXPECT_THAT(highlighter.styles({2, 4}, HighlightStyleResolver()), ElementsAre(Highlight{{2, 4}, {}}));
    highlighter.replace_text(Rope("[false]"));
    EXPECT_EQ(marked(highlighter, Range{2, 4}), "<boolean|al>");
}

TEST(SyntaxHighlighter, ColoursFollowEditsUntilTheNextParse) {
    SyntaxHighlighter highlighter("json");
    highlighter.replace_text(Rope("[12, true, 3]"));
    EXPECT_EQ(
        marked(highlighter),
        "<punctuation|[><number|12><punctuation|,> <boolean|true><punctuation|,> <number|3><punctuation|]>");

    // Into a number, over a whole value and its comma, and before the first bracket.
    const auto at = [](size_t offset) { return TextPoint{0, offset}; };
    const std::array edits{syntax::Edit{2, 2, 3, at(2), at(2), at(3)},
                           syntax::Edit{5, 11, 5, at(5), at(11), at(5)},
                           syntax::Edit{0, 0, 1, at(0), at(0), at(1)}};
    const std::array replacements{"9", "", " "};
    std::string text = "[12, true, 3]";
    for (size_t step = 0; step < edits.size(); ++step) {
        text.replace(edits[step].start, edits[step].old_end - edits[step].start, replacements[step]);
        highlighter.edit_tree(std::span(&edits[step], 1), Rope(text));
    }
    EXPECT_EQ(marked(highlighter), " <punctuation|[><number|192><punctuation|,> <number|3><punctuation|]>");

    ASSERT_TRUE(highlighter.parse());
    SyntaxHighlighter fresh("json");
    fresh.replace_text(Rope(text));
    EXPECT_EQ(marked(highlighter), marked(fresh));
}

TEST(CaptureList, FollowsManyEditsAtOnceAsItFollowsThemOneByOne) {
    // Edits through the text from its start to its end, as a search and replace makes them, and from its end
    // to its start, as a Replace All does, some side by side and some that insert or delete at a capture's
    // edge; and edits out of order, which are followed one by one. Short batches and long ones over many
    // captures, which skip the edits that only shift an offset.
    enum class Order { Ascending, Descending, Shuffled };
    struct Shape {
        Order order;
        size_t text;
        size_t captures;
        size_t edits;
        int rounds;
    };
    const Shape shapes[] = {
        {Order::Ascending, 40, 12, 8, 200},      {Order::Descending, 40, 12, 8, 200},
        {Order::Shuffled, 40, 12, 8, 100},       {Order::Ascending, 2000, 300, 400, 20},
        {Order::Descending, 2000, 300, 400, 20}, {Order::Shuffled, 400, 60, 40, 20},
    };
    std::mt19937 random(7);
    const auto below = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
    for (const Shape& shape : shapes) {
        for (int round = 0; round < shape.rounds; ++round) {
            std::string text(shape.text + below(shape.text), 'a');
            // Mostly in order of their starts, as a query finds them, some nested.
            std::vector<FoundCapture> found;
            for (size_t count = 0, captures = 1 + below(shape.captures); count < captures; ++count) {
                const size_t start =
                    below(4) ? text.size() * count / captures + below(3) : below(text.size());
                const Range range{std::min(start, text.size()), std::min(text.size(), start + below(8))};
                found.push_back({range, count % 2 ? "odd" : "even", range});
            }
            CaptureList one_by_one(Rope(text), {below(10), text.size() - below(10)}, found);
            CaptureList at_once = one_by_one;

            std::vector<syntax::Edit> edits;
            const auto write = [&](size_t start, size_t old_end) {
                const std::string written(below(3) ? below(5) : 0, 'b');
                text.replace(start, old_end - start, written);
                edits.push_back({start, old_end, start + written.size()});
            };
            const auto gap = [&] { return below(2) * below(shape.text / shape.edits + 4); };
            if (shape.order == Order::Descending) {
                for (size_t end = text.size() - below(6); edits.size() < shape.edits;) {
                    const size_t start = end - std::min(end, below(4));
                    write(start, end);
                    if (start == 0)
                        break;
                    end = start - std::min(start, gap());
                }
            } else {
                for (size_t offset = below(6); offset <= text.size() && edits.size() < shape.edits;) {
                    const size_t start = shape.order == Order::Ascending ? offset : below(text.size());
                    write(start, std::min(text.size(), start + below(4)));
                    offset = edits.back().new_end + gap();
                }
            }
            for (const syntax::Edit& edit : edits)
                one_by_one.follow(edit);
            at_once.follow(edits);

            const Names names;
            ASSERT_EQ(at_once.range(), one_by_one.range()) << int(shape.order) << " " << round;
            ASSERT_EQ(at_once.size(), one_by_one.size()) << int(shape.order) << " " << round;
            ASSERT_EQ(at_once.styles(names), one_by_one.styles(names)) << int(shape.order) << " " << round;
        }
    }
}

TEST(SyntaxHighlighter, AReplaceAllIsColouredAsAFreshParseColoursItsResult) {
    // Every match replaced at once, from the last to the first, as a Replace All does, over colours kept for
    // ranges shown before: those the edits only moved are kept through the parse, and must have moved as
    // far as the text did.
    for (const auto& [from, to] :
         {std::pair{"true", "12"}, {"\"b\"", "\"bb\""}, {"1", "234"}, {"\"x\"", "7"}}) {
        SyntaxHighlighter highlighter("json");
        highlighter.replace_text(Rope("[" + repeat("{\"a\": [1, true], \"b\": \"x\"},\n", 300) + "0]"));
        const size_t size = highlighter.text().size();
        for (const Range shown :
             {Range{0, size / 5}, Range{size / 2, size / 2 + 900}, Range{size - 700, size}})
            marked(highlighter, shown);

        const Rope before = highlighter.text();
        std::string text = before.to_string();
        std::vector<size_t> matches;
        for (size_t at = text.find(from); at != text.npos; at = text.find(from, at + 1))
            matches.push_back(at);
        Rope after = before;
        std::vector<syntax::Edit> edits;
        for (const size_t at : std::views::reverse(matches)) {
            const Range range = Range::sized(at, std::string_view(from).size());
            const TextPoint start = after.offset_to_point(range.start);
            const TextPoint old_end = after.offset_to_point(range.end);
            after.replace(range, to);
            const size_t new_end = range.start + std::string_view(to).size();
            edits.push_back(
                {range.start, range.end, new_end, start, old_end, after.offset_to_point(new_end)});
        }
        ASSERT_GT(edits.size(), 250u);
        highlighter.edit_tree(edits, after);
        ASSERT_TRUE(highlighter.parse());

        SyntaxHighlighter fresh("json");
        fresh.replace_text(after);
        const size_t now = after.size();
        for (const Range shown : {Range{0, now / 5}, Range{now / 2, now / 2 + 900}, Range{now - 700, now}})
            EXPECT_EQ(marked(highlighter, shown), marked(fresh, shown)) << from;
    }
}

TEST(EditedRanges, NotesManyEditsAtOnceAsItNotesThemOneByOne) {
    // Edits from the text's end to its start, as a Replace All makes them, some side by side, some that only
    // insert or delete, over ranges noted before; and edits out of order, which go one by one.
    std::mt19937 random(11);
    const auto below = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
    for (int round = 0; round < 400; ++round) {
        size_t size = 60 + below(60);
        std::vector<Range> one_by_one;
        for (size_t count = below(6); count > 0; --count) {
            const size_t start = below(size);
            const size_t old_end = std::min(size, start + below(5));
            const size_t new_end = start + below(5);
            note_edited_range(one_by_one, {start, old_end, new_end});
            size = size - old_end + new_end;
        }
        std::vector<Range> at_once = one_by_one;

        std::vector<syntax::Edit> edits;
        const bool in_order = round % 5 != 0;
        for (size_t end = size - below(6); edits.size() < 10;) {
            const size_t old_end = in_order ? end : below(size);
            const size_t start = old_end - std::min(old_end, below(4));
            const size_t new_end = start + below(5);
            edits.push_back({start, old_end, new_end});
            size = size - old_end + new_end;
            if (start == 0)
                break;
            end = start - std::min(start, below(2) * below(9));
        }
        for (const syntax::Edit& edit : edits)
            note_edited_range(one_by_one, edit);
        note_edited_ranges(at_once, edits);
        ASSERT_EQ(at_once, one_by_one) << round;
    }
}

TEST(SyntaxHighlighter, RangesAskedForInTurnAreColouredAsAFreshParseColoursThem) {
    SyntaxHighlighter highlighter("json");
    highlighter.replace_text(Rope("[" + repeat("{\"a\": [1, true], \"b\": \"x\\ny\"},\n", 40) + "0]"));
    const std::pair<std::string_view, std::string_view> swaps[] = {
        {"1", "\"1"}, {"\"1", "1"}, {"true", "12"}, {"12", "true"}, {"\n", "\n\n"}, {"\n\n", "\n"}};
    std::mt19937 random(5);
    for (int step = 0; step < 200; ++step) {
        const std::string now = highlighter.text().to_string();
        const auto [from, to] = swaps[random() % std::size(swaps)];
        if (const size_t at = now.find(from, random() % now.size()); at != now.npos)
            edit(highlighter, Range::sized(at, from.size()), to);
        // Colours that follow an edit are only meant to last until the parse, and are only checked to tile.
        const size_t size = highlighter.text().size();
        const std::array ranges{Range{0, size / 7}, Range{size / 3, size / 2}, Range{size - size / 5, size}};
        for (int ask = 0; ask < 4; ++ask)
            marked(highlighter, ranges[random() % ranges.size()]);
        ASSERT_TRUE(highlighter.parse());
        SyntaxHighlighter fresh("json");
        fresh.replace_text(highlighter.text());
        for (int ask = 0; ask < 4; ++ask) {
            const Range range = ranges[random() % ranges.size()];
            ASSERT_EQ(marked(highlighter, range), marked(fresh, range)) << step;
        }
    }
}

/// Lines of a frame with a fold, as the editor asks for them: each group from the start of its first line to
/// the start of the line after it.
std::vector<Range> shown_groups(const Rope& text) {
    const size_t lines = text.lines_len();
    std::vector<Range> groups;
    for (const auto [first, last] : {std::pair{lines / 8, lines / 3}, {lines / 3 + 3, lines * 3 / 4}})
        groups.push_back({text.line_start_offset(first),
                          last + 1 < lines ? text.line_start_offset(last + 1) : text.size()});
    return groups;
}

/// JSON with captures of inner objects, which reach across the groups of a frame, and of the keys of numbers
/// and the values of "b", which a change beside them takes away.
void register_nested() {
    LanguageRegistry::singleton().register_language(
        "nested", {.name = "nested",
                   .grammar = syntax::Language::json(),
                   .highlights = "(pair key: (string (string_content) @numbered) value: (number) @number)\n"
                                 R"(((pair key: (string) @key value: (_) @of_b) (#eq? @key "\"b\"")))"
                                 "\n"
                                 "(pair value: (object) @inner_object)\n"
                                 "(string) @string\n"
                                 "(number) @number\n"
                                 "[(true) (false)] @boolean"});
}

/// Asks for the frame's groups, edits, asks again, parses, and compares the colours kept with a fresh query
/// of the same tree: one parsed from scratch can differ where the text has errors.
void expect_kept_as_fresh(SyntaxHighlighter& highlighter, Range replaced, std::string_view replacement) {
    for (const Range group : shown_groups(highlighter.text()))
        marked(highlighter, group);
    edit(highlighter, replaced, replacement);
    for (const Range group : shown_groups(highlighter.text()))
        marked(highlighter, group);
    const auto fresh = highlighter.clone();
    ASSERT_TRUE(highlighter.parse());
    ASSERT_TRUE(fresh->parse());
    for (const Range group : shown_groups(highlighter.text()))
        ASSERT_EQ(marked(highlighter, group), marked(*fresh, group))
            << "after " << replaced << " became \"" << replacement << "\"";
}

TEST(SyntaxHighlighter, ColoursKeptThroughAParseAreThoseOfAFreshQuery) {
    register_nested();
    const std::string text = "{\"top\": [\n" +
                             repeat("{\"a\": 1,\n\"b\": true,\n\"c\": {\"d\": \"x\",\n\"e\": 2}},\n", 30) +
                             "{\"last\": 0}]}";
    struct Case {
        std::string_view find;
        std::string_view replacement;
    };
    const Case cases[] = {
        {"1,", "12,"},       // inside a number
        {"1,", "\"1\","},    // the value's kind, which colours its key
        {"true", "2"},       // a value that makes its key coloured
        {"2}}", "2}"},       // an object left open, swallowing what follows
        {"\"b\"", "\"b"},    // a string left open
        {"\"b\"", "\"e\""},  // a key, which colours its value
        {"{\"d\"", "{\"d\": 0, \"e\""},
        {",\n", ",\n\n"},  // a line more, which moves the groups
        {"\"c\": ", ""},
    };
    for (const Case& change : cases) {
        SyntaxHighlighter highlighter("nested");
        highlighter.replace_text(Rope(text));
        const size_t at = text.find(change.find, text.size() / 2);
        ASSERT_NE(at, text.npos);
        expect_kept_as_fresh(highlighter, Range::sized(at, change.find.size()), change.replacement);
    }
}

TEST(SyntaxHighlighter, ColoursKeptThroughParsesAfterRandomEditsAreThoseOfAFreshQuery) {
    register_nested();
    SyntaxHighlighter highlighter("nested");
    highlighter.replace_text(
        Rope("[" + repeat("{\"a\": [1, true], \"b\": {\"c\": 2},\n\"d\": \"x\\ny\"},\n", 60) + "0]"));
    const std::string_view pieces[] = {"1", "\"", "{", "}", ",", "\n", " ", "true", ": 3", "\"e\": 4,"};
    std::mt19937 random(11);
    for (int step = 0; step < 300; ++step) {
        const size_t size = highlighter.text().size();
        const size_t at = random() % size;
        const Range replaced = Range::sized(at, std::min<size_t>(random() % 3, size - at));
        expect_kept_as_fresh(highlighter, replaced, random() % 2 ? pieces[random() % std::size(pieces)] : "");
        if (HasFatalFailure())
            return;
    }
}

/// What the highlight query of `queries` finds where it is asked for `range` of `tree`, as a highlighter
/// finds it: of consecutive captures of one node, the first wins.
std::vector<FoundCapture> captures_of(const LanguageQueries& queries, const syntax::Tree& tree,
                                      const Rope& text, Range range) {
    syntax::QueryCursor cursor;
    cursor.start(queries.highlight, tree.root(), text, {.range = range});
    std::vector<FoundCapture> found;
    while (const auto match = cursor.next_match()) {
        Range reach = match->captures.front().node.range();
        for (const syntax::Capture& capture : match->captures)
            reach = reach.hull(capture.node.range());
        for (const auto& [node, index] : match->captures) {
            if (found.empty() || found.back().range != node.range())
                found.push_back({node.range(), queries.highlight.capture_names()[index], reach});
        }
    }
    return found;
}

std::string marked(const Rope& text, const CaptureList& captures) {
    const Names names;
    std::string result;
    for (const auto& [piece, style] : captures.styles(names))
        result += style.fade_out
                      ? fmt::format("<{}|{}>", names.seen[size_t(*style.fade_out)], text.slice(piece))
                      : text.slice(piece);
    return result;
}

TEST(CaptureList, AChangeBeyondTheRangeIsAskedForOnlyAtItsEdgeAndColoursAsAFreshQuery) {
    // Changes beyond the range that make or take away a match reaching into it: a key written before it that
    // colours the value that the range starts in, or no longer does; a value written after it that colours a
    // key in it; and the text changed all over, an array made an object at its start.
    register_nested();
    const auto queries = *LanguageRegistry::singleton().language_queries("nested");
    const std::string value = "{" + repeat("\"x\": true, ", 12) + "\"y\": 1}";
    const std::string text = "[{\"e\": " + value + "},\n{\"b\": " + value + "},\n" +
                             repeat("{\"a\": 1},\n", 20) + "{\"a\":" + std::string(20, ' ') + "\"1\"},\n" +
                             repeat("{\"c\": \"x\"},\n", 20) + "0]";
    struct Case {
        std::string_view find;
        std::string_view replacement;
        /// The range kept, from where `find` is.
        std::ptrdiff_t from;
        std::ptrdiff_t to;
        /// Whether the range's colours change.
        bool recolours;
    };
    const Case cases[] = {
        {"\"e\"", "\"b\"", 30, 130, true},
        {"\"b\"", "\"e\"", 30, 130, true},
        {"\"1\"}", "1}", -30, -10, true},
        {"[{", "{{", 200, 400, false},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.find);
        syntax::Parser parser(queries->grammar);
        syntax::Tree tree = *parser.parse(text);
        const auto at = static_cast<std::ptrdiff_t>(text.find(change.find));
        ASSERT_GE(at + change.from, 0);
        const Range range{size_t(at + change.from), size_t(at + change.to)};
        CaptureList kept(Rope(text), range, captures_of(*queries, tree, Rope(text), range));

        std::string changed_text = text;
        changed_text.replace(size_t(at), change.find.size(), change.replacement);
        const Rope after(changed_text);
        const syntax::Edit edit{size_t(at),
                                size_t(at) + change.find.size(),
                                size_t(at) + change.replacement.size(),
                                Rope(text).offset_to_point(size_t(at)),
                                Rope(text).offset_to_point(size_t(at) + change.find.size()),
                                after.offset_to_point(size_t(at) + change.replacement.size())};
        kept.follow(edit);
        tree.edit(edit);
        const syntax::Tree reparsed = *parser.parse(after, &tree);
        std::vector<Range> changed = tree.changed_ranges(reparsed);
        changed.push_back({edit.start, edit.new_end});
        const std::string followed = marked(after, kept);

        std::vector<Range> asked;
        kept.refresh(after, union_of(std::move(changed)), [&](Range part) {
            asked.push_back(part);
            return captures_of(*queries, reparsed, after, part);
        });
        const Range moved = kept.range();
        for (const Range part : asked)
            EXPECT_TRUE((Range{saturating_sub(moved.start, size_t{1}), moved.end + 1}.contains(part)))
                << part << " asked of " << moved;
        const std::string fresh =
            marked(after, CaptureList(after, moved, captures_of(*queries, reparsed, after, moved)));
        EXPECT_EQ(marked(after, kept), fresh);
        EXPECT_EQ(followed != fresh, change.recolours) << fresh;
    }
}

TEST(SyntaxHighlighter, FallsBackToPlainText) {
    LanguageRegistry::singleton().register_language(
        "faulty", {.name = "faulty", .grammar = syntax::Language::json(), .highlights = "(no_such_node) @x"});
    LanguageRegistry::singleton().register_language("faulty injections",
                                                    {.name = "faulty injections",
                                                     .grammar = syntax::Language::json(),
                                                     .highlights = "(number) @number",
                                                     .injections = "(no_such_node) @injection.content"});
    for (const auto* language : {"faulty", "faulty injections", "unknown", "text"}) {
        EXPECT_EQ(SyntaxHighlighter(language).language(), "text");
        EXPECT_EQ(marked(language, "[1]"), "[1]");
    }
}

TEST(SyntaxHighlighter, ColoursNothingByTheInjectionPatterns) {
    LanguageRegistry::singleton().register_language("injecting",
                                                    {.name = "injecting",
                                                     .grammar = syntax::Language::json(),
                                                     .highlights = "(number) @number",
                                                     .injections = "(string) @injection.content"});
    EXPECT_EQ(marked("injecting", R"(["a", 1])"), R"(["a", <number|1>])");
}

TEST(SyntaxHighlighter, FinishesAParseThatRanOutOfTime) {
    SyntaxHighlighter highlighter("json");
    const Rope text(blocks(500));
    EXPECT_FALSE(highlighter.update_edits({}, text, spent));
    EXPECT_TRUE(highlighter.update_edits({}, text));
    EXPECT_EQ(marked(highlighter, Range{0, 1}), "<punctuation|[>");
}

TEST(OpeningHighlight, ColoursTheStartOfALongTextAsTheWholeDoes) {
    const Rope text("[\n" + repeat("{\"k\": 1},\n", 30'000) + "1\n]");
    const auto opening = OpeningHighlight::parse("json", text);
    ASSERT_TRUE(opening);
    SyntaxHighlighter whole("json");
    whole.replace_text(text);
    const Names names;
    EXPECT_EQ(opening->styles({0, 50'000}, names), whole.styles({0, 50'000}, names));

    // Where the parsed start was cut off, and after it, the text is plain.
    EXPECT_THAT(opening->styles({100'000, 100'010}, names), ElementsAre(Highlight{{100'000, 100'010}, {}}));
    const auto across = opening->styles({60'000, 66'000}, names);
    for (size_t piece = 1; piece < across.size(); ++piece)
        EXPECT_EQ(across[piece - 1].range.end, across[piece].range.start);
    EXPECT_EQ(across.front().range.start, 60'000);
    EXPECT_EQ(across.back().range.end, 66'000);
    EXPECT_EQ(across.back().style, HighlightStyle{});
    EXPECT_LT(across.back().range.start, 66'000 - OpeningHighlight::margin);

    // Not worth it for a short text, and not possible without a line break soon after the start.
    EXPECT_FALSE(OpeningHighlight::parse("json", Rope("[1]")));
    EXPECT_FALSE(OpeningHighlight::parse("json", Rope("[" + repeat("1,", 200'000) + "1]")));
}

TEST(SyntaxHighlighter, FoldsNamedNodesWithoutAQuery) {
    SyntaxHighlighter highlighter("json");
    highlighter.replace_text(Rope("{\n\"a\": [1,\n2],\n\"b\": [1,\n2], \"c\": [\n]\n}"));
    EXPECT_THAT(highlighter.fold_ranges(), ElementsAre(FoldRange{0, 6}, FoldRange{1, 3}));
}

TEST(SyntaxHighlighter, RefreshedFoldsAreThoseOfAFullSearchAfterRandomEdits) {
    SyntaxHighlighter highlighter("json");
    std::string text = "[\n";
    for (int block = 0; block < 30; ++block)
        text += "  {\"a\": [1,\n    2],\n   \"b\": {\"c\": [\n3]\n}},\n";
    highlighter.replace_text(Rope(text + "0]"));
    base::input::FoldList folds(highlighter.fold_ranges());
    std::vector<Range> edited;

    // Some break the syntax for the rest of the text, some only move lines.
    const std::pair<std::string_view, std::string_view> swaps[] = {{"1,\n", "1, "},
                                                                   {"1, ", "1,\n"},
                                                                   {"[\n3]", "[\n3"},
                                                                   {"[\n3\n", "[\n3]\n"},
                                                                   {"{\"c\"", "\"c\""},
                                                                   {"\"c\"", "{\"c\""},
                                                                   {"2]", "2\n]"},
                                                                   {"2\n]", "2]"},
                                                                   {"\n", "\n\n"},
                                                                   {"\n\n", "\n"},
                                                                   {"},\n", "},\n  [\n7],\n"},
                                                                   {"[\n7],", ""},
                                                                   {"  {\"a\"", "  [\n{\"a\""},
                                                                   {"[\n{\"a\"", "{\"a\""}};
    std::mt19937 random(11);
    for (int step = 0; step < 300; ++step) {
        const std::string now = highlighter.text().to_string();
        const auto [from, to] = swaps[random() % std::size(swaps)];
        const size_t at = now.find(from, random() % now.size());
        if (at == now.npos)
            continue;
        const Rope before = highlighter.text();
        edit(highlighter, Range::sized(at, from.size()), to);
        const syntax::Edit change{at,
                                  at + from.size(),
                                  at + to.size(),
                                  before.offset_to_point(at),
                                  before.offset_to_point(at + from.size()),
                                  highlighter.text().offset_to_point(at + to.size())};
        shift_fold_ranges(folds, change);
        note_edited_range(edited, change);
        if (random() % 3 == 0)
            continue;
        ASSERT_TRUE(highlighter.parse());
        folds = base::input::FoldList(highlighter.refresh_fold_ranges(folds.to_vector(), edited));
        edited.clear();
        ASSERT_EQ(folds.to_vector(), highlighter.fold_ranges()) << step;
    }
}

TEST(Injections, AnEditUpdatesItsBlockAndMovesTheLaterOnes) {
    register_embedding();
    SyntaxHighlighter highlighter("host");
    highlighter.replace_text(Rope(blocks(5)));
    const auto earlier = highlighter.clone();
    edit(highlighter, Range::at(17), "7");
    EXPECT_FALSE(highlighter.parse(spent));
    EXPECT_TRUE(highlighter.parse());
    EXPECT_EQ(marked(highlighter, Range{16, 21}), " <inner|71>}}");

    const auto layers = highlighter.injections().layers.all();
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[4].content(), earlier->injections().layers.all()[4].content() + 1);

    edit(highlighter, {3, 8}, "other");
    highlighter.parse();
    EXPECT_EQ(marked(highlighter, Range{16, 21}), " <host|71>}}");
}

TEST(Injections, ThoseBeyondThePlanAreParsedAFewAtATimeWhenShown) {
    register_embedding();
    SyntaxHighlighter highlighter("host");
    highlighter.replace_text(Rope(blocks(812)));
    const LayerList& deferred = highlighter.injections().deferred;
    EXPECT_EQ(deferred.size(), 300u);
    marked(highlighter, Range{0, 100});
    EXPECT_EQ(deferred.size(), 300u);
    marked(highlighter);
    EXPECT_THAT(deferred.size(), testing::AllOf(testing::Ge(172u), testing::Lt(300u)));
    while (deferred.size() > 0)
        marked(highlighter);
    EXPECT_EQ(count_occurrences(marked(highlighter), "<inner|"), 812u);
}

TEST(Injections, RandomEditsEndAsAFreshParseWould) {
    for (const std::string_view settings : {"", "(#set! injection.combined)"}) {
        register_embedding(settings);
        SyntaxHighlighter highlighter("host");
        highlighter.replace_text(Rope(blocks(12)));
        EXPECT_EQ(highlighter.injections().layers.size(), settings.empty() ? 12u : 1u);

        // Each keeps the text valid: how a parser recovers from errors may depend on the tree it starts from.
        const std::pair<std::string_view, std::string_view> swaps[] = {
            {"1", "21"},
            {"21", "1"},
            {"inner", "é"},
            {"é", "inner"},
            {",\n", ", "},
            {", ", ",\n"},
            {",\n", ",\n{\"inner\": {\"a\": 1}},\n"},
            {"{\"inner\": {\"a\": 1}},", ""},
            {"{\"a\": 1}", "[1]"},
            {"[1]", "{\"a\": 1}"}};
        std::mt19937 random(7);
        for (int step = 0; step < 400; ++step) {
            const std::string text = highlighter.text().to_string();
            const auto [from, to] = swaps[random() % std::size(swaps)];
            if (const size_t at = text.find(from, random() % text.size()); at != text.npos)
                edit(highlighter, Range::sized(at, from.size()), to);
            if (random() % 3 == 0)
                continue;
            ASSERT_TRUE(highlighter.parse());
            SyntaxHighlighter fresh("host");
            fresh.replace_text(highlighter.text());
            ASSERT_EQ(marked(highlighter), marked(fresh)) << step;
            ASSERT_EQ(highlighter.injections().layers.size(), fresh.injections().layers.size()) << step;
        }
    }
}

/// A code editor's highlighter, driven as the editor drives it, with the tasks and jobs of a test host.
class EditorHighlighter : public test::UiTest {
protected:
    void replace(Range range, std::string_view replacement) {
        Rope after = text;
        after.replace(range, replacement);
        const size_t new_end = range.start + replacement.size();
        const base::input::EditRecord record{
            {range.start, range.end, new_end, text.offset_to_point(range.start),
             text.offset_to_point(range.end), after.offset_to_point(new_end)},
            after};
        text = std::move(after);
        highlighter->update({{&record, 1}, text, want_folds, editor});
    }

    std::string coloured() {
        const Names names;
        std::string result;
        for (const auto& [piece, style] : highlighter->styles({0, text.size()}, names)) {
            const std::string part = text.slice(piece);
            result +=
                style.fade_out ? fmt::format("<{}|{}>", names.seen[size_t(*style.fade_out)], part) : part;
        }
        return result;
    }

    std::unique_ptr<base::input::InputHighlighter> highlighter = input_highlighter_factory()("json");
    Rope text;
    /// Told when colours found in the background are ready.
    WeakEntity<base::input::InputBaseState> editor;
    bool want_folds = false;
};

TEST_F(EditorHighlighter, EditsWhileALongTextIsFirstParsedEndColouredAsAFreshParseColoursThem) {
    // Long enough to be parsed on a worker, and to show its opening first.
    text = Rope(blocks(4000));
    highlighter->update({{}, text, false, {}});
    // Before the parse is done: over a number, a whole line and the last bracket, and before the first.
    const std::string line = "{\"inner\": {\"a\": 1}},\n";
    replace({line.find('1') + 1, line.find('1') + 2}, "true");
    replace({line.size() + 4, 2 * line.size() + 4}, "");
    replace({0, 0}, "  ");
    replace({text.size() - 1, text.size()}, ", 42]");
    settle();
    SyntaxHighlighter fresh("json");
    fresh.replace_text(text);
    EXPECT_EQ(coloured(), marked(fresh));

    // And once parsed, the edits that follow are parsed into its tree again.
    replace({line.find('1') + 3, line.find('1') + 7}, "\"x\"");
    // That parse waits for the typing to pause.
    advance(std::chrono::seconds(1));
    settle();
    fresh.replace_text(text);
    EXPECT_EQ(coloured(), marked(fresh));
}

TEST_F(EditorHighlighter, EditsWhileALongTextIsFirstParsedSearchOnlyWhatTheyWroteForFolds) {
    // Longer than the main thread parses again, so that its folds are kept and moved along with edits.
    text = Rope(blocks(13'000));
    want_folds = true;
    const size_t before = fold_rows_searched();
    highlighter->update({{}, text, want_folds, {}});
    // Before the parse is done: a block taken out, and one that spans two lines put in.
    const std::string line = "{\"inner\": {\"a\": 1}},\n";
    replace({1, 1 + line.size()}, "");
    replace({1 + 5 * line.size(), 1 + 5 * line.size()}, "{\"b\": [\n1]},\n");
    settle();
    // The whole text once, for the first parse, and then the rows that the edits wrote.
    EXPECT_LT(fold_rows_searched() - before, text.lines_len() + 100);
    SyntaxHighlighter fresh("json");
    fresh.replace_text(text);
    EXPECT_EQ(highlighter->fold_ranges(text), fresh.fold_ranges());
}

TEST_F(EditorHighlighter, ColoursFoundOnAWorkerRedrawTheEditorOnlyWhileItDrawsItsOwnText) {
    show([](Context&) -> Element { return div(); });
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere);
        Entity<base::input::InputBaseState> state;
        update([&](Context& context) {
            state = base::input::make_editor(context, {.language = "json"});
            state.update([&](base::input::InputBaseState& input) {
                base::input::set_drawn_elsewhere(input, elsewhere);
            });
        });
        editor = state.weak();
        highlighter = input_highlighter_factory()("json");
        int notified = 0;
        const Subscription counting = observe(state, [&] { ++notified; });
        // Long enough to be parsed first on a worker.
        text = Rope(blocks(4000));
        highlighter->update({{}, text, false, editor});
        settle();
        const int first = notified;
        replace({1, 1}, " ");
        advance(std::chrono::seconds(1));
        settle();
        if (elsewhere) {
            EXPECT_EQ(notified, 0);
        } else {
            EXPECT_GE(first, 1);
            EXPECT_GT(notified, first);
        }
        // Either way the colours are there for the editor's own view to read.
        SyntaxHighlighter fresh("json");
        fresh.replace_text(text);
        EXPECT_EQ(coloured(), marked(fresh));
    }
}

TEST_F(EditorHighlighter, AKeyInATextDrawnElsewhereIsColouredWhenTheEditorShowsItAgain) {
    show([](Context&) -> Element { return div(); });
    const std::string line = "{\"inner\": {\"a\": 1}},\n";
    // One that the main thread parses again after each key's frame, and one that a worker parses again after
    // a pause in typing.
    const struct {
        std::size_t blocks;
        bool elsewhere;
    } cases[] = {{20, false}, {20, true}, {13'000, false}, {13'000, true}};
    for (const auto& [count, elsewhere] : cases) {
        const std::string opening = blocks(count);
        SCOPED_TRACE(fmt::format("{} bytes, drawn elsewhere: {}", opening.size(), elsewhere));
        Entity<base::input::InputBaseState> state;
        update([&](Context& context) {
            state = base::input::make_editor(context, {.language = "json", .default_value = opening});
        });
        // As the editor's view does, and the first edit has the highlighter read the text.
        state.update([&](base::input::InputBaseState& input) {
            input.ensure_highlighter_factory(input_highlighter_factory());
            input.change_text(base::input::TextReplacement::ranges({{Range::at(opening.size()), "\n"}}));
        });
        settle();
        ASSERT_TRUE(state->layout_mode.highlighter());
        // Each piece with the name of its colour.
        const auto colours = [&](auto& highlighter) {
            const Names names;
            std::string result;
            for (const auto& [piece, style] : highlighter.styles({0, state->text().size()}, names))
                result += fmt::format("<{}|{}>", style.fade_out ? names.seen[size_t(*style.fade_out)] : "",
                                      state->text().slice(piece));
            return result;
        };
        const std::string before = colours(*state->layout_mode.highlighter());
        state.update([&](base::input::InputBaseState& input) {
            base::input::set_drawn_elsewhere(input, elsewhere);
            // A number becomes a string.
            input.change_text(base::input::TextReplacement::ranges(
                {{Range::sized(line.size() + line.find('1'), 1), "\"x\""}}));
        });
        advance(std::chrono::seconds(1));
        settle();
        SyntaxHighlighter fresh("json");
        fresh.replace_text(state->text());
        const std::string expected = colours(fresh);
        ASSERT_NE(before, expected);
        if (!elsewhere) {
            EXPECT_EQ(colours(*state->layout_mode.highlighter()), expected);
            continue;
        }
        // Nobody saw the text meanwhile, so nothing parsed it again; the old colours moved along with it.
        EXPECT_NE(colours(*state->layout_mode.highlighter()), expected);
        state.update(
            [](base::input::InputBaseState& input) { base::input::set_drawn_elsewhere(input, false); });
        advance(std::chrono::seconds(1));
        settle();
        EXPECT_EQ(colours(*state->layout_mode.highlighter()), expected);
    }
}

TEST_F(EditorHighlighter, KeysInATextDrawnElsewhereStartNoParseUntilTheEditorShowsItAgain) {
    show([](Context&) -> Element { return div(); });
    const std::string line = "{\"inner\": {\"a\": 1}},\n";
    // One that the main thread parses again after a key's frame, and one longer than it parses again, whose
    // parse waits for a pause in typing and runs on a worker, with its folds searched again where edited.
    for (const size_t count : {size_t{20}, size_t{13'000}}) {
        SCOPED_TRACE(count);
        const std::string opening = blocks(count);
        Entity<base::input::InputBaseState> state;
        update([&](Context& context) {
            state = base::input::make_editor(context, {.language = "json", .default_value = opening});
        });
        state.update([&](base::input::InputBaseState& input) {
            input.ensure_highlighter_factory(input_highlighter_factory());
            input.change_text(base::input::TextReplacement::ranges({{Range::at(opening.size()), "\n"}}));
        });
        settle();
        ASSERT_TRUE(state->layout_mode.highlighter());
        ASSERT_TRUE(state->layout_mode.is_folding());
        state.update(
            [](base::input::InputBaseState& input) { base::input::set_drawn_elsewhere(input, true); });

        const size_t parses = syntax_trees_parsed();
        const size_t rows = fold_rows_searched();
        // Keys with pauses between them: a number becomes a string, and a block comes to span two lines.
        const std::vector<std::pair<size_t, std::string>> keys = {
            {line.size() + line.find('1'), "\"x\""}, {1 + 5 * line.size() + line.find('1'), "[\n1]"}};
        for (const auto& [at, replacement] : keys) {
            state.update([&](base::input::InputBaseState& input) {
                input.change_text(
                    base::input::TextReplacement::ranges({{Range::sized(at, 1), std::string(replacement)}}));
            });
            advance(std::chrono::seconds(1));
            settle();
        }
        EXPECT_EQ(syntax_trees_parsed(), parses);
        if (count > 20) {
            EXPECT_EQ(fold_rows_searched(), rows);
        }

        state.update(
            [](base::input::InputBaseState& input) { base::input::set_drawn_elsewhere(input, false); });
        settle();
        // One parse for all the keys, which searches again for folds only where they wrote.
        EXPECT_EQ(syntax_trees_parsed() - parses, 1);
        if (count > 20) {
            EXPECT_LT(fold_rows_searched() - rows, 100);
        }
        // A parse that outlasts its share of the frame, as on a slow or loaded machine, goes on in the
        // background after a pause.
        advance(std::chrono::seconds(1));
        settle();
        SyntaxHighlighter fresh("json");
        fresh.replace_text(state->text());
        const Rope& now = state->text();
        const Names names;
        std::string colours;
        for (const auto& [piece, style] : state->layout_mode.highlighter()->styles({0, now.size()}, names)) {
            const std::string part = now.slice(piece);
            colours +=
                style.fade_out ? fmt::format("<{}|{}>", names.seen[size_t(*style.fade_out)], part) : part;
        }
        EXPECT_EQ(colours, marked(fresh));
        EXPECT_EQ(state->display().display_map.folds().candidates().to_vector(),
                  base::input::FoldMap::candidate_list(fresh.fold_ranges()).to_vector());
    }
}

TEST_F(EditorHighlighter, AParseRedrawsTheEditorOnlyWhenItChangesTheColoursShown) {
    show([](Context&) -> Element { return div(); });
    const std::string line = "{\"inner\": {\"a\": 1}},\n";
    // One that the main thread parses again after each key's frame, and one that a worker parses again after
    // a pause in typing, with its folds.
    for (const size_t count : {size_t{20}, size_t{13'000}}) {
        SCOPED_TRACE(count);
        const std::string opening = blocks(count);
        Entity<base::input::InputBaseState> state;
        update([&](Context& context) {
            state = base::input::make_editor(context, {.language = "json", .default_value = opening});
        });
        state.update([&](base::input::InputBaseState& input) {
            input.ensure_highlighter_factory(input_highlighter_factory());
            input.change_text(base::input::TextReplacement::ranges({{Range::at(opening.size()), "\n"}}));
        });
        advance(std::chrono::seconds(1));
        settle();
        ASSERT_TRUE(state->layout_mode.is_folding());
        int notified = 0;
        const Subscription counting = observe(state, [&] { ++notified; });
        // The rows of the first ten blocks, which the frame after each key draws.
        const Range shown{0, 10 * line.size()};
        const auto colours = [&] {
            const Names names;
            std::string result;
            for (const auto& [piece, style] : state->layout_mode.highlighter()->styles(shown, names))
                result += fmt::format("<{}|{}>", style.fade_out ? names.seen[size_t(*style.fade_out)] : "",
                                      state->text().slice(piece));
            return result;
        };
        // A letter typed inside a key leaves every colour as it moved along; a number made a string, or a
        // block made to span two lines, changes what is shown. Each key lies past those before it.
        const struct {
            size_t at;
            size_t replaced;
            std::string_view replacement;
            bool redrawn;
        } keys[] = {{1 + line.size() + 4, 0, "x", false},
                    {1 + 2 * line.size() + 1 + line.find('1'), 1, "\"x\"", true},
                    {1 + 4 * line.size() + 3 + line.find('1'), 1, "[\n1]", true}};
        for (const auto& [at, replaced, replacement, redrawn] : keys) {
            SCOPED_TRACE(replacement);
            state.update([&](base::input::InputBaseState& input) {
                input.change_text(base::input::TextReplacement::ranges(
                    {{Range::sized(at, replaced), std::string(replacement)}}));
            });
            (void)colours();
            notified = 0;
            advance(std::chrono::seconds(1));
            settle();
            EXPECT_EQ(notified > 0, redrawn);
            SyntaxHighlighter fresh("json");
            fresh.replace_text(state->text());
            const Names names;
            std::string expected;
            for (const auto& [piece, style] : fresh.styles(shown, names))
                expected += fmt::format("<{}|{}>", style.fade_out ? names.seen[size_t(*style.fade_out)] : "",
                                        state->text().slice(piece));
            EXPECT_EQ(colours(), expected);
            EXPECT_EQ(state->display().display_map.folds().candidates().to_vector(),
                      base::input::FoldMap::candidate_list(fresh.fold_ranges()).to_vector());
        }
    }
}

TEST_F(EditorHighlighter, AParseOnAWorkerRedrawsTheEditorWhenItChangesOnlyTheFolds) {
    show([](Context&) -> Element { return div(); });
    // Longer than the main thread parses again after a key: a worker does, after a pause.
    const std::string opening = blocks(13'000);
    Entity<base::input::InputBaseState> state;
    update([&](Context& context) {
        state = base::input::make_editor(context, {.language = "json", .default_value = opening});
    });
    state.update([&](base::input::InputBaseState& input) {
        input.ensure_highlighter_factory(input_highlighter_factory());
        input.change_text(base::input::TextReplacement::ranges({{Range::at(opening.size()), "\n"}}));
    });
    advance(std::chrono::seconds(1));
    settle();
    ASSERT_TRUE(state->layout_mode.is_folding());
    int notified = 0;
    const Subscription counting = observe(state, [&] { ++notified; });
    // A line break in a block makes it a fold and leaves every colour as it was; a letter in a key changes
    // neither.
    const size_t block = std::string_view(opening).find("{\"a\"");
    for (const auto& [at, typed, redrawn] :
         {std::tuple{block + 1, "\n", true}, std::tuple{block + 3, "x", false}}) {
        SCOPED_TRACE(typed);
        const auto before = state->display().display_map.folds().candidates().to_vector();
        state.update([&](base::input::InputBaseState& input) {
            input.change_text(base::input::TextReplacement::ranges({{Range::at(at), typed}}));
        });
        // As the frame after the key asks for the colours of the rows it shows.
        (void)state->layout_mode.highlighter()->styles({0, 10 * block}, Names());
        notified = 0;
        advance(std::chrono::seconds(1));
        settle();
        SyntaxHighlighter fresh("json");
        fresh.replace_text(state->text());
        const auto after = state->display().display_map.folds().candidates().to_vector();
        EXPECT_EQ(after, base::input::FoldMap::candidate_list(fresh.fold_ranges()).to_vector());
        EXPECT_EQ(after != before, redrawn);
        EXPECT_EQ(notified > 0, redrawn);
    }
}

TEST(CodeBlocks, AreHighlightedOnceTheirLanguageIsRegistered) {
    // The registry lives as long as the process, so each run of this test brings a language of its own.
    static int runs = 0;
    const std::string late = "late" + std::to_string(++runs);
    const auto theme = HighlightTheme::default_light();
    const base::text::CodeBlock block("[1]", late);
    const auto before = code_block_highlighter(theme);
    EXPECT_EQ(before, code_block_highlighter(theme));
    EXPECT_THAT((*before)(block).highlights, ElementsAre(Highlight{{0, 3}, {}}));

    LanguageRegistry::singleton().register_language(
        late, {.name = late, .grammar = syntax::Language::json(), .highlights = "(number) @number"});
    const auto after = code_block_highlighter(theme);
    EXPECT_NE(after, before);
    EXPECT_THAT((*after)(block).highlights,
                testing::Contains(Highlight{{1, 2}, theme->style("number").value()}));
}

TEST(SyntaxContext, TellsStringsAndCommentsFromCode) {
    using enum base::input::SyntaxContext;
    const auto provider = syntax_context_provider("json");
    const Rope text("[\"ab\"] // c\n");
    for (const auto& [offset, context] :
         {std::pair{1, Code}, {2, String}, {4, String}, {5, Code}, {9, Comment}, {11, Comment}, {12, Code}})
        EXPECT_EQ(provider->context_at(text, offset), context) << offset;
    EXPECT_EQ(syntax_context_provider("text"), nullptr);
}

}  // namespace
}  // namespace quorbin::tamsi::highlighter
