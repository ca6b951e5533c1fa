#include "../book_shape.h"
#include "latex/projection/declared.h"
#include "latex/projection/project/project.h"
#include "latex/projection/projection.h"
#include "latex/syntax/parse.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <variant>

// A chunk typed into builds again only the blocks of its body that the edit or the caret could have changed,
// and takes the others from its last view: whatever it took, the view is the one a fresh build gives.
namespace quorbin::latex::projection {
namespace {

std::string range(LocalRange r) {
    return fmt::format("[{},{})", r.start.value(), r.end.value());
}

void dump_blocks(const std::vector<Block>& blocks, std::string& out);

void dump_block(const Block& block, std::string& out) {
    const auto body = [&](const std::vector<Block>& inner) {
        out += "{";
        dump_blocks(inner, out);
        out += "}";
    };
    std::visit(
        [&]<typename B>(const B& b) {
            out += fmt::format("<{}", block.value.index());
            if constexpr (std::is_same_v<B, block::Callout>) {
                out += fmt::format(" {} {} {} {} {}", b.header ? int(*b.header) : -1, b.title,
                                   b.note.value_or("-"), b.at.value(), int(b.kind));
                body(b.body);
            } else if constexpr (std::is_same_v<B, block::List>) {
                out += fmt::format(" {}", b.kind);
                for (const auto& item : b.items)
                    body(item);
            } else if constexpr (std::is_same_v<B, block::Quote> || std::is_same_v<B, block::Float>) {
                body(b.body);
            } else if constexpr (std::is_same_v<B, block::Subfloat>) {
                out += fmt::format(" {} {} {}", b.width.value_or(0), b.command, b.row_break);
                body(b.body);
            } else if constexpr (std::is_same_v<B, block::Table>) {
                for (const auto column : b.columns)
                    out += fmt::format(" c{}", int(column));
                for (const auto& row : b.rows)
                    out += fmt::format(" r{}", fmt::join(row, ","));
            } else if constexpr (std::is_same_v<B, block::Unsupported>) {
                out += fmt::format(" {} {} {}", b.leaf, int(b.reason.kind), b.reason.message());
            } else if constexpr (std::is_same_v<B, block::Heading>) {
                out += fmt::format(" {} {}", b.leaf, b.level);
            } else {
                out += fmt::format(" {}", b.leaf);
            }
            out += ">";
        },
        block.value);
}

void dump_blocks(const std::vector<Block>& blocks, std::string& out) {
    for (const auto& block : blocks)
        dump_block(block, out);
}

/// Every byte of a view that a reader could see, one line per leaf and per construct.
std::string dump(const ChunkView& view) {
    std::string out;
    dump_blocks(view.blocks, out);
    out += "\n";
    for (const Leaf& leaf : view.leaves) {
        out += fmt::format("leaf {} {} '{}'", range(leaf.source), leaf.role.index(), leaf.text);
        if (const auto* item = std::get_if<leaf_role::Item>(&leaf.role))
            out += fmt::format(" item {} {} {} {} {} {} {} {}", item->list, item->start.value(),
                               item->text.value(), item->depth, item->kind, item->last, item->nested,
                               item->labelled);
        if (const auto* header = std::get_if<leaf_role::Header>(&leaf.role))
            out += fmt::format(" header {}", header->flag);
        if (const auto* cell = std::get_if<leaf_role::Cell>(&leaf.role))
            out += fmt::format(" cell {} {} {}", cell->table, cell->row, cell->cell);
        for (const Segment& segment : leaf.segments) {
            const auto rgb = [](const std::optional<Rgb>& c) {
                return c ? fmt::format("{}.{}.{}", c->red, c->green, c->blue) : std::string("-");
            };
            out += fmt::format("\n  {} {} {} c{} h{} f{}", segment.kind.index(), range(segment.source),
                               segment.shown.start.value(), rgb(segment.style.color),
                               rgb(segment.style.highlight), segment.style.flags);
            if (const auto* atom = segment.atom())
                out += fmt::format(" atom {} {}", int(atom->role), atom->construct);
            if (const auto* hidden = segment.hidden(); hidden && hidden->side)
                out += fmt::format(" side {} {} {}", int(hidden->hide), hidden->side->construct,
                                   int(hidden->side->role));
            else if (hidden)
                out += fmt::format(" hide {}", int(hidden->hide));
        }
        out += "\n";
    }
    for (const Occurrence& construct : view.constructs) {
        out += fmt::format("construct {} {} {} {} {}{}{}", construct.start.value(), construct.end.value(),
                           construct.construct->text, int(construct.area.kind), range(construct.area.first),
                           range(construct.area.second), construct.group ? range(*construct.group) : "-");
        out += "\n";
    }
    for (const TableView& table : view.tables) {
        out +=
            fmt::format("table {} {} {} {}", range(table.table.span), range(table.table.spec),
                        table.table.columns.size(), table.typing_end ? int(table.typing_end->value()) : -1);
        for (const auto& row : table.table.rows) {
            out += fmt::format("\n  row {} {} {}", row.break_start.value(), row.break_end.value(),
                               row.end.value());
            for (const auto& cell : row.cells)
                out += fmt::format(" {}-{} {} {}", cell.start.value(), cell.end.value(), range(cell.content),
                                   cell.after.value());
        }
        out += "\n";
    }
    for (const auto touched : view.touched)
        out += fmt::format("touched {}\n", touched.value());
    for (const auto printed : view.printed)
        out += fmt::format("printed {}\n", range(printed));
    out += fmt::format("blank {} raw {} sole {}\n", view.blank_caret ? int(view.blank_caret->value()) : -1,
                       view.raw, view.sole ? view.sole->text : "-");
    return out;
}

/// What a list item shows, wherever it stands: its blocks with their leaves, at offsets from the item's
/// first leaf, and the ids of the items of the lists inside it. The role's `last` and the indices of
/// constructs and tables, which depend on what stands before it, are left out.
void item_shape(const ChunkView& view, const std::vector<Block>& blocks, std::optional<Local>& base,
                std::string& out) {
    const auto leaf = [&](std::uint32_t index) {
        ASSERT_LT(index, view.leaves.size());
        const Leaf& l = view.leaves[index];
        if (!base)
            base = l.source.start;
        const auto at = [&](Local offset) { return static_cast<long>(offset.value()) - long(base->value()); };
        out +=
            fmt::format("[leaf {} {} {} '{}'", at(l.source.start), at(l.source.end), l.role.index(), l.text);
        if (const auto* item = std::get_if<leaf_role::Item>(&l.role))
            out += fmt::format(" item {} {} {} {} {} {}", at(item->start), at(item->text), item->depth,
                               item->kind, item->nested, item->labelled);
        for (const Segment& segment : l.segments) {
            out += fmt::format(" ({} {} {} {} {} {})", segment.kind.index(), at(segment.source.start),
                               at(segment.source.end), segment.shown.start.value(), segment.shown.end.value(),
                               segment.style.flags);
            if (const auto* atom = segment.atom())
                out += fmt::format("a{}", int(atom->role));
        }
        out += "]";
    };
    for (const Block& block : blocks) {
        std::visit(
            [&]<typename B>(const B& b) {
                out += fmt::format("<{}", block.value.index());
                if constexpr (std::is_same_v<B, block::Callout>) {
                    if (b.header)
                        leaf(*b.header);
                    item_shape(view, b.body, base, out);
                } else if constexpr (std::is_same_v<B, block::List>) {
                    out += fmt::format(" {} ids {}", b.kind, fmt::join(b.ids, ","));
                    for (const auto& item : b.items)
                        item_shape(view, item, base, out);
                } else if constexpr (std::is_same_v<B, block::Quote> || std::is_same_v<B, block::Float> ||
                                     std::is_same_v<B, block::Subfloat>) {
                    item_shape(view, b.body, base, out);
                } else if constexpr (std::is_same_v<B, block::Table>) {
                    for (const auto& row : b.rows)
                        for (const auto cell : row)
                            leaf(cell);
                } else {
                    leaf(b.leaf);
                }
                out += ">";
            },
            block.value);
    }
}

/// Calls `each` with the id and the blocks of every list item of `blocks`, at any depth.
void for_each_item(const std::vector<Block>& blocks,
                   const std::function<void(std::uint64_t, const std::vector<Block>&)>& each) {
    for (const Block& block : blocks) {
        std::visit(
            [&]<typename B>(const B& b) {
                if constexpr (std::is_same_v<B, block::List>) {
                    ASSERT_EQ(b.ids.size(), b.items.size());
                    for (std::size_t i = 0; i < b.items.size(); ++i) {
                        each(b.ids[i], b.items[i]);
                        for_each_item(b.items[i], each);
                    }
                } else if constexpr (std::is_same_v<B, block::Callout> || std::is_same_v<B, block::Quote> ||
                                     std::is_same_v<B, block::Float> || std::is_same_v<B, block::Subfloat>) {
                    for_each_item(b.body, each);
                }
            },
            block.value);
    }
}

/// The shape of each item of the view by its id: fails where an item has none or shares one.
std::map<std::uint64_t, std::string> item_shapes(const ChunkView& view) {
    std::map<std::uint64_t, std::string> shapes;
    for_each_item(view.blocks, [&](std::uint64_t id, const std::vector<Block>& item) {
        EXPECT_NE(id, 0U);
        std::optional<Local> base;
        std::string shape;
        item_shape(view, item, base, shape);
        EXPECT_TRUE(shapes.emplace(id, std::move(shape)).second) << "two items share the id " << id;
    });
    return shapes;
}

/// A proof of many blocks, none of them parted by a blank line, as a long proof of a book is.
constexpr std::string_view proof = "\\begin{proof}\n"
                                   "By \\ref{sec:a} and \\eqref{eq:b} the claim -- for all $n$ -- follows, "
                                   "since\n"
                                   "\\[ \\int_0^1 f_n \\, dx \\le 1. \\]\n"
                                   "We ``expand'' $f_n$ as\n"
                                   "\\begin{align}\n"
                                   "  u &= v + 1 \\label{eq:b} \\\\\n"
                                   "  w &= \\frac{u}{2}\n"
                                   "\\end{align}\n"
                                   "and split the cases: % two of them\n"
                                   "\\begin{enumerate}\n"
                                   "\\item $u$ is \\emph{small},\n"
                                   "\\item[(b)] $w$ is large.\n"
                                   "\\end{enumerate}\n"
                                   "\\begin{lemma}\\label{lem:inner}\n"
                                   "Inner $x$ holds.\n"
                                   "\\end{lemma}\n"
                                   "Each case gives $u \\neq w$ by\n"
                                   "Lemma~\\ref{lem:a}.\n"
                                   "\\end{proof}\n";

/// Builds the views of one chunk as the projection does for a caret chunk, from the trees of its last view,
/// and checks each against a fresh build.
struct KeptChunk {
    Declared declared = Declared::read("\\newtheorem{lemma}{Lemma}\n", "");
    ChunkTrees trees;
    std::string text;
    ChunkKind kind = ChunkKind::Environment;

    ChunkInput input(ChunkTrees* kept) const {
        std::size_t content = text.size();
        while (content > 0 && (text[content - 1] == '\n' || text[content - 1] == '\r'))
            --content;
        return {text, &declared, Local{content}, kind, false, false, kept};
    }

    /// The view for a caret at `at`, built from the last one; fails where a fresh build differs.
    void view(std::size_t at, std::string_view told) {
        view(Caret::at(Local{std::min(at, text.size())}), told);
    }
    void view(const Caret& caret, std::string_view told) {
        const std::size_t at = caret.from ? caret.from->value() : 0;
        const ChunkView kept = view_builder().project(input(&trees), caret, false);
        const std::string shown = dump(kept);
        // A text and caret viewed before, as in keys undone and done again, is built afresh again only where
        // the view differs from the one that the fresh build gave then.
        const auto viewed =
            std::tuple{std::hash<std::string>{}(text), text.size(), kind, caret.from, caret.to};
        if (const auto before = fresh_views.find(viewed);
            before == fresh_views.end() || before->second != std::hash<std::string>{}(shown)) {
            const std::string fresh = dump(view_builder().project(input(nullptr), caret, false));
            ASSERT_EQ(shown, fresh) << told << " at " << at << " in\n" << text;
            fresh_views[viewed] = std::hash<std::string>{}(fresh);
        }
        // An item that kept its id shows what it showed in the last view.
        auto shapes = item_shapes(kept);
        items_kept = 0;
        for (const auto& [id, shape] : shapes) {
            if (const auto before = item_ids.find(id); before != item_ids.end()) {
                ++items_kept;
                ASSERT_EQ(shape, before->second) << told << ": item " << id << " at " << at << " in\n"
                                                 << text;
            }
        }
        item_ids = std::move(shapes);
        rows_taken =
            std::ranges::any_of(kept.tables, [](const TableView& t) { return t.built_row.has_value(); });
    }

    /// Of each text and caret viewed, what a fresh build's view of them dumps to, hashed.
    std::map<std::tuple<std::size_t, std::size_t, ChunkKind, std::optional<Local>, std::optional<Local>>,
             std::size_t>
        fresh_views;
    /// The items of the last view by id, and how many of them the view before had.
    std::map<std::uint64_t, std::string> item_ids;
    std::size_t items_kept = 0;
    /// The last view placed one row of a tabular again and took the others.
    bool rows_taken = false;
};

TEST(KeptBlocks, AKeyBuildsAgainOnlyTheBlockItIsTypedIn) {
    KeptChunk chunk{.text = std::string(proof)};
    // The last line of the proof, just after the reference that ends it.
    const std::size_t end = chunk.text.find("}.\n\\end{proof}") + 1;
    chunk.view(end, "first");
    const auto all = chunk.trees.blocks;
    EXPECT_EQ(all.taken, 0U);
    // Three prose stretches and a display, an align, a list and a lemma between them.
    EXPECT_EQ(all.built, 9U);
    chunk.text.insert(end, "x");
    chunk.view(end + 1, "typed at the end");
    EXPECT_EQ(chunk.trees.blocks.taken, 8U);
    EXPECT_EQ(chunk.trees.blocks.built, 1U);
    chunk.text.erase(end, 1);
    chunk.view(end, "taken out");
    EXPECT_EQ(chunk.trees.blocks.taken, 8U);

    // Typed in the first line, the blocks after it are taken where they have moved to, but for the last,
    // which the caret has just left.
    const std::size_t first = chunk.text.find("claim");
    chunk.text.insert(first, "y");
    chunk.view(first + 1, "typed at the start");
    EXPECT_EQ(chunk.trees.blocks.taken, 7U);
    EXPECT_EQ(chunk.trees.blocks.built, 2U);
    // A reference typed there adds a construct: every block after it counts its constructs from one more.
    chunk.text.insert(first + 1, "\\ref{r} ");
    chunk.view(first + 10, "a reference typed");
    EXPECT_EQ(chunk.trees.blocks.taken, 0U);
    // Typed on a line of the list, only the list is built again, and the first block, which the caret has
    // just left.
    const std::size_t small = chunk.text.find("small");
    chunk.text.insert(small, "z");
    chunk.view(small + 1, "typed in the list");
    EXPECT_EQ(chunk.trees.blocks.taken, 7U);
    EXPECT_EQ(chunk.trees.blocks.built, 2U);
}

TEST(KeptBlocks, TheViewIsTheFreshOneWhereverTheCaretGoesAndWhateverIsTyped) {
    // At every place: a key there, then a click on every other line, as the caret moves into a block to
    // open what it touches and leaves it again.
    KeptChunk chunk{.text = std::string(proof)};
    for (std::size_t at = 0; at <= proof.size(); at += 7) {
        chunk.text = std::string(proof);
        chunk.view(at, "before");
        chunk.text.insert(std::min(at, chunk.text.size()), "x");
        ASSERT_NO_FATAL_FAILURE(chunk.view(at + 1, "typed"));
        // Line by line, then in jumps across the blocks, forward and back.
        for (std::size_t line = 0; line != std::string::npos; line = chunk.text.find('\n', line + 1))
            ASSERT_NO_FATAL_FAILURE(chunk.view(line + 1, "clicked"));
        for (std::size_t jump = 0; jump < 8; ++jump)
            ASSERT_NO_FATAL_FAILURE(chunk.view((at + jump * 151) % chunk.text.size(), "jumped"));
    }
}

TEST(KeptBlocks, ChainedRandomEditsGiveTheFreshView) {
    constexpr std::string_view pieces[] = {
        "x",
        " ",
        "\n",
        "\n\n",
        "$",
        "$a$",
        "\\ref{q}",
        "{",
        "}",
        "\\[ x \\]",
        "\\begin{align}\na\n\\end{align}",
        "\\item",
        "\\begin{enumerate}",
        "\\end{enumerate}",
        "% c",
        "\\end{proof}",
        "--",
        "``",
        "\r\n",
        "\\\\",
        "\\label{z}",
        "\\begin{lemma}",
        "\\end{lemma}",
        "\\emph{",
        "\\tt ",
        "\\begingroup",
        "\\endgroup",
        "\\end{enumerate} and more",
        "\\LaTeX\n",
        "\\noindent ",
        "\\section{S}\n",
        "~",
        "\\begin{quote}\nq\n\\end{quote}",
        "\\begin{tabular}{cc}\na & b \\\\\nc & d\n\\end{tabular}",
    };
    // Half of the chains start from the proof with a tabular in its body.
    std::string with_table(proof);
    with_table.insert(with_table.find("\\begin{lemma}"),
                      "\\begin{tabular}{cc}\na & b \\\\\nc & d\n\\end{tabular}\n");
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        KeptChunk chunk{.text = seed % 2 == 0 ? with_table : std::string(proof)};
        std::size_t caret = chunk.text.size() / 2;
        chunk.view(caret, "first");
        for (int n = 0; n < 40; ++n) {
            // Mostly typed where the caret is, as a writer types; now and then anywhere.
            auto edit = testing::random_edit(random, chunk.text, pieces, 6);
            if (random() % 3 != 0) {
                edit.at = std::min(caret, chunk.text.size());
                edit.removed = std::min(edit.removed, chunk.text.size() - edit.at);
            }
            // A letter typed over another, which moves nothing after it.
            if (random() % 4 == 0 && edit.at < chunk.text.size()) {
                edit.removed = 1;
                edit.inserted = pieces[random() % 2];
            }
            chunk.text.replace(edit.at, edit.removed, edit.inserted);
            caret = random() % 5 == 0 ? random() % (chunk.text.size() + 1) : edit.at + edit.inserted.size();
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, fmt::format("seed {} edit {}", seed, n)));
        }
    }
}

TEST(KeptBlocks, TypingInTheBooksProofsGivesTheFreshViews) {
    std::string text = testing::book_shape(6);
    Projection projection;
    std::uint64_t version = 1;
    projection.sync(version, [&] { return text; }, At{0}, At{0}, false);
    std::uint32_t taken = 0;
    for (const std::string_view place :
         {"}.\n\\end{proof}", "Hence $u", " the claim", "\\item $|f_n|", "w &="}) {
        std::size_t at = text.find(place, text.size() / 3);
        ASSERT_NE(at, std::string::npos) << place;
        at += 1;
        for (int key = 0; key < 6; ++key) {
            const std::string letter = key % 3 == 2 ? " " : "k";
            text.insert(at, letter);
            at += letter.size();
            projection.sync(
                ++version, [&] { return SourceEdit(At{at - letter.size()}, At{at - letter.size()}, letter); },
                At{at}, At{at}, false);
            const std::size_t index = projection.chunk_at(At{at});
            const Chunk& typed = projection.chunks()[index];
            const ChunkInput input = projection.input(typed);
            const std::string kept = dump(*projection.view(index));
            ChunkInput afresh = input;
            afresh.trees = nullptr;
            ASSERT_EQ(kept, dump(view_builder().project(afresh, typed.caret, typed.raw))) << place;
            if (input.trees)
                taken += input.trees->blocks.taken;
        }
    }
    EXPECT_GT(taken, 0U);
}

std::string long_paragraph(std::mt19937& random, int lines, std::string_view feed);

/// Every chunk's view is the one that its input gives afresh, without the trees and pieces kept for it.
void expect_fresh_views(Projection& projection, std::string_view told) {
    for (std::size_t index = 0; index < projection.chunks().size(); ++index) {
        const Chunk& chunk = projection.chunks()[index];
        ChunkInput afresh = projection.input(chunk);
        afresh.trees = nullptr;
        afresh.pieces = nullptr;
        ASSERT_EQ(dump(*projection.view(index)), dump(view_builder().project(afresh, chunk.caret, chunk.raw)))
            << told << ", chunk " << index;
    }
}

/// Enter as the two line breaks `blank` typed at the caret `at`, or the Backspace that takes them back from
/// before it, told to `projection` as the next version of `text`; the caret follows.
void enter_or_backspace(Projection& projection, std::uint64_t& version, std::string& text, std::size_t& at,
                        std::string_view blank, bool enter) {
    const auto same = [](At from, At to) { return std::pair{from, to}; };
    if (enter) {
        text.insert(at, blank);
        projection.settle(
            ++version, [&] { return SourceEdit(At{at}, At{at}, std::string(blank)); }, At{at + blank.size()},
            At{at + blank.size()}, false, same);
        at += blank.size();
    } else {
        text.erase(at - blank.size(), blank.size());
        projection.settle(
            ++version, [&] { return SourceEdit(At{at - blank.size()}, At{at}, ""); }, At{at - blank.size()},
            At{at - blank.size()}, false, same);
        at -= blank.size();
    }
}

// Enter in a long paragraph after a heading parts its chunk into two, and Backspace joins them again, as in
// a book: each chunk takes the pieces that the other read, wherever they now stand, and reads again only
// those about the edit. Each view is the one that the whole tree gives.
TEST(KeptBlocks, EnterAndBackspaceInALongParagraphReadOnlyThePiecesAboutTheEdit) {
    std::mt19937 random(6603);
    for (const std::string_view feed : {"\n", "\r\n"}) {
        std::string text = fmt::format("\\section{{Long}}\\label{{sec:long}}{}", feed) +
                           long_paragraph(random, 600, feed) + std::string(feed) + "After." +
                           std::string(feed);
        Projection projection;
        std::uint64_t version = 1;
        const auto same = [](At from, At to) { return std::pair{from, to}; };
        const auto check = [&](std::size_t at, std::string_view told) {
            expect_fresh_views(projection, fmt::format("{} at {}", told, at));
        };
        std::size_t at = text.find(' ', text.size() / 2) + 1;
        projection.settle(version, [&] { return text; }, At{at}, At{at}, false, same);
        check(at, "opened");
        const PiecePool* pieces = projection.input(projection.chunks()[0]).pieces;
        ASSERT_NE(pieces, nullptr);
        std::size_t before = pieces->taken;
        const std::string blank = std::string(feed) + std::string(feed);
        for (int key = 0; key < 12; ++key) {
            const bool enter = key % 2 == 0;
            enter_or_backspace(projection, version, text, at, blank, enter);
            ASSERT_NO_FATAL_FAILURE(check(at, enter ? "Enter" : "Backspace"));
            // All but the pieces about the edit are taken, in both chunks: from the pool, or by the chunk
            // that keeps the paragraph's id from the trees the paragraph was read from.
            const auto all = project::piece_cuts(text.substr(0, text.find("After."))).size() + 1;
            std::size_t kept = 0;
            const ChunkTrees* first = nullptr;
            for (const Chunk& chunk : projection.chunks()) {
                if (const ChunkTrees* trees = projection.input(chunk).trees) {
                    kept += trees->pieces_kept;
                    if (chunk.span.kind == ChunkKind::Paragraph && !first)
                        first = trees;
                }
            }
            EXPECT_GE(pieces->taken - before + kept + 3, all) << key;
            EXPECT_GT(all, 8U);
            before = pieces->taken;
            // The first half that Enter leaves, and the paragraph that Backspace joins, walk on from the
            // last view of the paragraph or of its first half: the half before the edit is not walked again.
            ASSERT_NE(first, nullptr) << key;
            EXPECT_GT(enter ? first->nodes_taken : 3 * first->nodes_taken, first->nodes_listed) << key;
        }
    }
}

/// `paragraph` without `\\begingroup` and `\\endgroup`: a group left open before an edit in a long paragraph
/// is still open after it in the whole paragraph, but not in the half that Enter parts from it.
std::string without_groups(std::string paragraph) {
    for (const std::string_view group : {"\\begingroup", "\\endgroup"}) {
        for (auto found = paragraph.find(group); found != std::string::npos; found = paragraph.find(group))
            paragraph.replace(found, group.size(), "\\quad");
    }
    return paragraph;
}

// Enter parts a long paragraph into the chunk that keeps its id and a new one, and Backspace joins them
// again: the walk of the new chunk, and of the joined one past the edit, takes what the last build of the
// other chunk placed for the same bytes, where it can vouch for them, and every view is the fresh one, at
// every place that Enter meets in a book.
TEST(KeptBlocks, EnterAndBackspaceInALongParagraphTakeWhatTheOtherHalfPlacedAndGiveTheFreshViews) {
    struct Case {
        std::string_view name;
        /// Where Enter goes: after the first `mark` past the paragraph's middle, or at its start or its end.
        std::string_view mark;
        enum class At : std::uint8_t { Middle, Start, End } at = At::Middle;
        /// Inserted into the paragraph's middle line before the keys.
        std::string_view line;
        /// Both halves walk on from the other's build.
        bool rejoins = true;
    };
    const Case cases[] = {
        {.name = "middle", .mark = " "},
        // The blank lines go to the heading's chunk: the paragraph keeps its bytes.
        {.name = "start", .mark = "", .at = Case::At::Start, .rejoins = false},
        {.name = "end", .mark = "", .at = Case::At::End, .rejoins = false},
        {.name = "formula", .mark = "$\\mu(", .rejoins = false},
        {.name = "after a verb", .mark = "\\verb|$x%|", .line = "so \\verb|$x%| and \\verb+}{+ it"},
        {.name = "after a display", .mark = "\\]", .line = "a \\[ x^2 \\] so"},
    };
    for (const Case& c : cases) {
        for (const std::string_view feed : {"\n", "\r\n"}) {
            std::mt19937 random(7207);
            std::string paragraph = without_groups(long_paragraph(random, 700, feed));
            std::size_t middle = paragraph.size() / 2;
            if (!c.line.empty()) {
                middle = paragraph.find(feed, middle) + feed.size();
                paragraph.insert(middle, std::string(c.line) + std::string(feed));
            }
            const std::string head = fmt::format("\\section{{Long}}{}{}", feed, feed);
            std::string text = head + paragraph + std::string(feed) + "After." + std::string(feed);
            const std::string told = fmt::format("{}, {}", c.name, feed.size() == 1 ? "LF" : "CRLF");
            std::size_t at = 0;
            switch (c.at) {
            case Case::At::Start: at = head.size(); break;
            case Case::At::End: at = head.size() + paragraph.size() - feed.size(); break;
            case Case::At::Middle: at = text.find(c.mark, head.size() + middle) + c.mark.size();
            }
            Projection projection;
            std::uint64_t version = 1;
            const auto same = [](At from, At to) { return std::pair{from, to}; };
            const auto check = [&](std::string_view key) {
                expect_fresh_views(projection, fmt::format("{}, {}", told, key));
            };
            // How much of the walk of the chunk that holds the caret took what the other's had placed.
            const auto rejoined = [&] {
                const std::size_t index = projection.chunk_at(At{at});
                projection.view(index);
                const ChunkTrees* trees = projection.input(projection.chunks()[index]).trees;
                return trees ? trees->nodes_rejoined : 0;
            };
            projection.settle(version, [&] { return text; }, At{at}, At{at}, false, same);
            ASSERT_NO_FATAL_FAILURE(check("opened"));
            const std::string blank = std::string(feed) + std::string(feed);
            for (int key = 0; key < 6; ++key) {
                const bool enter = key % 2 == 0;
                enter_or_backspace(projection, version, text, at, blank, enter);
                const auto key_told = fmt::format("key {} ({})", key, enter ? "Enter" : "Backspace");
                // The chunk of the caret built first, or the chunks in order: Enter leaves the paragraph's
                // last build to both halves.
                std::size_t taken = 0;
                if (feed.size() == 1) {
                    taken = rejoined();
                    ASSERT_NO_FATAL_FAILURE(check(key_told));
                } else {
                    ASSERT_NO_FATAL_FAILURE(check(key_told));
                    taken = rejoined();
                }
                if (c.rejoins) {
                    EXPECT_GT(taken, 0U) << told << ", " << key_told;
                }
            }
        }
    }
}

// Enter and Backspace at any byte of a long paragraph, in a word, a command's name, a formula, a reference's
// key, a comment or a line's break, give the fresh views, and most of them take what the other half placed.
TEST(KeptBlocks, EnterAndBackspaceAnywhereInALongParagraphGiveTheFreshViews) {
    std::mt19937 random(4021);
    for (const std::string_view feed : {"\n", "\r\n"}) {
        std::string paragraph = without_groups(long_paragraph(random, 700, feed));
        const std::string head = fmt::format("\\section{{Long}}{}{}", feed, feed);
        std::string text = head + paragraph + std::string(feed) + "After." + std::string(feed);
        Projection projection;
        std::uint64_t version = 1;
        const auto same = [](At from, At to) { return std::pair{from, to}; };
        projection.settle(version, [&] { return text; }, At{head.size()}, At{head.size()}, false, same);
        const std::string blank = std::string(feed) + std::string(feed);
        std::size_t rejoined = 0;
        constexpr int places = 24;
        for (int place = 0; place < places; ++place) {
            // Within the paragraph's second quarter and third, where both halves are read in pieces.
            const std::size_t at = head.size() + paragraph.size() / 4 + random() % (paragraph.size() / 2);
            const auto told = fmt::format("{}, at {} ({:?})", feed.size() == 1 ? "LF" : "CRLF", at,
                                          text.substr(at - 8, 16));
            std::size_t caret = at;
            for (const bool enter : {true, false}) {
                enter_or_backspace(projection, version, text, caret, blank, enter);
                const std::size_t index = projection.chunk_at(At{caret});
                projection.view(index);
                if (const ChunkTrees* trees = projection.input(projection.chunks()[index]).trees)
                    rejoined += trees->nodes_rejoined > 0;
                ASSERT_NO_FATAL_FAILURE(expect_fresh_views(
                    projection, fmt::format("{}, {}", told, enter ? "Enter" : "Backspace")));
            }
        }
        // Where the first lines after the edit hold a construct placed just before a mark, the walk is taken
        // at a later one, or not at all so near the paragraph's end.
        EXPECT_GE(2 * rejoined, static_cast<std::size_t>(places)) << feed.size();
    }
}

/// A paragraph of `lines` source lines and no blank one, as a mathematical book writes them: formulas,
/// references, citations, emphasis, ligatures, ties and `%` comments in most lines.
std::string long_paragraph(std::mt19937& random, int lines, std::string_view feed) {
    constexpr std::string_view pieces[] = {"bounded",
                                           "the",
                                           "lattice",
                                           "so",
                                           "hence",
                                           "of",
                                           "weakly",
                                           "claim",
                                           "--",
                                           "``so''",
                                           "$\\mu(E)$",
                                           "$\\set{x : f(x) > 7}$",
                                           "\\(t > 0\\)",
                                           "Theorem~\\ref{thm:limit}",
                                           "\\eqref{eq:a}",
                                           "\\cite{src1}",
                                           "\\emph{lattice}",
                                           "\\textbf{for \\emph{all} $f \\in L^{9}$}",
                                           "{\\bfseries a}",
                                           "\\begingroup",
                                           "\\endgroup",
                                           "\\tt x",
                                           "\\LaTeX\\ is",
                                           "a\\ b",
                                           "\\dots",
                                           "\\TeX",
                                           "\\ldots so"};
    std::string paragraph;
    for (int line = 0; line < lines; ++line) {
        const int count = std::uniform_int_distribution(5, 10)(random);
        for (int n = 0; n < count; ++n)
            paragraph.append(n > 0 ? " " : "").append(pieces[random() % std::size(pieces)]);
        paragraph.append(random() % 7 == 0 ? " % a remark" : "").append(feed);
    }
    return paragraph;
}

// A long paragraph read in pieces ends a formula left open before a theorem that the preambles declare, as
// its whole tree does; a piece that read the formula on to the next dollar would show the theorem's words as
// mathematics. Declared later, the pieces read before are not taken again.
TEST(KeptBlocks, APieceOfALongParagraphEndsAFormulaWhereADeclaredTheoremBegins) {
    std::mt19937 random(4417);
    const std::string paragraph = long_paragraph(random, 600, "\n");
    const auto middle = paragraph.find('\n', paragraph.size() / 2) + 1;
    const std::string_view line = "Let $x \\begin{conjecture} Then here. \\end{conjecture} then $z.\n";
    const std::string text = paragraph.substr(0, middle) + std::string(line) + paragraph.substr(middle);
    Projection projection;
    const auto same = [](At from, At to) { return std::pair{from, to}; };
    std::uint64_t version = 0;
    const auto formulas_at_line = [&] {
        projection.settle(++version, [&] { return text; }, At{middle}, At{middle}, false, same);
        const std::size_t index = projection.chunk_at(At{middle});
        const Chunk& chunk = projection.chunks()[index];
        ChunkInput afresh = projection.input(chunk);
        EXPECT_NE(afresh.trees, nullptr);
        afresh.trees = nullptr;
        afresh.pieces = nullptr;
        const auto view = projection.view(index);
        EXPECT_EQ(dump(*view), dump(view_builder().project(afresh, chunk.caret, chunk.raw)));
        std::string formulas;
        for (const auto& occurrence : view->constructs) {
            const auto start = chunk.at(occurrence.start).value();
            if (occurrence.construct && occurrence.construct->role == ConstructRole::InlineMath &&
                start >= middle && start < middle + line.size()) {
                formulas += text.substr(start, (occurrence.end - occurrence.start).value()) + "|";
            }
        }
        return formulas;
    };
    // Undeclared, the theorem may be one that the formula holds.
    EXPECT_EQ(formulas_at_line(), "$x \\begin{conjecture} Then here. \\end{conjecture} then $|");
    projection.set_main_preamble("\\newtheorem{conjecture}{Conjecture}");
    EXPECT_EQ(formulas_at_line().find("conjecture"), std::string::npos);
}

// Keys at both edges of every line of a long paragraph, and taken away again: a `%` that makes the line a
// comment changes how the line feed before it shows, a dash or a quote typed after one the ligature before.
TEST(KeptBlocks, KeysAtTheEdgesOfEveryLineOfALongParagraphGiveTheFreshViews) {
    std::mt19937 random(8100);
    for (const std::string_view feed : {"\n", "\r\n"}) {
        KeptChunk chunk{.text = fmt::format("\\section{{Limits}}{}", feed) + long_paragraph(random, 30, feed),
                        .kind = ChunkKind::Heading};
        chunk.view(chunk.text.size(), "first");
        for (const std::string_view put : {"%", "-", "'", " "}) {
            for (std::size_t at = chunk.text.find(feed);
                 at != std::string::npos && at + feed.size() < chunk.text.size();
                 at = chunk.text.find(feed, at + feed.size())) {
                for (const std::size_t where : {at, at + feed.size()}) {
                    const auto told = fmt::format("'{}' at {}", put, where);
                    chunk.text.insert(where, put);
                    ASSERT_NO_FATAL_FAILURE(chunk.view(where + put.size(), told));
                    chunk.text.erase(where, put.size());
                    ASSERT_NO_FATAL_FAILURE(chunk.view(where, told));
                }
            }
        }
    }
}

TEST(KeptBlocks, KeysInALongParagraphGoOnFromWhereTheLastWalkStoodAndGiveTheFreshViews) {
    // What a writer types, and takes away: formulas, references, groups and comments opened and closed.
    constexpr std::string_view typed[] = {
        "x",  "x", " ", "$",     "$x^2$",        "}",          "{",  "\\emph{", "\\ref{a}", "\\cite{b}",
        "% ", "~", "-", "\\tt ", "\\begingroup", "\\endgroup", "``", "''"};
    // A paragraph of its own, and one that follows a heading, whose chunk it shares.
    for (const auto& [kind, crlf] :
         {std::pair{ChunkKind::Paragraph, false}, std::pair{ChunkKind::Paragraph, true},
          std::pair{ChunkKind::Heading, false}, std::pair{ChunkKind::Heading, true}}) {
        std::mt19937 random(crlf ? 8102 : 8101);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        const std::string heading =
            kind == ChunkKind::Heading ? fmt::format("\\section{{Limits}}\\label{{sec:a}}{}", feed) : "";
        KeptChunk chunk{.text = heading + long_paragraph(random, 40, feed), .kind = kind};
        std::size_t caret = chunk.text.size() / 2;
        std::vector<std::string> before;
        std::size_t taken = 0;
        for (int n = 0; n < 400; ++n) {
            const auto told = fmt::format("{} {} key {}", int(kind), crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 20;
            std::string& text = chunk.text;
            const auto boundary = [&](std::size_t at) {
                while (at > 0 && at < text.size() && text[at] == '\n' && text[at - 1] == '\r')
                    --at;
                return at;
            };
            if (choice == 0 && !before.empty()) {
                text = std::move(before.back());
                before.pop_back();
                caret = std::min(caret, text.size());
            } else if (choice == 1) {
                // A click elsewhere, or a drag over a few lines.
                caret = boundary(std::uniform_int_distribution<std::size_t>(0, text.size())(random));
                if (random() % 3 == 0) {
                    const auto to = boundary(std::min(text.size(), caret + random() % 300));
                    ASSERT_NO_FATAL_FAILURE(chunk.view(Caret{Local{caret}, Local{to}}, told));
                    continue;
                }
            } else if (choice < 6 && caret > 0) {
                // Backspace, a line end whole, or a word or formula taken away.
                before.push_back(text);
                std::size_t length = crlf && caret >= 2 && text.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
                if (choice == 5)
                    length = std::min(caret, std::size_t{1} + random() % 16);
                const auto from = boundary(caret - length);
                text.erase(from, caret - from);
                caret = from;
            } else {
                before.push_back(text);
                const std::string_view put = choice < 8 ? feed : typed[random() % std::size(typed)];
                // No blank line: the chunk is one paragraph.
                const bool blank =
                    put == feed && (caret == 0 || caret >= text.size() || text[caret - 1] == '\n' ||
                                    text[caret] == '\n' || text[caret] == '\r');
                if (!blank) {
                    text.insert(caret, put);
                    caret += put.size();
                }
            }
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            taken += chunk.trees.nodes_taken;
        }
        // Most keys go on from a mark some way into the paragraph.
        EXPECT_GT(taken, 400U * 20U);
    }
}

// Keys among the words of a long paragraph, in LF and CRLF: mostly letters typed into words, whose trees are
// the last ones edited, and now and then a Backspace, a space, a formula, a group, a comment or a line end
// typed, an undo, a click elsewhere or a drag. The walk takes what the last build placed after the edit where
// it meets it again, and each view is the fresh one.
TEST(KeptBlocks, KeysAmongTheWordsOfALongParagraphTakeWhatFollowsTheEditAndGiveTheFreshViews) {
    constexpr std::string_view typed[] = {" ", "$x$", "\\emph{a}", "% ", "\\qbr ", "~", "$y_1$ "};
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 8122 : 8121);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        KeptChunk chunk{.text = long_paragraph(random, 40, feed), .kind = ChunkKind::Paragraph};
        std::string& text = chunk.text;
        const auto word_end = [&](std::size_t from) {
            const auto at =
                text.find_first_of(" \r\n", text.find_first_of("abcdefghijklmnopqrstuvwxyz", from));
            return at == std::string::npos ? text.size() : at;
        };
        std::size_t caret = word_end(text.size() / 3);
        std::vector<std::string> before;
        std::size_t rejoined = 0;
        for (int n = 0; n < 300; ++n) {
            const auto told = fmt::format("{} key {}", crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 16;
            if (choice < 9) {
                before.push_back(text);
                text.insert(caret, 1, "xyzq"[random() % 4]);
                ++caret;
            } else if (choice == 9 && caret > 0) {
                before.push_back(text);
                const std::size_t length =
                    crlf && caret >= 2 && text.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
                text.erase(caret - length, length);
                caret -= length;
            } else if (choice == 10 && !before.empty()) {
                text = std::move(before.back());
                before.pop_back();
                caret = std::min(caret, text.size());
            } else if (choice == 11) {
                caret = word_end(std::uniform_int_distribution<std::size_t>(0, text.size())(random));
            } else if (choice == 12) {
                const auto to = std::min(text.size(), caret + random() % 200);
                ASSERT_NO_FATAL_FAILURE(chunk.view(Caret{Local{caret}, Local{word_end(to)}}, told));
                continue;
            } else {
                before.push_back(text);
                const std::string_view put = choice == 13 ? feed : typed[random() % std::size(typed)];
                // No blank line: the chunk is one paragraph.
                if (put != feed || (caret > 0 && text[caret - 1] != '\n' && caret < text.size() &&
                                    text[caret] != '\n' && text[caret] != '\r')) {
                    text.insert(caret, put);
                    caret += put.size();
                }
            }
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            rejoined += chunk.trees.nodes_rejoined;
        }
        EXPECT_GT(rejoined, 300U) << (crlf ? "CRLF" : "LF");
    }
}

// A dollar typed right after a formula of a long paragraph opens another beside it, as `$a$$b$`, and turns
// every formula after it into text and the text into formulas, up to the paragraph's end; Backspace turns
// them back. Typed and taken back again, at formulas near the start, the middle and the end, in LF and CRLF,
// each view is the fresh one, and once each reading of the paragraph has been made, neither key reads the
// paragraph again: each kind of reading goes on from the last of its kind, which holds that very text.
TEST(KeptBlocks, ADollarTypedAfterAFormulaAndTakenBackAgainReadsNothingAfresh) {
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 8132 : 8131);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        KeptChunk chunk{.text = long_paragraph(random, 40, feed), .kind = ChunkKind::Paragraph};
        std::string& text = chunk.text;
        const auto readings = [&] {
            std::vector<std::string> bytes;
            for (const auto& reading : chunk.trees.readings)
                bytes.push_back(reading ? reading->bytes : "-");
            return bytes;
        };
        constexpr std::string_view formula = "$\\mu(E)$";
        // The last one that another formula follows: after the last, the dollar would stand open.
        const std::size_t last = text.rfind(formula, text.rfind('$') - formula.size());
        for (const std::size_t open : {text.find(formula), text.find(formula, text.size() / 2), last}) {
            ASSERT_NE(open, std::string::npos);
            // Just past its closing dollar.
            const std::size_t caret = open + formula.size();
            const auto told = fmt::format("{} at {}", crlf ? "CRLF" : "LF", caret);
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            std::vector<std::string> kept;
            for (int round = 0; round < 3; ++round) {
                text.insert(caret, "$");
                ASSERT_NO_FATAL_FAILURE(
                    chunk.view(caret + 1, fmt::format("{} typed, round {}", told, round)));
                if (round > 0)
                    EXPECT_EQ(readings(), kept) << told << " typed, round " << round;
                text.erase(caret, 1);
                ASSERT_NO_FATAL_FAILURE(
                    chunk.view(caret, fmt::format("{} taken back, round {}", told, round)));
                if (round > 0)
                    EXPECT_EQ(readings(), kept) << told << " taken back, round " << round;
                kept = readings();
            }
        }
    }
}

// Letters typed into a word of a long paragraph, and taken away, leave its tree the last one edited: the walk
// lists only the paragraph's nodes from the mark it goes on at, after most of them, up to a mark past the
// word, takes what the last build placed from there, moved, up to its last mark, and each view is the fresh
// one. A space that parts the word reads the tree again about the edit, and the walk after it meets the last
// one's again as well.
TEST(KeptBlocks, LettersTypedInAWordOfALongParagraphListOnlyTheNodesAfterTheMarkAndGiveTheFreshViews) {
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 8112 : 8111);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        KeptChunk chunk{.text = long_paragraph(random, 40, feed), .kind = ChunkKind::Paragraph};
        std::string& text = chunk.text;
        chunk.view(0, "first");
        const std::size_t all = chunk.trees.nodes_listed;
        ASSERT_GT(all, 50U);
        std::size_t short_lists = 0;
        std::size_t walked_past = 0;
        std::size_t early_keys = 0;
        std::size_t spaces_past = 0;
        std::size_t keys = 0;
        // The ends of words from the paragraph's first tenth to its end, one word in each of 30 stretches.
        for (std::size_t part = 1; part <= 30; ++part) {
            const std::size_t from = text.size() * part / 32;
            std::size_t at = text.find("ed ", from);
            if (at == std::string::npos)
                continue;
            at += 2;
            const auto told = fmt::format("{} at {}", crlf ? "CRLF" : "LF", at);
            // Typed, taken away by Backspace and typed again at the word's end, then in its middle.
            for (const std::string_view letters : {"x", "xy", "xyz"}) {
                text.insert(at + letters.size() - 1, letters.substr(letters.size() - 1));
                ASSERT_NO_FATAL_FAILURE(chunk.view(at + letters.size(), told));
                ++keys;
                short_lists += chunk.trees.nodes_listed < all / 2;
                // What follows the word is walked, and its nodes listed, only up to a mark past it, where the
                // last build stood alike, and from the last build's last mark.
                if (part <= 20) {
                    ++early_keys;
                    walked_past += chunk.trees.nodes_rejoined > 0 && chunk.trees.nodes_listed < all / 3;
                }
            }
            text.erase(at + 1, 2);
            ASSERT_NO_FATAL_FAILURE(chunk.view(at + 1, told + " Backspace"));
            text.insert(at - 1, "q");
            ASSERT_NO_FATAL_FAILURE(chunk.view(at, told + " middle"));
            text.erase(at - 1, 1);
            text.erase(at, 1);
            ASSERT_NO_FATAL_FAILURE(chunk.view(at, told + " undone"));
            // A space parts the word, and Backspace joins it again.
            text.insert(at - 1, " ");
            ASSERT_NO_FATAL_FAILURE(chunk.view(at, told + " space"));
            spaces_past += part <= 20 && chunk.trees.nodes_rejoined > 0 && chunk.trees.nodes_listed < all / 3;
            text.erase(at - 1, 1);
            ASSERT_NO_FATAL_FAILURE(chunk.view(at - 1, told + " space undone"));
            spaces_past += part <= 20 && chunk.trees.nodes_rejoined > 0 && chunk.trees.nodes_listed < all / 3;
        }
        // In the paragraph's second half, where most of its nodes lie before the mark, the walk listed fewer
        // than half of them.
        EXPECT_GT(keys, 60U);
        EXPECT_GT(short_lists, keys / 3) << (crlf ? "CRLF" : "LF");
        // In its first two thirds, the walk after the word met the last one's again at most keys.
        EXPECT_GT(walked_past, early_keys / 2) << (crlf ? "CRLF" : "LF");
        EXPECT_GT(spaces_past, early_keys / 3) << (crlf ? "CRLF" : "LF");
    }
}

// A letter typed in a word while the caret stands further on, as Replace leaves it on the next match: what
// the caret now opens after the word, a formula or a reference it is in or a selection reaching over lines,
// is not taken from the last build, where it was closed. With the caret at the word, the same key takes
// what follows from the last build.
TEST(KeptBlocks, ALetterTypedBeforeWhereTheCaretNowStandsOpensWhatTheCaretIsOn) {
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 8132 : 8131);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        KeptChunk chunk{.text = long_paragraph(random, 40, feed), .kind = ChunkKind::Paragraph};
        std::string& text = chunk.text;
        const std::size_t word = text.find("ed ", text.size() / 5) + 2;
        const auto after = [&](std::string_view what, std::size_t from) {
            return text.find(what, from) + what.size() / 2;
        };
        const struct {
            const char* what;
            std::function<Caret()> caret;
        } cases[] = {
            {"at the word", [&] { return Caret::at(Local{word + 1}); }},
            {"in a formula", [&] { return Caret::at(Local{after("$\\mu(E)$", text.size() / 2)}); }},
            {"in a reference", [&] { return Caret::at(Local{after("\\ref{thm:limit}", text.size() / 2)}); }},
            {"over lines after the word",
             [&] { return Caret{Local{word + 40}, Local{after("\\cite{src1}", text.size() * 2 / 3)}}; }},
        };
        for (const auto& each : cases) {
            const auto told = fmt::format("{} {}", crlf ? "CRLF" : "LF", each.what);
            ASSERT_NO_FATAL_FAILURE(chunk.view(word, told + " before"));
            text.insert(word, "x");
            ASSERT_NO_FATAL_FAILURE(chunk.view(each.caret(), told));
            if (each.what == cases[0].what)
                EXPECT_GT(chunk.trees.nodes_rejoined, 0U) << told;
            text.erase(word, 1);
        }
    }
}

// A paragraph of `lines` source lines, each of `least` to `most` of `pieces` joined by spaces; a piece ending
// in a line feed ends its line there, with `feed`.
template <std::size_t N>
std::string paragraph_of(const std::string_view (&pieces)[N], int lines, int least, int most,
                         std::string_view feed, std::mt19937& random) {
    std::string paragraph;
    for (int line = 0; line < lines; ++line) {
        const int count = std::uniform_int_distribution(least, most)(random);
        for (int n = 0; n < count; ++n) {
            std::string piece(pieces[random() % N]);
            if (piece.ends_with('\n'))
                piece = piece.substr(0, piece.size() - 1) + std::string(feed);
            paragraph.append(n > 0 && !paragraph.ends_with('\n') ? " " : "").append(piece);
        }
        if (!paragraph.ends_with('\n'))
            paragraph.append(feed);
    }
    return paragraph;
}

// Backspace `count` bytes before the caret (at least one), widened to a whole character and to a whole CR LF.
void erase_back(std::string& text, std::size_t& caret, std::size_t count) {
    std::size_t from = caret - std::min(caret, count);
    while (from > 0 && (text[from] & 0xC0) == 0x80)
        --from;
    if (from > 0 && text[from] == '\n' && text[from - 1] == '\r')
        --from;
    text.erase(from, caret - from);
    caret = from;
}

// Keys, edits at the chunk's first and last bytes, undo and redo in a long paragraph of the shapes a real
// book holds beside those above: Greek and Hebrew with formulas among them, combining marks, thin and
// no-break spaces, footnotes, labels, option lists, a display, verbatim text, a hidden block and comments at
// line ends; each view against a fresh build.
TEST(KeptBlocks, KeysInAParagraphOfABooksShapesGiveTheFreshViews) {
    constexpr std::string_view pieces[] = {
        "Η απόδειξη ακολουθεί",
        "שלום $x$ עולם",
        "e\u0301te\u0301",
        "a\u2009b",
        "c\u00a0d",
        "\\footnote{See \\emph{notes} $p<q$ \\cite{ref9}.}",
        "Lemma~\\ref{lem:rk-3}",
        "\\label{eq:7.2}",
        "\\cite[p.~4]{ref12,ref9}",
        "\\[ \\norm{T x} \\le 3 \\norm{x} \\]",
        "\\verb|a b|",
        "\\iffalse hidden\\fi",
        "$\\frac{a_k}{k^2}$",
        "user@host.org",
        "3.14",
        "l'espace",
        "a--b",
        "the",
        "weakly",
        "bounded",
        "% a remark\n",
    };
    constexpr std::string_view typed[] = {"a", "\u00e9", "\u05d0", "\u03b1", "'",        "@",      "~",
                                          "-", ".",      "7",      " ",      "\u0301",   "\u2009", "$",
                                          "}", "{",      "%",      "\\",     "\\ref{a}", "[b]"};
    for (const auto& [kind, crlf] :
         {std::pair{ChunkKind::Paragraph, false}, std::pair{ChunkKind::Heading, true},
          std::pair{ChunkKind::Heading, false}, std::pair{ChunkKind::Paragraph, true}}) {
        std::mt19937 random(crlf ? 5105 : 5104);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        const std::string paragraph = paragraph_of(pieces, 50, 4, 9, feed, random);
        const std::string heading =
            kind == ChunkKind::Heading ? fmt::format("\\section{{Compact}}\\label{{sec:a}}{}", feed) : "";
        KeptChunk chunk{.text = heading + paragraph, .kind = kind};
        std::string& text = chunk.text;
        std::size_t caret = text.size() / 3;
        std::vector<std::string> undo, redo;
        std::size_t taken = 0;
        for (int n = 0; n < 400; ++n) {
            const auto told = fmt::format("{} {} key {}", int(kind), crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 24;
            if (choice < 2 && !undo.empty()) {
                redo.push_back(std::exchange(text, undo.back()));
                undo.pop_back();
            } else if (choice < 3 && !redo.empty()) {
                undo.push_back(std::exchange(text, redo.back()));
                redo.pop_back();
            } else if (choice < 5) {
                // A click, often at the chunk's first or last byte.
                caret = random() % 3 == 0 ? (random() % 2 ? 0 : text.size()) : random() % (text.size() + 1);
                while (caret > 0 && caret < text.size() && (text[caret] & 0xC0) == 0x80)
                    --caret;
            } else if (choice < 7) {
                // A key at the chunk's first or last byte.
                undo.push_back(text);
                redo.clear();
                caret = choice == 5 ? 0 : text.size();
                const std::string_view put = typed[random() % std::size(typed)];
                text.insert(caret, put);
                caret += put.size();
            } else if (choice < 11 && caret > 0) {
                // Backspace over a whole character, or over a word or a formula.
                undo.push_back(text);
                redo.clear();
                erase_back(text, caret, choice == 10 ? std::size_t{1} + random() % 12 : 1);
            } else {
                undo.push_back(text);
                redo.clear();
                const std::string_view put = typed[choice < 17 ? random() % 4 : random() % std::size(typed)];
                text.insert(caret, put);
                caret += put.size();
            }
            caret = std::min(caret, text.size());
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            taken += chunk.trees.nodes_taken;
        }
        // Most keys go on from a mark.
        EXPECT_GT(taken, 400U * 8U);
    }
}

// Where the paragraph holds two formulas side by side, the walk places its formulas as the text pairs the
// dollars, over all of it: taking the pair at the end away pairs the dollars before the walk's marks
// otherwise, though the tree's nodes there stay as they were.
TEST(KeptBlocks, ADollarPairedOtherwiseAfterTheMarksGivesTheFreshView) {
    const std::string before =
        "\n \\emph [ the\r\n\r\n \r\n\r\n\\cite[see\r\n} \\emph \r\n \\emph\r\n$x$ ] $\\frac{a}{b}$ "
        "\\footnote{See $p<q$.} \\emph \\verb|{ \\footnote{See $p<te{See $p<q$.} \\emph\r\n\r\n \r\n { the "
        "]\r\n[\n\n\\\n$a$$";
    KeptChunk chunk{.text = before, .kind = ChunkKind::Paragraph};
    chunk.view(165, "first");
    chunk.text = before.substr(0, before.size() - 3);
    chunk.view(165, "the pair taken away");
}

// A paragraph of a book's length is read in pieces, and each key reads again only the piece it falls in:
// Enter and Backspace as in a book, letters, formulas and groups typed whole, and what opens a group, a
// formula, an environment, a comment or a command's options over the lines after it, taken back at the next
// key. Each view is the one that the whole tree gives.
TEST(KeptBlocks, KeysInAParagraphReadInPiecesGiveTheViewsOfItsWholeTree) {
    constexpr std::string_view pieces[] = {
        "the",
        "weakly",
        "bounded",
        "$\\frac{a_k}{k^2}$",
        "Lemma~\\ref{lem:rk-3}",
        "\\cite[p.~4]{ref12}",
        "\\footnote{See $p<q$.}",
        "\\verb|x|",
        "$a$$b$",
        "\\ref{eq_under}",
        "% a remark\n",
        "\\emph{t}",
    };
    constexpr std::string_view whole[] = {"a",
                                          " ",
                                          "$x$",
                                          "{a}",
                                          "\\cite[see]{k}",
                                          "\\emph{b}",
                                          "$a$$b$",
                                          "\\begin{x}y\\end{x}",
                                          "\\[ z \\]",
                                          "\\ref{a_b}"};
    constexpr std::string_view opening[] = {"{",          "$",   "%",   "\\cite[see",
                                            "\\begin{x}", "\\[", "\\(", "\\emph"};
    // A paragraph of its own, and one that follows a heading, whose chunk it shares.
    for (const auto& [kind, crlf] :
         {std::pair{ChunkKind::Paragraph, false}, std::pair{ChunkKind::Heading, true}}) {
        std::mt19937 random(crlf ? 6602 : 6601);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        const std::string heading =
            kind == ChunkKind::Heading ? fmt::format("\\section{{Limits}}\\label{{sec:a}}{}", feed) : "";
        KeptChunk chunk{.text = heading + paragraph_of(pieces, 420, 4, 9, feed, random), .kind = kind};
        ASSERT_GT(chunk.text.size(), project::pieces_from);
        std::string& text = chunk.text;
        std::size_t caret = text.size() / 2;
        chunk.view(caret, "first");
        ASSERT_TRUE(chunk.trees.read_in_pieces);
        ASSERT_GT(chunk.trees.pieces.size(), 3U);
        std::optional<std::string> open;
        std::size_t bounded = 0;
        // A letter typed in a paragraph walks on from the last build's mark before it, as in one read whole:
        // few of its nodes are listed.
        const std::size_t all = chunk.trees.nodes_listed;
        const bool paragraph = kind == ChunkKind::Paragraph;
        ASSERT_TRUE(!paragraph || all > 1000U) << all;
        std::size_t letters = 0;
        std::size_t short_walks = 0;
        for (int n = 0; n < 300; ++n) {
            const auto told = fmt::format("{} key {}", crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 12;
            bool letter = false;
            const auto at_line_end = [&] {
                return caret == 0 || caret >= text.size() || text[caret] == '\n' || text[caret] == '\r' ||
                       text[caret - 1] == '\n';
            };
            if (open) {
                // What opened is taken back.
                text = *std::exchange(open, std::nullopt);
                caret = std::min(caret, text.size());
            } else if (choice < 2) {
                caret = random() % (text.size() + 1);
                while (caret > 0 && caret < text.size() && text[caret] == '\n' && text[caret - 1] == '\r')
                    --caret;
            } else if (choice < 5 && caret > 0 &&
                       (std::isalpha(static_cast<unsigned char>(text[caret - 1])) || text[caret - 1] == ' ' ||
                        text[caret - 1] == '\n')) {
                // Backspace over a letter, a space or a line end.
                erase_back(text, caret, 1);
            } else if (choice < 8 && !at_line_end() && text[caret - 1] == ' ') {
                // Enter between two words, which never makes a blank line here.
                text.insert(caret, feed);
                caret += feed.size();
            } else if (caret == 0 || (text[caret - 1] != ' ' && text[caret - 1] != '\n')) {
                text.insert(caret, "a");
                ++caret;
                ++letters;
                letter = true;
            } else {
                // Between two words.
                if (choice == 11)
                    open = text;
                const std::string_view put = choice == 11 ? opening[random() % std::size(opening)]
                                                          : whole[random() % std::size(whole)];
                text.insert(caret, put);
                caret += put.size();
            }
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            // Read again about the edit alone: a few pieces, far from all of the paragraph.
            const auto& trees = chunk.trees;
            bounded += trees.read_in_pieces && trees.kept_before &&
                       trees.kept_after - std::min(trees.kept_after, *trees.kept_before) <= text.size() / 4;
            short_walks += letter && paragraph && trees.read_in_pieces && trees.nodes_listed < all / 4;
        }
        EXPECT_GT(bounded, 100U);
        if (paragraph) {
            EXPECT_GT(short_walks, letters / 2) << letters;
        }
    }
}

// A key in a piece of a long paragraph whose labels the grammar reads only written otherwise, as
// \label{eq_a}, reads that piece again from its last tree, as in any other piece: a letter typed in a word
// beside one, in the label's name itself, or one that makes a name read otherwise or takes that away. Each
// view is the one that reading the paragraph afresh gives.
TEST(KeptBlocks, APieceHoldingALabelWrittenOtherwiseIsReadAgainFromItsTree) {
    constexpr std::string_view pieces[] = {
        "the", "weakly", "bounded", "$x_k$", "\\label{eq_a}", "Lemma~\\ref{lem_rk}", "\\eqref{eq:b}",
    };
    for (const std::string_view feed : {"\n", "\r\n"}) {
        std::mt19937 random(feed.size() == 1 ? 6611 : 6612);
        KeptChunk chunk{.text = paragraph_of(pieces, 420, 4, 9, feed, random), .kind = ChunkKind::Paragraph};
        std::string& text = chunk.text;
        chunk.view(text.size() / 2, "first");
        ASSERT_TRUE(chunk.trees.read_in_pieces);
        ASSERT_GT(chunk.trees.pieces.size(), 3U);
        std::size_t keys = 0;
        std::size_t read_again = 0;
        const auto key = [&](std::size_t at, std::string_view told) {
            ASSERT_NO_FATAL_FAILURE(chunk.view(at, told));
            ++keys;
            read_again += chunk.trees.read_in_pieces && chunk.trees.pieces_read_again == 1;
        };
        for (std::size_t part = 1; part < 16; ++part) {
            const std::size_t from = text.size() * part / 16;
            const auto told = fmt::format("{} bytes, part {}", feed.size(), part);
            const std::size_t word = text.find("bounded", from) + 7;
            text.insert(word, "s");
            ASSERT_NO_FATAL_FAILURE(key(word + 1, told + ": a letter"));
            const std::size_t name = text.find("eq_a}", from) + 4;
            text.insert(name, "b");
            ASSERT_NO_FATAL_FAILURE(key(name + 1, told + ": in a name"));
            const std::size_t plain = text.find("eq:b}", from) + 2;
            text[plain] = '_';
            ASSERT_NO_FATAL_FAILURE(key(plain + 1, told + ": a name read otherwise"));
            text[plain] = ':';
            ASSERT_NO_FATAL_FAILURE(key(plain + 1, told + ": and as written again"));
        }
        EXPECT_GT(read_again, keys * 3 / 4) << read_again << " of " << keys;
    }
}

// A paragraph whose lines often open what a later line closes, where something typed stays open for a
// while: Enter, Backspace and letters typed behind an unclosed brace or formula, then the closer, then the
// keys undone and done again. Each view is the one that the whole tree gives.
TEST(KeptBlocks, APieceLeftOpenForSomeKeysReadsAsTheWhole) {
    constexpr std::string_view spans[] = {
        "a {\\bfseries opened\nand closed} here",
        "by $a_1 +\nb^2$ so",
        "\\verb|{%$|",
        "% a remark with { and $\n",
        "the line ends \\\\\n",
        "\\\\[2pt] then",
        "\\emph{across\nlines} too",
        "\\begin{x}y z\\end{x}",
        "the",
        "bounded",
        "weakly",
        "limit",
        "norm",
        "energy",
        "dense",
        "lower",
        "since",
        "follows",
        "regular",
        "metric",
        "finite",
        "sequence",
    };
    constexpr std::string_view openers[] = {"{", "$", "\\begin{x}", "\\[", "\\emph{", "\\cite[see"};
    constexpr std::string_view closers[] = {"}", "$", "\\end{x}", "\\]", "}", "]{k}"};
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 6612 : 6611);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        KeptChunk chunk{.text = paragraph_of(spans, 500, 3, 7, feed, random), .kind = ChunkKind::Paragraph};
        std::string& text = chunk.text;
        if (crlf) {
            std::string written;
            for (const char c : text) {
                if (c == '\n' && !written.ends_with('\r'))
                    written += '\r';
                written += c;
            }
            text = written;
        }
        ASSERT_GT(text.size(), project::pieces_from);
        std::size_t caret = text.size() / 2;
        ASSERT_NO_FATAL_FAILURE(chunk.view(caret, "first"));
        ASSERT_TRUE(chunk.trees.read_in_pieces);
        std::vector<std::string> undo;
        std::size_t closed_in_pieces = 0;
        const auto told = [&](int round, int key) {
            return fmt::format("{} round {} key {}", crlf ? "CRLF" : "LF", round, key);
        };
        for (int round = 0; round < 12; ++round) {
            // Between two words outside a comment, an opener, then keys behind it, then its closer.
            const auto in_comment = [&](std::size_t at) {
                const auto line = text.rfind('\n', at);
                const auto comment = text.rfind('%', at);
                return comment != std::string::npos && (line == std::string::npos || comment > line);
            };
            while (caret < text.size() && (text[caret] != ' ' || in_comment(caret)))
                ++caret;
            if (caret >= text.size())
                caret = text.size() / 3;
            const auto which = random() % std::size(openers);
            undo.push_back(text);
            text.insert(caret, openers[which]);
            caret += openers[which].size();
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told(round, 0)));
            for (int key = 1; key < 8; ++key) {
                undo.push_back(text);
                switch (random() % 4) {
                case 0:
                    text.insert(caret, feed);
                    caret += feed.size();
                    break;
                case 1:
                    if (caret > 0 && text[caret - 1] != '{' && text[caret - 1] != '[' &&
                        text[caret - 1] != '$')
                        erase_back(text, caret, 1);
                    break;
                default: text.insert(caret++, 1, 'a'); break;
                }
                ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told(round, key)));
            }
            undo.push_back(text);
            text.insert(caret, closers[which]);
            caret += closers[which].size();
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told(round, 8)));
            closed_in_pieces += chunk.trees.read_in_pieces;
            caret = random() % text.size();
        }
        // Undone to the start and done again, the caret kept where it stands.
        std::vector<std::string> redo;
        while (!undo.empty()) {
            redo.push_back(std::exchange(text, undo.back()));
            undo.pop_back();
            ASSERT_NO_FATAL_FAILURE(chunk.view(std::min(caret, text.size()), "undo"));
        }
        while (!redo.empty()) {
            text = redo.back();
            redo.pop_back();
            ASSERT_NO_FATAL_FAILURE(chunk.view(std::min(caret, text.size()), "redo"));
        }
        // Most closers leave nothing open, and the paragraph is read in pieces again.
        EXPECT_GT(closed_in_pieces, 6U);
    }
}

// A formula that a display inside it ends, as TeX ends it, leaves the dollars after it paired otherwise than
// line by line: a piece that ends with one of them open is not read alone, and the view is the whole tree's.
TEST(KeptBlocks, APieceThatEndsInsideAFormulaIsNotReadAlone) {
    std::string filler;
    while (filler.size() < project::pieces_from)
        filler += fmt::format("Some words and $x_{{{}}}$ on a line of their own.\n", filler.size());
    for (int at = 0; at < 60; ++at) {
        KeptChunk chunk{.text = fmt::format("{}w{} $a \\[ x \\] b$ c $d\ne$ f {}", filler, at, filler),
                        .kind = ChunkKind::Paragraph};
        ASSERT_NO_FATAL_FAILURE(chunk.view(filler.size() / 2, fmt::format("at {}", at)));
        chunk.text.insert(filler.size() / 2, "a");
        ASSERT_NO_FATAL_FAILURE(chunk.view(filler.size() / 2 + 1, fmt::format("at {}, typed", at)));
    }
}

// Where a paragraph is cut into pieces: only where the grammar reads nothing on from one line to the next.
TEST(KeptBlocks, AParagraphIsCutOnlyWhereNothingIsOpen) {
    // Each case holds `|` where no cut may fall, from the line before it through the line after.
    constexpr std::string_view cases[] = {
        "a {group|\nthat} goes on\n",           "a $formula|\n+ 1$ goes on\n",
        "a \\(formula|\n+ 1\\) goes on\n",      "a \\[ display|\n\\] goes on\n",
        "a $$ display|\n$$ goes on\n",          "\\begin{center}|\nin it\n\\end{center}\n",
        "\\cite[see|\npage 3]{key} goes on\n",  "\\\\[2pt|\n] a break\n",
        "\\textbf|\n{bold} argument\n",         "\\cite{a}|\n[options after]\n",
        "a comment % that joins|\nthis line\n", "\\verb|{| then $x|\n$ open\n",
    };
    std::string filler;
    while (filler.size() < project::pieces_from)
        filler += fmt::format("Some words and $x_{{{}}}$ on a line of their own.\n", filler.size());
    // Each case is tried after many first words, of which some end a piece on the case's first line.
    const auto cut_inside = [&](std::string_view written) {
        const auto bar = written.rfind('|');
        bool cut = false;
        for (int word = 0; word < 400; ++word) {
            const std::string case_text =
                fmt::format("w{} {}{}", word, written.substr(0, bar), written.substr(bar + 1));
            const auto cuts = project::piece_cuts(filler + case_text + filler);
            EXPECT_GT(cuts.size(), 4U) << written;
            cut = cut || std::ranges::any_of(cuts, [&](std::size_t at) {
                      return at > filler.size() && at < filler.size() + case_text.size();
                  });
        }
        return cut;
    };
    for (const auto written : cases)
        EXPECT_FALSE(cut_inside(written)) << written;
    // Where nothing is open, a piece may end there.
    EXPECT_TRUE(cut_inside("Plain words|\nand more\n"));
}

// A paragraph edited is cut again only about the edit, and where the text after the edit reads on as it did:
// its cuts are those of the whole text, for edits that open or close something, start or join lines, take a
// cut's line apart or write before it, and for edits at its ends.
TEST(KeptBlocks, AParagraphCutAgainAboutAnEditIsCutAsTheWholeIs) {
    constexpr std::string_view words[] = {
        "the",     "bounded",       "weakly",       "limit",           "norm",
        "$x_1$",   "\\emph{dense}", "% a remark\n", "\\cite[p.~2]{k}", "since",
        "follows", "regular",       "\\\\",         "metric",          "finite",
    };
    constexpr std::string_view typed[] = {
        "{", "}", "$",  "$$",   "\\[", "\\]", "\\begin{x}", "\\end{x}",        "\\cite[see",
        "]", "%", "\n", "\r\n", "a",   " ",   "[",          "word\nand more\n"};
    for (const auto feed : {std::string_view("\n"), std::string_view("\r\n")}) {
        std::mt19937 random(feed.size() == 1 ? 6701 : 6702);
        std::string text = paragraph_of(words, 700, 4, 9, feed, random);
        auto cuts = project::piece_cuts(text);
        ASSERT_GT(cuts.size(), 8U);
        // How many keys left cuts past the edit, where the last text's are taken.
        std::size_t cut_past = 0;
        std::string undone;
        for (int key = 0; key < 400; ++key) {
            const std::string before = text;
            if (key % 2 == 1) {
                // Most edits are taken back, so that the text does not fill with what they left open.
                if (random() % 4 != 0)
                    text = undone;
            } else {
                // Mostly about a cut, where one line's end or the next one's start decides it.
                std::size_t at = random() % (text.size() + 1);
                if (key % 4 == 0 && !cuts.empty())
                    at = cuts[random() % cuts.size()] - 1 + random() % 3;
                if (key % 18 == 0)
                    at = key % 36 == 0 ? 0 : text.size();
                if (random() % 3 == 0 && at < text.size())
                    text.erase(at, std::min<std::size_t>(text.size() - at, 1 + random() % 40));
                else
                    text.insert(at, typed[random() % std::size(typed)]);
                undone = before;
            }
            const auto edit = latex::edit_between(before, text);
            const auto again = project::piece_cuts(text, cuts, edit);
            const auto whole = project::piece_cuts(text);
            ASSERT_EQ(again, whole) << "key " << key << " at " << edit.start;
            cut_past += !whole.empty() && whole.back() > edit.new_end;
            cuts = again;
        }
        EXPECT_GT(cut_past, 40U);
    }
}

// A paragraph or a proof that holds formulas set between its lines, begun inside a line or on one of their
// own: keys beside them and in them, clicks into and out of them, a `\end` taken away and put back, undo and
// redo, and edits at the chunk's first and last bytes; each view against a fresh build.
TEST(KeptBlocks, KeysAroundTheDisplaysOfAParagraphGiveTheFreshViews) {
    constexpr std::string_view pieces[] = {
        "as follows \\begin{equation} a = b \\label{e1} \\end{equation} and so",
        "\\begin{align} x &= \\frac{1}{2} \\end{align}",
        "we get \\begin{equation*} \\int_0^1 f \\end{equation*} since",
        "the map $f_n$ is",
        "bounded by \\ref{lem:2}",
        "% a remark\n",
        "Hence",
        "שלום $x$ עולם",
        "\\emph{weakly}",
        "--",
    };
    constexpr std::string_view typed[] = {
        "x", " ", "a", "$", "}", "{", "%", "\\", "\\end{equation}", "\\begin{equation}", "\u05d0", "~"};
    for (const auto& [kind, crlf] :
         {std::pair{ChunkKind::Paragraph, false}, std::pair{ChunkKind::Paragraph, true},
          std::pair{ChunkKind::Environment, false}, std::pair{ChunkKind::Environment, true}}) {
        std::mt19937 random(crlf ? 5203 : 5202);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        const std::string paragraph = paragraph_of(pieces, 24, 2, 5, feed, random);
        std::string text = kind == ChunkKind::Environment
                               ? fmt::format("\\begin{{proof}}{0}{1}\\end{{proof}}{0}", feed, paragraph)
                               : paragraph;
        KeptChunk chunk{.text = std::move(text), .kind = kind};
        std::string& source = chunk.text;
        std::size_t caret = source.size() / 2;
        std::vector<std::string> undo, redo;
        for (int n = 0; n < 300; ++n) {
            const auto told = fmt::format("{} {} key {}", int(kind), crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 20;
            if (choice < 2 && !undo.empty()) {
                redo.push_back(std::exchange(source, undo.back()));
                undo.pop_back();
            } else if (choice < 3 && !redo.empty()) {
                undo.push_back(std::exchange(source, redo.back()));
                redo.pop_back();
            } else if (choice < 7) {
                // A click into a formula, onto one of its ends, just beside it, or at the chunk's edges.
                const auto from = random() % (source.size() + 1);
                const auto begin = source.find("\\begin{", from);
                const auto end = source.find("\\end{", from);
                switch (choice) {
                case 3: caret = begin != std::string::npos ? begin + random() % 3 : from; break;
                case 4:
                    caret = end != std::string::npos ? source.find('}', end) + 1 + random() % 2 : from;
                    break;
                case 5: caret = begin != std::string::npos ? begin + 20 : from; break;
                default: caret = random() % 2 ? 0 : source.size(); break;
                }
                caret = std::min(caret, source.size());
                while (
                    caret > 0 && caret < source.size() &&
                    ((source[caret] & 0xC0) == 0x80 || (source[caret] == '\n' && source[caret - 1] == '\r')))
                    --caret;
            } else if (choice < 10 && caret > 0) {
                // Backspace over a character, or over a word or a formula's end.
                undo.push_back(source);
                redo.clear();
                erase_back(source, caret, choice == 9 ? std::size_t{1} + random() % 16 : 1);
            } else {
                undo.push_back(source);
                redo.clear();
                const std::string_view put = typed[choice < 16 ? random() % 3 : random() % std::size(typed)];
                source.insert(caret, put);
                caret += put.size();
            }
            caret = std::min(caret, source.size());
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
        }
    }
    // A key in the prose after a paragraph's last formula goes on from where the last walk stood there.
    std::mt19937 random(5201);
    KeptChunk chunk{.text = "We have \\begin{equation} a = b \\end{equation} and so\n" +
                            long_paragraph(random, 30, "\n"),
                    .kind = ChunkKind::Paragraph};
    const std::size_t end = chunk.text.size() - 1;
    chunk.view(end, "first");
    chunk.text.insert(end, "x");
    chunk.view(end + 1, "typed at the end");
    EXPECT_GT(chunk.trees.nodes_taken, 100U);
}

// The prose after a paragraph's last formula is walked over the nodes listed apart from the tree: a key in
// its middle, a letter at a word's end, a space or Backspace, goes on after the edit with what the last walk
// placed there, moved; and whatever is typed, a formula, a reference or a comment too, each view is the fresh
// one, as it is in the prose after a heading in the heading's chunk.
TEST(KeptBlocks, KeysInTheProseAfterADisplayRejoinTheLastWalkAfterTheEdit) {
    constexpr std::string_view typed[] = {"x", "x", " ", " $y$", " \\ref{a}", " % c\n", " \\emph{b}"};
    for (const std::string_view head :
         {"We have \\begin{equation} a = b \\end{equation} and so\n", "\\section{Results}\n"}) {
        for (const std::string_view feed : {"\n", "\r\n"}) {
            std::mt19937 random(feed.size() == 1 ? 6301 : 6302);
            constexpr std::string_view pieces[] = {
                "the lattice is",      "bounded", "$f(x)$",       "\\emph{weakly}",
                "by Theorem~\\ref{t}", "so",      "% a remark\n", "--"};
            // A heading's line begins a chunk of its own kind, which holds the prose after it.
            KeptChunk chunk{.text = std::string(head) + paragraph_of(pieces, 60, 5, 10, feed, random),
                            .kind =
                                head.starts_with("\\section") ? ChunkKind::Heading : ChunkKind::Paragraph};
            std::string& text = chunk.text;
            std::size_t rejoined = 0;
            std::size_t renumbered = 0;
            std::size_t keys = 0;
            for (int n = 0; n < 60; ++n) {
                const auto told = fmt::format("{} {} key {}", head.substr(0, 8), feed.size(), n);
                // A place in the middle third, at a word's end.
                auto at = text.size() / 3 + random() % (text.size() / 3);
                at = text.find(' ', at);
                chunk.view(at, told + " clicked");
                bool constructs = false;
                if (random() % 4 == 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]))) {
                    text.erase(at - 1, 1);
                    --at;
                } else {
                    std::string put(typed[random() % std::size(typed)]);
                    constructs = put.starts_with(" $") || put.starts_with(" \\");
                    if (put.back() == '\n')
                        put.replace(put.size() - 1, 1, feed);
                    text.insert(at, put);
                    at += put.size();
                }
                ASSERT_NO_FATAL_FAILURE(chunk.view(at, told));
                rejoined += chunk.trees.nodes_rejoined > 0;
                renumbered += constructs && chunk.trees.nodes_rejoined > 0;
                ++keys;
            }
            // The marks after the edit stand at the nodes where the last walk's stood, whatever the edit
            // moved or added before them.
            EXPECT_GT(rejoined, keys * 3 / 4) << feed.size();
            // A formula or a reference typed places one construct more before what is taken.
            EXPECT_GT(renumbered, 0U) << feed.size();
        }
    }
}

// Random edits of a long paragraph at the places where the walk's mark could be taken wrongly: a letter at a
// word's first or last byte, inside a `\ref` or `\emph` argument, just before or after a formula, before a
// line end or a comment's end, in LF and CR LF; Backspace that joins two words across a space; a word
// deleted and put back as undo does; one letter pasted over a selection; and two edits before one view.
// Each view is the fresh one, and a second letter typed in a word often goes on from a mark after most of
// the nodes.
TEST(KeptBlocks, RandomEditsAtTheEdgesOfTheNodesOfALongParagraphGiveTheFreshViews) {
    const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (const std::string_view feed : {"\n", "\r\n"}) {
        std::mt19937 random(feed.size() == 1 ? 8120 : 8121);
        KeptChunk chunk{.text = long_paragraph(random, 45, feed), .kind = ChunkKind::Paragraph};
        std::string& text = chunk.text;
        chunk.view(0, "first");
        const std::size_t all = chunk.trees.nodes_listed;
        // The places worth an edit: about the edges of words, groups, formulas, comments and line ends.
        const auto place = [&] {
            for (;;) {
                const std::size_t at = std::uniform_int_distribution<std::size_t>(1, text.size() - 3)(random);
                const char c = text[at];
                const char before = text[at - 1];
                if (is_letter(c) != is_letter(before) || c == '{' || c == '}' || c == '$' || c == '%' ||
                    c == '\r' || c == '\n' || before == '{' || before == '}' || before == '$') {
                    return text[at] == '\n' && before == '\r' ? at - 1 : at;
                }
            }
        };
        const auto letter = [&] { return std::string(1, "xqtz"[random() % 4]); };
        std::size_t letters = 0;
        std::size_t short_lists = 0;
        for (int n = 0; n < 300; ++n) {
            const auto choice = random() % 8;
            const std::string before = text;
            std::size_t caret = 0;
            std::string told;
            if (choice < 3) {
                caret = place();
                text.insert(caret, letter());
                told = fmt::format("{}: a letter at {}", n, caret);
                ++caret;
            } else if (choice == 3) {
                // Backspace at a word's start, joining it to the word before across a space.
                const std::size_t space = text.find(' ', place());
                if (space == std::string::npos || space + 1 >= text.size() || !is_letter(text[space + 1]) ||
                    !is_letter(text[space - 1]))
                    continue;
                text.erase(space, 1);
                caret = space;
                told = fmt::format("{}: Backspace joining at {}", n, space);
            } else if (choice == 4) {
                // A word deleted, viewed, and put back.
                std::size_t from = place();
                while (from > 0 && is_letter(text[from - 1]))
                    --from;
                std::size_t to = from;
                while (to < text.size() && is_letter(text[to]))
                    ++to;
                if (to == from)
                    continue;
                const std::string word = text.substr(from, to - from);
                text.erase(from, to - from);
                ASSERT_NO_FATAL_FAILURE(
                    chunk.view(from, fmt::format("{}: '{}' deleted at {}", n, word, from)));
                text.insert(from, word);
                caret = to;
                told = fmt::format("{}: '{}' undone at {}", n, word, from);
            } else if (choice == 5) {
                // One letter pasted over a selection of one to four bytes that holds no line end.
                const std::size_t from = place();
                const std::size_t length = 1 + random() % 4;
                if (text.substr(from, length).find_first_of("\r\n") != std::string::npos)
                    continue;
                text.replace(from, length, letter());
                caret = from + 1;
                told = fmt::format("{}: a letter over {} bytes at {}", n, length, from);
            } else if (choice == 6) {
                // Two letters at two places before the next view.
                const std::size_t one = place();
                text.insert(one, letter());
                caret = place();
                text.insert(caret, letter());
                told = fmt::format("{}: letters at {} and then {}", n, one, caret);
                ++caret;
            } else {
                // A letter typed in a word's middle, the path that edits the last tree, then taken back.
                std::size_t at = place();
                while (at + 3 < text.size() && !(text[at - 1] == ' ' && is_letter(text[at]) &&
                                                 is_letter(text[at + 1]) && is_letter(text[at + 2])))
                    ++at;
                if (at + 3 >= text.size())
                    continue;
                text.insert(at + 1, letter());
                ASSERT_NO_FATAL_FAILURE(
                    chunk.view(at + 2, fmt::format("{}: a letter in a word at {}", n, at)));
                text.insert(at + 2, letter());
                ASSERT_NO_FATAL_FAILURE(chunk.view(at + 3, fmt::format("{}: another at {}", n, at)));
                ++letters;
                short_lists += chunk.trees.nodes_listed < all / 2;
                text.erase(at + 1, 2);
                caret = at + 1;
                told = fmt::format("{}: taken back at {}", n, at);
            }
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            // Most edits are undone, and all but the letters, so that the paragraph stays one that reads
            // without an error.
            if (random() % 4 != 0 || (choice > 2 && choice != 6)) {
                text = before;
                ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told + ", undone"));
            }
        }
        EXPECT_GT(letters, 20U);
        EXPECT_GT(short_lists, letters / 8) << (feed.size() == 1 ? "LF" : "CRLF");
    }
}

/// A list of `count` items as a book writes them: formulas, references, emphasis, labels of their own, items
/// of two paragraphs, and every fifth item holding a list one level deeper, down to four.
std::string long_list(std::mt19937& random, int count, std::string_view feed, int depth = 1) {
    constexpr std::string_view kinds[] = {"enumerate", "itemize", "description"};
    const auto kind = kinds[random() % std::size(kinds)];
    const std::string indent(2 * static_cast<std::size_t>(depth - 1), ' ');
    std::string list = fmt::format("{}\\begin{{{}}}{}", indent, kind, feed);
    for (int n = 0; n < count; ++n) {
        const auto pick = random() % 6;
        list += indent + (kind == "description" || pick == 0 ? "\\item[(a)] " : "\\item ");
        list += pick == 1 ? "the map $f(x) = x^2$ is \\emph{bounded}" : "so the lattice holds";
        list += pick == 2 ? fmt::format(" by~\\ref{{thm:a}}.{}", feed) : fmt::format(".{}", feed);
        if (pick == 3)
            list += fmt::format("{}A second paragraph of it.{}", feed, feed);
        if (depth < 4 && n % 5 == 4)
            list += long_list(random, 5, feed, depth + 1);
    }
    return list + fmt::format("{}\\end{{{}}}{}", indent, kind, feed);
}

// A key in a list builds again the item that it is typed in and takes the others from the last build, those
// after it moved: whatever is typed, deleted or undone, and wherever the caret goes, the view is the fresh
// one.
/// A table float of `rows` rows: words, a formula and words, a `\multicolumn` row now and then.
std::string long_table(int rows) {
    std::string text = "\\begin{table}\n\\centering\n\\begin{tabular}{|l|c|r|}\n\\hline\n";
    for (int r = 0; r < rows; ++r) {
        if (r % 7 == 3)
            text += fmt::format("\\multicolumn{{2}}{{c}}{{joined {}}} & tail \\\\ \\hline\n", r);
        else
            text += fmt::format("word{} more & ${}$ & last \\emph{{e}} x--y \\\\ \\hline\n", r, r);
    }
    return text + "\\end{tabular}\n\\caption{Values}\n\\end{table}\n";
}

TEST(KeptBlocks, KeysInALongTableBuildTheirRowAgainAndGiveTheFreshViews) {
    // Mostly letters typed and taken away in a cell's content; now and then a mark that shapes the grid, a
    // group, a formula or a command, typed or taken away anywhere.
    constexpr std::string_view marks[] = {
        "&", "\\\\", "{", "}",  "$",  "$z$", "\\multicolumn{2}{c}{m}", "\\hline", "% c", "\\emph{",
        " ", "\n",   "[", "\\", "--", "~",
    };
    std::size_t taken = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        KeptChunk chunk{.text = long_table(40)};
        std::size_t caret = chunk.text.find("word20") + 4;
        chunk.view(caret, "first");
        // The text before a mark was typed or taken away, which the key after it mostly brings back.
        std::optional<std::pair<std::string, std::size_t>> undo;
        for (int n = 0; n < 60; ++n) {
            const auto roll = random() % 10;
            if (undo && roll < 8) {
                std::tie(chunk.text, caret) = *std::exchange(undo, std::nullopt);
            } else if (roll < 5) {
                // A letter where the caret is, or one taken away before it.
                if (roll < 3 || caret == 0)
                    chunk.text.insert(caret++, 1, static_cast<char>('a' + random() % 26));
                else
                    chunk.text.erase(--caret, 1);
            } else if (roll < 8) {
                // Into the content of some cell, at either end of a word or inside it.
                const auto at = chunk.text.find(random() % 2 ? "more" : "last", random() % chunk.text.size());
                caret = at == std::string::npos ? caret : at + random() % 5;
                chunk.text.insert(caret++, 1, 'q');
            } else {
                undo.emplace(chunk.text, caret);
                const auto at = random() % (chunk.text.size() + 1);
                if (random() % 3 == 0 && at < chunk.text.size()) {
                    chunk.text.erase(at, std::min<std::size_t>(1 + random() % 3, chunk.text.size() - at));
                    caret = at;
                } else {
                    const auto mark = marks[random() % std::size(marks)];
                    chunk.text.insert(at, mark);
                    caret = at + mark.size();
                }
            }
            caret = std::min(caret, chunk.text.size());
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, fmt::format("seed {} edit {}", seed, n)));
            taken += chunk.rows_taken ? 1 : 0;
        }
    }
    // Most letters took the rows they did not reach.
    EXPECT_GT(taken, 150U);
}

TEST(KeptBlocks, AByteTypedOrTakenAwayAnywhereInATableOfEachShapeGivesTheFreshView) {
    // Cells without blanks about their marks, tabs, rules on a row's line, a row end with a length or none,
    // a math column, a nested tabular, cells of commands and groups: at each place of the tabular a byte
    // typed, then taken away again, with the caret there at the last build.
    constexpr std::string_view shapes[] = {
        "\\begin{tabular}{lll}\nab&cd&ef\\\\\ngh&ij&kl\\\\\nmn&op&qr\n\\end{tabular}\n",
        "\\begin{tabular}{|l|r|}\\hline\n\tone\t&\ttwo\t\\\\\\hline\n three & four \\\\[2pt] \\cline{1-1}\n"
        "five & six \\tabularnewline\n\\end{tabular}\n",
        "\\begin{tabular}{>{$}c<{$}l}\nx^2 & plain \\\\\n\\frac{a}{b} & \\textbf{bold} word \\\\\n"
        "y & $z$ end\n\\end{tabular}\n",
        "\\begin{tabular}{ll}\n\\multicolumn{2}{c}{wide} \\\\\nleft & "
        "\\begin{tabular}{c}in\\\\ner\\end{tabular} "
        "\\\\\na\\ b & {grouped} c~d \\\\\n\\end{tabular}\n",
        "\\begin{table}\n\\begin{tabular}{cc}\n\\toprule\nh1 & h2 \\\\\n\\midrule\nv1 & v2 % note\n\\\\\n"
        "\\bottomrule\n\\end{tabular}\n\\end{table}\n",
    };
    constexpr std::string_view typed[] = {"x", " ", "_", "'", "pq rs", "\u00e9"};
    std::size_t taken = 0;
    for (const auto shape : shapes) {
        const auto body = shape.find("\\begin{tabular}");
        for (auto at = body; at < shape.size(); ++at) {
            for (const auto one : typed) {
                KeptChunk chunk{.text = std::string(shape)};
                const auto told = fmt::format("{:?} typed at {}", one, at);
                ASSERT_NO_FATAL_FAILURE(chunk.view(at, told));
                chunk.text.insert(at, one);
                ASSERT_NO_FATAL_FAILURE(chunk.view(at + one.size(), told));
                taken += chunk.rows_taken ? 1 : 0;
                chunk.text.erase(at, one.size());
                ASSERT_NO_FATAL_FAILURE(chunk.view(at, told + ", taken away"));
                taken += chunk.rows_taken ? 1 : 0;
            }
            // The table's own byte there taken away with the caret after it.
            KeptChunk chunk{.text = std::string(shape)};
            const auto told = fmt::format("the byte at {} taken away", at);
            ASSERT_NO_FATAL_FAILURE(chunk.view(at + 1, told));
            chunk.text.erase(at, 1);
            ASSERT_NO_FATAL_FAILURE(chunk.view(at, told));
            taken += chunk.rows_taken ? 1 : 0;
        }
    }
    EXPECT_GT(taken, 300U);
}

TEST(KeptBlocks, KeysInALongListTakeTheItemsTheyLeaveAloneAndGiveTheFreshViews) {
    constexpr std::string_view typed[] = {"x",        "x", "x",   "x", " ", "$x^2$", "\\emph{a}",
                                          "\\ref{r}", "$", "% c", "{", "}", "[b]",   "\\item[(c)] ",
                                          "\\\\"};
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 8202 : 8201);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        KeptChunk chunk{.text = long_list(random, 40, feed)};
        std::string& text = chunk.text;
        std::size_t caret = text.size() / 2;
        chunk.view(caret, "first");
        std::vector<std::string> before;
        // Letters typed in a list shown as one, after a view that showed it so, and those that took items.
        std::size_t letters = 0;
        std::size_t taken = 0;
        bool listed = true;
        for (int n = 0; n < 300; ++n) {
            const auto told = fmt::format("{} key {}", crlf ? "CRLF" : "LF", n);
            const auto choice = random() % 20;
            bool letter = false;
            const auto boundary = [&](std::size_t at) {
                while (at > 0 && at < text.size() && text[at] == '\n' && text[at - 1] == '\r')
                    --at;
                return at;
            };
            if (choice == 0 && !before.empty()) {
                text = std::move(before.back());
                before.pop_back();
                caret = std::min(caret, text.size());
            } else if (choice == 1) {
                // A click elsewhere.
                caret = boundary(random() % (text.size() + 1));
            } else if (choice == 2) {
                // A drag over a few lines.
                const auto from = boundary(random() % (text.size() + 1));
                const auto to = boundary(std::min(text.size(), from + random() % 200));
                ASSERT_NO_FATAL_FAILURE(chunk.view(Caret{Local{from}, Local{to}}, told + " drag"));
                continue;
            } else if (choice == 3) {
                // Enter, as the visual editor writes it in an item: a new item after the caret.
                before.push_back(text);
                const std::string item = fmt::format("{}\\item ", feed);
                text.insert(caret, item);
                caret += item.size();
            } else if (choice == 4 && caret > 0) {
                // Backspace at an item's start joins it to the item before.
                before.push_back(text);
                const auto marker = text.rfind("\\item", caret);
                if (marker != std::string::npos && marker > 0) {
                    const auto from = boundary(text.find_last_not_of(" \r\n", marker - 1) + 1);
                    const auto to = marker + std::string_view("\\item").size();
                    text.erase(from, to - from);
                    caret = from;
                }
            } else if (choice < 8 && caret > 0) {
                before.push_back(text);
                const auto from = boundary(caret - 1);
                text.erase(from, caret - from);
                caret = from;
            } else {
                before.push_back(text);
                const auto piece = typed[random() % std::size(typed)];
                text.insert(caret, piece);
                caret += piece.size();
                letter = piece == "x";
            }
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            const auto fresh = view_builder().project(chunk.input(nullptr), Caret::at(Local{caret}), false);
            const bool shown =
                !fresh.blocks.empty() && std::holds_alternative<block::List>(fresh.blocks[0].value);
            letters += letter && shown && listed;
            taken += letter && shown && listed && chunk.trees.blocks.taken > 0;
            listed = shown;
            // A key that left the list shown as its source is undone, as a writer does.
            if (!shown && !before.empty()) {
                text = std::move(before.back());
                before.pop_back();
                caret = std::min(caret, text.size());
                ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told + " undone"));
                listed = false;
            }
        }
        EXPECT_GT(letters, 20U);
        EXPECT_GT(taken, letters * 3 / 4) << (crlf ? "CRLF" : "LF");
    }
}

// Typed at the end of an item in the middle of a list, a letter builds again that item and the ones beside
// it, whose lines the caret, now or then, stands next to; in an item of a list inside another's item, those
// and the items that hold it: the others are the last build's. An item made by Enter and one joined by
// Backspace give the fresh view too.
TEST(KeptBlocks, ALetterTypedInAListItemBuildsThatItemAlone) {
    std::string text = "\\begin{enumerate}\n";
    for (int n = 1; n <= 30; ++n) {
        text += fmt::format("\\item Item {} holds for $x_{}$.\n", n, n);
        if (n == 10) {
            text += "  \\begin{itemize}\n";
            for (int m = 1; m <= 5; ++m) {
                text += fmt::format("  \\item[{}] Inner {} by~\\ref{{a}}.\n", m, m);
                if (m == 3)
                    text += "    \\begin{enumerate}\n    \\item Deep.\n    \\item Deeper.\n    "
                            "\\end{enumerate}\n";
            }
            text += "  \\end{itemize}\n";
        }
    }
    text += "\\end{enumerate}\n";
    KeptChunk chunk{.text = text};
    const auto line_end = [&](std::string_view line) { return chunk.text.find('\n', chunk.text.find(line)); };
    std::size_t at = line_end("Item 20 ");
    chunk.view(at, "first");
    EXPECT_EQ(chunk.trees.blocks.built, 30U + 5U + 2U);
    chunk.text.insert(at, "x");
    chunk.view(at + 1, "typed");
    EXPECT_LE(chunk.trees.blocks.built, 3U);
    EXPECT_EQ(chunk.trees.blocks.built + chunk.trees.blocks.taken, 30U);
    EXPECT_EQ(chunk.items_kept, 30U + 5U + 2U - chunk.trees.blocks.built);
    at = line_end("Inner 3 ");
    chunk.view(at, "clicked");
    for (const std::string_view key : {"y", "y"}) {
        chunk.text.insert(at, key);
        chunk.view(++at, "typed inside");
        EXPECT_LE(chunk.trees.blocks.built, 3U);
        // The items around it, and the deep list after the edit, moved.
        EXPECT_EQ(chunk.trees.blocks.built + chunk.trees.blocks.taken, 30U + 5U + 2U);
    }
    chunk.text.insert(at, "\n  \\item ");
    chunk.view(at + 9, "enter");
    chunk.text.erase(at, 9);
    chunk.view(at, "joined");
    chunk.text.erase(at - 1, 1);
    chunk.view(at - 1, "deleted");
    EXPECT_LE(chunk.trees.blocks.built, 3U);
}

// A letter typed in a word of a long list, or taken away, walks only the list's children about the item it is
// typed in: the other items are where the last build found them, those after it moved. So in the first and
// the last item, in an item that holds a list, after a click and after an Enter and a Backspace, which walk
// them all; the views are the fresh ones.
TEST(KeptBlocks, ALetterTypedInAWordOfALongListWalksOnlyTheChildrenAboutIt) {
    for (const std::string_view feed : {"\n", "\r\n"}) {
        std::string text = fmt::format("\\begin{{enumerate}}{}", feed);
        for (int n = 1; n <= 200; ++n) {
            text += fmt::format("\\item kernel {} hence $x_{{{}}}$ below space.{}", n, n % 7, feed);
            if (n == 120)
                text += fmt::format("  \\begin{{itemize}}{}  \\item inner word{}  \\end{{itemize}}{}", feed,
                                    feed, feed);
        }
        text += fmt::format("\\end{{enumerate}}{}", feed);
        KeptChunk chunk{.text = text};
        chunk.view(chunk.text.find("kernel 50 "), "first");
        const std::size_t children = chunk.trees.list_children_walked;
        EXPECT_GT(children, 200U);
        for (const std::string_view word : {"kernel 100 ", "kernel 1 ", "kernel 200 ", "inner word"}) {
            const auto told = fmt::format("{} in \"{}\"", feed.size() == 1 ? "LF" : "CRLF", word);
            std::size_t at = chunk.text.find(word) + 2;
            chunk.view(at, told + ", clicked");
            EXPECT_LE(chunk.trees.list_children_walked, 1U) << told;
            for (const std::string_view key : {"x", "y"}) {
                chunk.text.insert(at, key);
                chunk.view(++at, told + ", typed");
                EXPECT_LE(chunk.trees.list_children_walked, 2U) << told;
            }
            chunk.text.erase(--at, 1);
            chunk.view(at, told + ", deleted");
            EXPECT_LE(chunk.trees.list_children_walked, 2U) << told;
            const auto item = fmt::format("{}\\item ", feed);
            chunk.text.insert(at, item);
            chunk.view(at + item.size(), told + ", enter");
            chunk.text.erase(at, item.size());
            chunk.view(at, told + ", joined");
            chunk.text.insert(at, "z");
            chunk.view(++at, told + ", typed after");
            EXPECT_LE(chunk.trees.list_children_walked, 2U) << told;
            EXPECT_GT(chunk.trees.blocks.taken, 195U) << told;
        }
    }
    // Items written on one line, each ending where the next begins.
    KeptChunk chunk{.text = "\\begin{itemize}\n\\item one word.\\item two word.\\item three word.\\item four "
                            "word.\n\\end{itemize}\n"};
    for (const std::string_view word : {"two", "one", "four", "three"}) {
        std::size_t at = chunk.text.find(word) + 1;
        chunk.view(at, fmt::format("on one line, in \"{}\"", word));
        chunk.text.insert(at, "x");
        chunk.view(++at, fmt::format("on one line, typed in \"{}\"", word));
        EXPECT_LE(chunk.trees.list_children_walked, 1U) << word;
    }
}

// An edit that places more or fewer leaves or constructs than there were, as Enter making an item, a formula,
// a reference or a label typed, a label of the item's own, or Backspace joining two items, builds the items
// around it; those after it are the last build's, numbered as a fresh build numbers them, in a flat list and
// in one inside an item.
TEST(KeptBlocks, AnEditThatAddsLeavesOrConstructsBuildsOnlyTheItemsAroundIt) {
    struct Edit {
        std::string_view told;
        std::string_view typed;
        std::size_t erased = 0;
    };
    const Edit edits[] = {
        {"enter", "\n\\item "},     {"formula", " $x^2$"},      {"reference", " by~\\ref{thm:a}"},
        {"label", " \\label{i:x}"}, {"emphasis", " \\emph{a}"}, {"comment", " % c"},
        {"joined", "", 8},          {"formula out", "", 6},
    };
    for (const std::string_view feed : {"\n", "\r\n"}) {
        std::string text = fmt::format("\\begin{{enumerate}}{}", feed);
        for (int n = 1; n <= 30; ++n) {
            text += fmt::format("\\item Item {} holds for $x_{}$.{}", n, n, feed);
            if (n == 20) {
                text += fmt::format("  \\begin{{itemize}}{}", feed);
                for (int m = 1; m <= 8; ++m)
                    text += fmt::format("  \\item[{}] Inner {} by~\\ref{{a}}.{}", m, m, feed);
                text += fmt::format("  \\end{{itemize}}{}", feed);
            }
        }
        text += fmt::format("\\end{{enumerate}}{}", feed);
        const std::size_t items = 30 + 8;
        for (const std::string_view line : {"Item 5 ", "Inner 3 "}) {
            for (const auto& edit : edits) {
                const auto told = fmt::format("{} in {}", edit.told, line);
                KeptChunk chunk{.text = text};
                std::size_t at = chunk.text.find(feed, chunk.text.find(line));
                chunk.view(at, told + ": first");
                std::string typed(edit.typed);
                if (const auto enter = typed.find('\n'); enter != std::string::npos)
                    typed.replace(enter, 1, feed);
                if (edit.erased > 0) {
                    // From the line's end: the next item's marker and the line break before it, or the
                    // item's own formula and full stop.
                    const auto from = edit.told == "joined" ? at : at - edit.erased;
                    const auto to = edit.told == "joined" ? chunk.text.find("\\item", at) + 5 : at;
                    chunk.text.erase(from, to - from);
                    at = from;
                }
                chunk.text.insert(at, typed);
                at += typed.size();
                ASSERT_NO_FATAL_FAILURE(chunk.view(at, told));
                const auto now = items + (edit.told == "enter" ? 1 : 0) - (edit.told == "joined" ? 1 : 0);
                // The edited item, the ones whose lines the caret stands next to, the new one, and in the
                // inner list the item that holds it.
                const bool outer = line == "Item 5 ";
                const std::size_t around = outer ? 3 : 4;
                EXPECT_LE(chunk.trees.blocks.built, around + 1) << told;
                // The inner list's items are taken with the item that holds it, unless the edit is in it.
                const auto inner = outer ? 0U : 8U;
                EXPECT_EQ(chunk.trees.blocks.built + chunk.trees.blocks.taken, now - 8 + inner) << told;
                // Every item not built again keeps its id, the inner ones taken with theirs too.
                EXPECT_EQ(chunk.items_kept, now - chunk.trees.blocks.built) << told;
                // A letter typed after it builds that item alone again.
                chunk.text.insert(at, "y");
                ASSERT_NO_FATAL_FAILURE(chunk.view(at + 1, told + ", then a letter"));
                EXPECT_LE(chunk.trees.blocks.built, around) << told;
            }
        }
    }
}

// A formula moved in one edit from an item before a list inside the next item into that list's first item
// leaves the inner list's other items where they were, their text and the count of constructs before them as
// they were, but the inner list is now the construct before the one it was: its items name it anew.
TEST(KeptBlocks, ItemsTakenFromTheLastBuildNameTheListAsItNowStands) {
    KeptChunk chunk{.text = "\\begin{enumerate}\n"
                            "\\item One $a$ here.\n"
                            "\\item Two\n"
                            "  \\begin{itemize}\n"
                            "  \\item Inner one.\n"
                            "  \\item Inner two.\n"
                            "  \\item Inner three.\n"
                            "  \\end{itemize}\n"
                            "\\item Three.\n"
                            "\\end{enumerate}\n"};
    std::string& text = chunk.text;
    chunk.view(text.find("Three.") + 6, "first");
    text.erase(text.find("$a$ "), 4);
    const auto at = text.find("Inner one") + 6;
    text.insert(at, "$a$ ");
    chunk.view(at + 4, "moved");
}

// Edits that take text out of several items at once or bring several in, as a selection deleted or typed
// over, items pasted and an item cut and pasted elsewhere, give the fresh view, items before and after them
// being the last build's.
TEST(KeptBlocks, EditsOverManyItemsGiveTheFreshViews) {
    for (const bool crlf : {false, true}) {
        std::mt19937 random(crlf ? 9302 : 9301);
        const std::string_view feed = crlf ? "\r\n" : "\n";
        KeptChunk chunk{.text = long_list(random, 40, feed)};
        std::string& text = chunk.text;
        const auto items = [&] {
            std::vector<std::size_t> found;
            for (auto at = text.find("\\item"); at != std::string::npos; at = text.find("\\item", at + 1))
                found.push_back(at);
            return found;
        };
        std::size_t caret = text.size() / 2;
        chunk.view(caret, "first");
        std::size_t taken = 0;
        for (int n = 0; n < 200; ++n) {
            const auto told = fmt::format("{} edit {}", crlf ? "CRLF" : "LF", n);
            const std::string before = text;
            const auto starts = items();
            const auto item = [&] { return starts[random() % starts.size()]; };
            const auto choice = random() % 6;
            if (choice == 0) {
                // A selection from inside one item to inside another, deleted or typed over.
                const auto from = item() + 6;
                const auto to = std::max(from, std::min(text.size() - 20, from + random() % 400));
                text.replace(from, to - from, random() % 2 ? "x" : "");
                caret = from;
            } else if (choice == 1) {
                // Three items copied and pasted before another.
                const auto i = random() % (starts.size() - 3);
                const auto piece = text.substr(starts[i], starts[i + 3] - starts[i]);
                const auto at = item();
                text.insert(at, piece);
                caret = at + piece.size();
            } else if (choice == 2) {
                // An item cut and pasted before another.
                const auto i = random() % (starts.size() - 1);
                const auto piece = text.substr(starts[i], starts[i + 1] - starts[i]);
                text.erase(starts[i], piece.size());
                const auto after = items();
                const auto at = after[random() % after.size()];
                text.insert(at, piece);
                caret = at + piece.size();
            } else if (choice == 3) {
                // Typed at the end of the first item or of the last.
                const auto at = random() % 2 ? starts.front() : starts.back();
                caret = text.find(feed, at);
                text.insert(caret, "y");
                ++caret;
            } else {
                const auto at = text.find(feed, item());
                caret = at;
                chunk.view(caret, told + " clicked");
                text.insert(caret, "z");
                ++caret;
            }
            const auto fresh = view_builder().project(chunk.input(nullptr), Caret::at(Local{caret}), false);
            if (fresh.blocks.empty() || !std::holds_alternative<block::List>(fresh.blocks[0].value)) {
                text = before;
                caret = std::min(caret, text.size());
            }
            ASSERT_NO_FATAL_FAILURE(chunk.view(caret, told));
            taken += chunk.trees.blocks.taken;
        }
        EXPECT_GT(taken, 1000U);
    }
}

}  // namespace
}  // namespace quorbin::latex::projection
