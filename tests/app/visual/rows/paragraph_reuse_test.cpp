#include "app/visual/rows/rows.h"
#include "latex/labels/labels.h"
#include "rows_fixture.h"
#include "support/ascii.h"
#include "support/function_ref.h"
#include "support/overloaded.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorbin::application::visual::rows::test {
namespace {

using latex::projection::At;

/// Typesets every formula but those that name `\broken`, as a picture as wide as its source.
Typesetter fake_tex() {
    return [](const Path&, std::string_view, std::span<const math::Equation> equations, float,
              std::stop_token) -> Result<std::vector<math::Typeset>> {
        std::vector<math::Typeset> pages;
        for (const auto& equation : equations) {
            const auto width = static_cast<std::uint32_t>(equation.source.size());
            math::Typeset page{{std::vector<std::uint8_t>(width * 4, 0), width, 1}, {0.5F}, std::nullopt};
            if (equation.source.find("\\broken") != std::string::npos)
                page.error = math::PageError{"Undefined control sequence.", 1};
            pages.push_back(std::move(page));
        }
        return pages;
    };
}

/// A long paragraph as a book has them, of `lines` source lines: formulas in most lines, references,
/// citations, emphasis and comments, and no blank line; then a lemma of three paragraphs, and a shorter one.
std::string book(std::string_view eol, int long_lines = 24) {
    static constexpr std::string_view lines[] = {
        "Let $f \\in L^{2}(\\Omega)$ and suppose that \\(g\\) is bounded, see Lemma~\\ref{lem:a}.",
        "By \\cite{key1, key2} the map $x \\mapsto x^2$ is \\emph{continuous} on $[0, 1]$. % why?",
        "Hence $\\abs{x - y} \\le \\epsilon$ for all $x, y$ with \\textbf{\\emph{small}} distance,",
        "since the estimate \\eqref{eq:main} holds; compare \\cite{key3}.",
        "We write $H^1 \\into L^{1}$ and $u_n \\to u$ weakly. % see the remark",
        "Then \\emph{every} bounded sequence has a subsequence, by Theorem~\\ref{thm:b} and $\\broken x$.",
    };
    std::string out =
        fmt::format("\\documentclass{{article}}{0}\\usepackage{{amsthm}}{0}\\newtheorem{{lemma}}{{Lemma}}{0}"
                    "\\begin{{document}}{0}{0}",
                    eol);
    out += fmt::format("\\section{{Limits}}\\label{{sec:limits}}{0}{0}", eol);
    for (int i = 0; i < long_lines; ++i)
        out += fmt::format("{}{}", lines[i % std::size(lines)], eol);
    out += eol;
    // A lemma's paragraphs are blocks of its callout, some of which a build takes whole from the one before.
    out += fmt::format("\\begin{{lemma}}\\label{{lem:a}}{0}", eol);
    for (int i = 0; i < 8; ++i)
        out += fmt::format("{}{}{}", lines[(i + 1) % std::size(lines)], eol, i % 3 == 2 ? eol : "");
    out += fmt::format("\\end{{lemma}}{0}{0}", eol);
    for (int i = 0; i < 6; ++i)
        out += fmt::format("{}{}", lines[(i + 3) % std::size(lines)], eol);
    out += fmt::format("{0}\\end{{document}}{0}", eol);
    return out;
}

class ParagraphReuseTest : public RowsTest {
protected:
    ParagraphReuseTest() {
        assets.update([](Assets& self) { self.typesetter = fake_tex(); });
    }

    /// Lets the runs asked for end.
    void typeset() {
        assets.update([](Assets& self) { self.flush(); });
        EXPECT_TRUE(wait_until([&] { return !assets->running && assets->requests.empty(); }));
    }

    void sync(std::size_t caret) {
        doc.sync(++version, [&] { return source; }, At{caret}, At{caret}, false);
    }

    RowCache rows_;
};

/// The paragraphs of a row, top-level and in its callout.
std::vector<const text::Paragraph*> paragraphs(const Built& built) {
    std::vector<const text::Paragraph*> out;
    const auto add = [&](const BlockNode& node) {
        node.walk([&](const BlockNode& each) {
            each.for_each_paragraph([&](const text::Paragraph& paragraph) { out.push_back(&paragraph); });
        });
    };
    for (const RenderItem& item : built.items) {
        std::visit(Overloaded{[&](const item::Block& block) { add(block.node); },
                              [&](const item::TitleBlock& block) { add(block.node); },
                              [&](const item::Callout& callout) {
                                  if (callout.header)
                                      add(*callout.header);
                                  for (const auto& node : callout.body)
                                      add(node);
                              },
                              [&](const item::Figure& figure) {
                                  for (const FigureItem& part : figure.items) {
                                      std::visit(Overloaded{[&](const FigurePart& one) { add(one.node); },
                                                            [&](const std::vector<Panel>& panels) {
                                                                for (const Panel& panel : panels) {
                                                                    for (const FigurePart& one : panel.parts)
                                                                        add(one.node);
                                                                }
                                                            }},
                                                 part);
                                  }
                              }},
                   item);
    }
    return out;
}

/// The nodes of `built`'s paragraphs, as they are held.
std::set<const text::InlineNode*> nodes_of(const Built& built) {
    std::set<const text::InlineNode*> nodes;
    for (const auto* paragraph : paragraphs(built)) {
        for (const auto& node : paragraph->inlines())
            nodes.insert(&node);
    }
    return nodes;
}

/// How many of `now`'s nodes, texts and objects, are nodes of `before`, held by both.
std::size_t shared_nodes(const Built& before, const Built& now) {
    const auto held = nodes_of(before);
    return static_cast<std::size_t>(
        std::ranges::count_if(nodes_of(now), [&](auto* node) { return held.contains(node); }));
}

/// How many of `now`'s objects are objects of `before`, held by both.
std::size_t shared_objects(const Built& before, const Built& now) {
    const auto held = nodes_of(before);
    return static_cast<std::size_t>(std::ranges::count_if(nodes_of(now), [&](const text::InlineNode* node) {
        return node->is_object() && held.contains(node);
    }));
}

/// How many of `now`'s nodes with text are nodes of `before`, held by both.
std::size_t shared_texts(const Built& before, const Built& now) {
    const auto held = nodes_of(before);
    std::size_t count = 0;
    for (const auto* paragraph : paragraphs(now)) {
        for (const auto& node : paragraph->inlines())
            count += !node.text.empty() && held.contains(&node) ? 1 : 0;
    }
    return count;
}

/// How many of `now`'s paragraphs hold the very list of nodes of a paragraph of `before`, taken whole: the
/// lists stored at one place.
std::size_t shared_lists(const Built& before, const Built& now) {
    std::set<const void*> held;
    for (const auto* paragraph : paragraphs(before)) {
        if (!paragraph->inlines().empty())
            held.insert(&paragraph->inlines().shared(0));
    }
    return static_cast<std::size_t>(std::ranges::count_if(paragraphs(now), [&](const text::Paragraph* ours) {
        return !ours->inlines().empty() && held.contains(&ours->inlines().shared(0));
    }));
}

/// How many of the markers of `now`'s list items are those of `before`'s, held by both.
std::size_t shared_markers(const Built& before, const Built& now) {
    const auto markers = [](const Built& built, FunctionRef<void(const SharedString&)> visit) {
        for (const RenderItem& item : built.items) {
            if (const auto* block = std::get_if<item::Block>(&item)) {
                block->node.walk([&](const BlockNode& node) {
                    if (const auto* list_item = node.as<text::ListItem>(); list_item && list_item->marker)
                        visit(*list_item->marker);
                });
            }
        }
    };
    std::set<const char*> held;
    markers(before, [&](const SharedString& marker) { held.insert(marker.data()); });
    std::size_t count = 0;
    markers(now, [&](const SharedString& marker) { count += held.contains(marker.data()) ? 1 : 0; });
    return count;
}

/// What a built row shows: its nodes, with their atoms' payloads, which the nodes' equality leaves out.
void expect_same(const Built& kept, const Built& fresh, const std::string& where) {
    ASSERT_EQ(kept.items.size(), fresh.items.size()) << where;
    for (std::size_t i = 0; i < kept.items.size(); ++i) {
        const auto* ours = std::get_if<item::Callout>(&kept.items[i]);
        const auto* theirs = std::get_if<item::Callout>(&fresh.items[i]);
        ASSERT_EQ(ours != nullptr, theirs != nullptr) << where;
        if (ours) {
            EXPECT_EQ(ours->waits, theirs->waits) << where << ", item " << i;
            EXPECT_EQ(ours->runs_on, theirs->runs_on) << where << ", item " << i;
        }
    }
    EXPECT_EQ(kept.mode, fresh.mode) << where;
    EXPECT_EQ(kept.foreground, fresh.foreground) << where;
    EXPECT_EQ(kept.uses_assets, fresh.uses_assets) << where;
    EXPECT_EQ(kept.shows_title, fresh.shows_title) << where;
    EXPECT_EQ(kept.has_table, fresh.has_table) << where;
    EXPECT_EQ(kept.waiting, fresh.waiting) << where;
    const auto ours = paragraphs(kept);
    const auto theirs = paragraphs(fresh);
    ASSERT_EQ(ours.size(), theirs.size()) << where;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i]->leaf_key(), theirs[i]->leaf_key()) << where;
        ASSERT_EQ(ours[i]->inlines(), theirs[i]->inlines())
            << where << ", paragraph " << i << ": " << shown(*ours[i]) << "\nagainst\n"
            << shown(*theirs[i]);
        const auto a = atoms(*ours[i]);
        const auto b = atoms(*theirs[i]);
        ASSERT_EQ(a.size(), b.size()) << where;
        for (std::size_t j = 0; j < a.size(); ++j)
            EXPECT_TRUE(a[j] && b[j] && *a[j] == *b[j]) << where << ", atom " << j << " of paragraph " << i;
    }
}

/// Whether a paragraph of `now` built again holds a state of a run or an object that a paragraph of `before`
/// holds: the frames write to them, and each build's must be its own, though the two share nodes. A paragraph
/// taken whole from `before` is the same paragraph, states and all.
bool shares_states(const Built& before, const Built& now) {
    std::set<const void*> paragraphs_before;
    std::set<const void*> held;
    for (const auto* paragraph : paragraphs(before)) {
        paragraphs_before.insert(paragraph->state().get());
        paragraph->for_each_object_state([&](text::ObjectState& state) {
            held.insert(&state.run);
            held.insert(&state.selected);
        });
    }
    for (const auto* paragraph : paragraphs(now)) {
        if (paragraphs_before.contains(paragraph->state().get()))
            continue;
        for (std::size_t j = 0; j < paragraph->inlines().size(); ++j) {
            if (paragraph->inlines()[j].is_object() &&
                (held.contains(paragraph->run_state(j).get()) || held.contains(paragraph->selected(j).get())))
                return true;
        }
    }
    return false;
}

/// Checks that each list item of `now` that keeps its stamp from `before` holds there the very nodes it held
/// in `before`, in the paragraphs from its first leaf to the next item's; gives how many kept it.
std::size_t expect_stamps_hold(const Built& before, const Built& now, const std::string& where) {
    const auto by_leaf = [](const Built& built) {
        std::map<std::uint32_t, const text::Paragraph*> found;
        for (const auto* paragraph : paragraphs(built)) {
            if (paragraph->leaf_key())
                found.emplace(latex::projection::leaf_of(*paragraph->leaf_key()), paragraph);
        }
        return found;
    };
    const auto ours = by_leaf(now);
    const auto theirs = by_leaf(before);
    std::vector<std::uint32_t> starts;
    for (const auto& item : now.list_items)
        starts.push_back(item.first_leaf);
    std::ranges::sort(starts);
    std::size_t kept = 0;
    for (const auto& item : now.list_items) {
        const auto* last = before.list_item(item.id);
        if (!last || last->stamp != item.stamp)
            continue;
        ++kept;
        const auto next = std::ranges::upper_bound(starts, item.first_leaf);
        const std::uint32_t end = next == starts.end() ? now.leaves : *next;
        for (std::uint32_t leaf = item.first_leaf; leaf < end; ++leaf) {
            const auto mine = ours.find(leaf);
            const auto old = theirs.find(leaf - item.first_leaf + last->first_leaf);
            if (mine == ours.end())
                continue;
            EXPECT_TRUE(old != theirs.end()) << where << ", leaf " << leaf;
            if (old == theirs.end())
                continue;
            const auto& a = mine->second->inlines();
            const auto& b = old->second->inlines();
            EXPECT_EQ(a.size(), b.size()) << where << ", leaf " << leaf;
            for (std::size_t j = 0; j < std::min(a.size(), b.size()); ++j)
                EXPECT_EQ(&a[j], &b[j]) << where << ", leaf " << leaf << ", node " << j;
        }
    }
    return kept;
}

TEST_F(ParagraphReuseTest, KeysInALongParagraphBuildTheRowThatBuildingItAfreshBuilds) {
    static constexpr std::string_view inserts[] = {
        "a",
        "xy ",
        " ",
        "$z^2$",
        "\\(w\\)",
        "\\ref{sec:limits}",
        "\\cite{key9}",
        "\\emph{new}",
        "% note\n",
        "\n",
        "$",
        "{",
        "}",
        "\\",
        "$\\broken q$",
        "~",
    };
    show([](Context&) { return div().into_element(); });
    for (const std::string_view eol : {std::string_view("\n"), std::string_view("\r\n")}) {
        std::mt19937 random(static_cast<std::uint32_t>(eol.size() * 7919));
        source = book(eol);
        std::size_t caret = source.find("since the estimate");
        sync(caret);
        std::vector<std::pair<std::string, std::size_t>> undo;
        const std::size_t first_line = source.find("Let $f");
        // How many nodes with text were taken from the build before: the test must reach the reuse.
        std::size_t taken = 0;
        std::vector<std::shared_ptr<const Built>> last;
        // How many of them were in the lemma's callout.
        std::size_t in_callout = 0;
        for (int key = 0; key < 220; ++key) {
            const std::string where = fmt::format("{} key {}", eol.size() == 1 ? "LF" : "CRLF", key);
            const int what = static_cast<int>(random() % 20);
            const std::string before = source;
            const std::size_t end = source.find("\\end{document}");
            if (what < 9) {
                const std::string_view piece = inserts[random() % std::size(inserts)];
                std::string text(piece);
                if (eol.size() == 2 && text.ends_with('\n'))
                    text.insert(text.size() - 1, "\r");
                source.insert(caret, text);
                caret += text.size();
            } else if (what < 13 && caret > first_line) {
                // Backspace, a line end taken whole.
                const std::size_t size = caret >= 2 && source.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
                source.erase(caret - size, size);
                caret -= size;
            } else if (what < 15) {
                // A formula or a chip near the caret deleted whole.
                const std::size_t from = source.find_first_of("$\\", caret);
                const std::size_t to =
                    from == std::string::npos ? from : source.find_first_of("$}", from + 1);
                if (to != std::string::npos && to < end)
                    source.erase(from, to + 1 - from);
            } else if (what < 17 && !undo.empty()) {
                std::tie(source, caret) = undo.back();
                undo.pop_back();
                sync(caret);
                continue;
            } else if (what < 19) {
                caret = first_line + random() % (source.find("\\end{document}") - first_line);
                if (caret > 0 && source[caret - 1] == '\r')
                    --caret;
            } else {
                // The formulas asked for come, some with an error.
                typeset();
            }
            if (source != before)
                undo.emplace_back(before, caret);
            sync(caret);
            last.resize(doc.chunks().size());
            for (std::size_t chunk = 0; chunk < doc.chunks().size(); ++chunk) {
                const auto kept = rows_.built(doc, chunk, assets, palette);
                if (last[chunk] && last[chunk] != kept) {
                    EXPECT_FALSE(shares_states(*last[chunk], *kept)) << where;
                    const std::size_t shared = shared_texts(*last[chunk], *kept);
                    taken += shared;
                    if (std::ranges::any_of(kept->items, [](const RenderItem& item) {
                            return std::holds_alternative<item::Callout>(item);
                        }))
                        in_callout += shared;
                }
                // The build before is still held here, so that a state shared with one of its nodes shows.
                const Built fresh = built(chunk);
                expect_same(*kept, fresh, fmt::format("{}, chunk {}", where, chunk));
                if (HasFatalFailure())
                    return;
                last[chunk] = kept;
            }
        }
        EXPECT_GT(taken, 200U);
        EXPECT_GT(in_callout, 0U);
    }
}

TEST_F(ParagraphReuseTest, AKeyInAParagraphOfThousandsOfNodesMakesOnlyTheNodesAboutTheEdit) {
    // Keys typed over a paragraph of some 3,000 nodes, formulas and line ends added and taken away: each
    // build is what a fresh one is, and a letter typed makes new text nodes only about the caret. The others
    // are the last build's own, not copies of them.
    static constexpr std::string_view inserts[] = {"a", "xy ", "$z^2$", "\\emph{new}", "% note\n"};
    show([](Context&) { return div().into_element(); });
    std::mt19937 random(4099);
    source = book("\r\n", 600);
    const std::size_t first_line = source.find("Let $f");
    const std::size_t last_line = source.find("\r\n\r\n", first_line);
    std::size_t caret = first_line + (last_line - first_line) / 2;
    sync(caret);
    // A line end is typed only after a comment, so that no blank line splits the paragraph.
    const std::size_t index = chunk("Let $f");
    const std::size_t chunks = doc.chunks().size();
    std::shared_ptr<const Built> last = rows_.built(doc, index, assets, palette);
    const auto text_nodes = [](const Built& built) {
        std::size_t count = 0;
        for (const auto* paragraph : paragraphs(built))
            count +=
                static_cast<std::size_t>(std::ranges::count_if(paragraph->inlines(), [](const auto& node) {
                    return !node.is_object() && !node.text.empty();
                }));
        return count;
    };
    const auto object_nodes = [](const Built& built) {
        std::size_t count = 0;
        for (const auto* paragraph : paragraphs(built))
            count += static_cast<std::size_t>(
                std::ranges::count_if(paragraph->inlines(), &text::InlineNode::is_object));
        return count;
    };
    ASSERT_GT(text_nodes(*last), 1500U);
    ASSERT_GT(object_nodes(*last), 300U);
    std::size_t letters = 0;
    for (int key = 0; key < 60; ++key) {
        const int what = static_cast<int>(random() % 10);
        bool letter = false;
        if (what < 5) {
            std::string text(inserts[random() % std::size(inserts)]);
            letter = text == "a" || text == "xy ";
            if (text.ends_with('\n'))
                text.insert(text.size() - 1, "\r");
            source.insert(caret, text);
            caret += text.size();
        } else if (what < 8) {
            const std::size_t size = source.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1;
            source.erase(caret - size, size);
            caret -= size;
        } else {
            caret = first_line + 8 + random() % (source.find("\r\n\r\n", first_line) - first_line - 8);
            if (source[caret - 1] == '\r')
                --caret;
        }
        sync(caret);
        ASSERT_EQ(doc.chunks().size(), chunks);
        std::shared_ptr<const Built> kept = rows_.built(doc, index, assets, palette);
        expect_same(*kept, built(index), fmt::format("key {}", key));
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(shares_states(*last, *kept)) << "key " << key;
        if (letter) {
            ++letters;
            // The caret's leaving a formula it stood at shows that one as a formula again.
            const std::size_t objects = object_nodes(*kept);
            EXPECT_LE(text_nodes(*kept) - (shared_nodes(*last, *kept) - shared_objects(*last, *kept)), 2U)
                << "key " << key;
            EXPECT_LE(objects - shared_objects(*last, *kept), 1U) << "key " << key;
        }
        last = std::move(kept);
    }
    EXPECT_GT(letters, 10U);
}

TEST_F(ParagraphReuseTest, AFormulaWhosePictureWentOrChangedIsBuiltAgainInALongParagraph) {
    // A long paragraph's formulas that a key leaves are taken again without asking for their pictures while
    // nothing has dropped or replaced a typeset one: a formula far from the caret whose picture went, or was
    // made anew, is built again as a fresh build makes it.
    show([](Context&) { return div().into_element(); });
    source = book("\r\n", 60);
    const std::size_t first_line = source.find("Let $f");
    std::size_t caret = source.find("\r\n\r\n", first_line) - 40;
    sync(caret);
    const std::size_t index = chunk("Let $f");
    (void)rows_.built(doc, index, assets, palette);
    typeset();
    const auto formula = [&](const Built& built) {
        const auto found = atoms(*paragraphs(built).front());
        const auto* math = std::get_if<atom::Math>(found[found.size() / 4]);
        EXPECT_TRUE(math && math->picture.is_ready());
        return math ? math->key : 0;
    };
    const std::function<void(Assets&, std::uint64_t)> changes[] = {
        [](Assets& self, std::uint64_t key) { self.drawn.erase(key); },
        [](Assets& self, std::uint64_t key) {
            self.drawn.insert(key, Slot<Drawn>::failed(SharedString("no")));
        },
    };
    for (std::size_t each = 0; each < std::size(changes); ++each) {
        // Two keys, so that the second takes the formulas as the first took them.
        std::uint64_t key = 0;
        for (int letter = 0; letter < 2; ++letter) {
            source.insert(caret++, "a");
            sync(caret);
            key = formula(*rows_.built(doc, index, assets, palette));
        }
        assets.update([&](Assets& self) { changes[each](self, key); });
        source.insert(caret++, "a");
        sync(caret);
        const auto kept = rows_.built(doc, index, assets, palette);
        expect_same(*kept, built(index), fmt::format("change {}", each));
        typeset();
    }
}

TEST_F(ParagraphReuseTest, EditsAtAParagraphsEdgesInMixedScriptsAndStylesBuildWhatAFreshBuildDoes) {
    // Hebrew beside formulas, small capitals, colours and comments that end lines; keys at the paragraph's
    // first and last byte, Enter and Backspace, a paste undone and done again, a formula grown, and the text
    // size or the ink changed between keys.
    static constexpr std::string_view lines[] = {
        "\u05DB\u05DC \u05DE\u05E1\u05E4\u05E8 $n = a^2 + b^2$ \u05D4\u05D5\u05D0 \u05E1\u05DB\u05D5\u05DD, "
        "see \\ref{s}.",
        "The \\textsc{Lemma} of \\cite{k} gives \\textcolor{red}{$x < y$ here} and \\underline{this}. % end",
        "\\emph{Then $\\alpha$ and} \u05E9\u05DC\u05D5\u05DD $\\beta$ \\textsc{qed}%",
        "Plain words $u$ then \\textcolor{blue}{blue} words.",
    };
    static constexpr std::string_view pieces[] = {
        "a", "\u05D0", "$v$", "\\ref{s}", "\\emph{e}", "% c\n", "\n", "\\textsc{s}", "\\textcolor{red}{r}",
        "}",
    };
    const std::string paste = "pasted $p^2$ and\n\\cite{k} words";
    show([](Context&) { return div().into_element(); });
    const Palette light = palette;
    Palette dark = palette;
    dark.ink = {0.9F, 0.9F, 0.9F, 1};
    dark.faint = rgb(0x999999);
    for (const std::string_view eol : {std::string_view("\n"), std::string_view("\r\n")}) {
        const auto with_eol = [&](std::string_view text) {
            std::string out;
            for (const char c : text) {
                if (c == '\n' && eol.size() == 2)
                    out += '\r';
                out += c;
            }
            return out;
        };
        std::mt19937 random(static_cast<std::uint32_t>(eol.size() * 104729));
        source =
            fmt::format("\\documentclass{{article}}{0}\\begin{{document}}{0}{0}\\section{{One}}\\label{{s}}"
                        "{0}{0}",
                        eol);
        for (int i = 0; i < 16; ++i)
            source += fmt::format("{}{}", lines[i % std::size(lines)], eol);
        source += fmt::format("{0}Tail $t$ paragraph.{0}{0}\\end{{document}}{0}", eol);
        const std::string head = fmt::format("\\label{{s}}{0}{0}", eol);
        const auto first_byte = [&] { return source.find(head) + head.size(); };
        const auto last_byte = [&] { return source.find(fmt::format("{0}{0}", eol), first_byte()); };
        // A line end is one letter, in either form.
        const auto letter_before = [&](std::size_t at) {
            if (at >= 2 && source.compare(at - 2, 2, "\r\n") == 0)
                return at - 2;
            do
                --at;
            while (at > 0 && (static_cast<unsigned char>(source[at]) & 0xC0) == 0x80);
            return at;
        };
        const auto erase_letter = [&](std::size_t at) {
            std::size_t end = at + 1;
            if (source.compare(at, 2, "\r\n") == 0)
                ++end;
            while (end < source.size() && (static_cast<unsigned char>(source[end]) & 0xC0) == 0x80)
                ++end;
            source.erase(at, end - at);
        };
        std::size_t caret = first_byte() + 40;
        sync(caret);
        std::optional<std::pair<std::string, std::string>> pasted;
        std::size_t taken = 0;
        std::vector<std::shared_ptr<const Built>> last;
        for (int key = 0; key < 260; ++key) {
            const std::string where = fmt::format("{} key {}", eol.size() == 1 ? "LF" : "CRLF", key);
            const int what = static_cast<int>(random() % 16);
            if (what < 4) {
                const std::size_t at = what == 0 ? first_byte() : what == 1 ? last_byte() : caret;
                const std::string text = with_eol(pieces[random() % std::size(pieces)]);
                source.insert(at, text);
                caret = at + text.size();
            } else if (what < 6) {
                // The paragraph's first or last letter deleted.
                if (last_byte() - first_byte() > 8) {
                    const std::size_t at = what == 4 ? first_byte() : letter_before(last_byte());
                    caret = at;
                    erase_letter(at);
                }
            } else if (what < 7) {
                // Enter splits the paragraph at the caret, and Backspace joins it again.
                source.insert(caret, eol);
                sync(caret + eol.size());
                for (std::size_t chunk = 0; chunk < doc.chunks().size(); ++chunk)
                    (void)rows_.built(doc, chunk, assets, palette);
                source.erase(caret, eol.size());
            } else if (what < 8) {
                // A formula after the caret grows.
                const std::size_t dollar = source.find('$', caret);
                if (dollar != std::string::npos && dollar < last_byte())
                    source.insert(dollar, "\\frac{1}{2}");
            } else if (what < 9) {
                caret = first_byte() + random() % (last_byte() - first_byte());
                if (source[caret] == '\n' && caret > 0 && source[caret - 1] == '\r')
                    --caret;
            } else if (what < 10) {
                // A paste, undone at a later turn, and done again at the one after.
                if (!pasted) {
                    std::string done = source;
                    done.insert(caret, with_eol(paste));
                    pasted.emplace(source, std::move(done));
                    source = pasted->second;
                } else if (source == pasted->second) {
                    source = pasted->first;
                } else {
                    if (source == pasted->first)
                        source = pasted->second;
                    pasted.reset();
                }
                caret = std::min(caret, last_byte());
            } else if (what < 11) {
                palette = palette == light ? dark : light;
            } else if (what < 12) {
                palette.text_size = palette.text_size == 16 ? 20 : 16;
            } else if (what < 14) {
                typeset();
            } else if (caret > first_byte() + 2) {
                caret = letter_before(caret);
                erase_letter(caret);
            }
            // Never inside a multi-byte letter.
            while (caret < source.size() && (static_cast<unsigned char>(source[caret]) & 0xC0) == 0x80)
                ++caret;
            sync(caret);
            last.resize(doc.chunks().size());
            for (std::size_t chunk = 0; chunk < doc.chunks().size(); ++chunk) {
                const auto kept = rows_.built(doc, chunk, assets, palette);
                if (last[chunk] && last[chunk] != kept) {
                    EXPECT_FALSE(shares_states(*last[chunk], *kept)) << where;
                    taken += shared_texts(*last[chunk], *kept);
                }
                // The build before is still held here, so that a state shared with one of its nodes shows.
                const Built fresh = built(chunk);
                expect_same(*kept, fresh, fmt::format("{}, chunk {}", where, chunk));
                if (HasFatalFailure())
                    return;
                last[chunk] = kept;
            }
        }
        EXPECT_GT(taken, 100U);
    }
}

/// A flat list and a list four deep, as a book has them: items with formulas, references, emphasis, comments
/// and labels of their own, and prose between the two.
std::string lists(std::string_view eol) {
    static constexpr std::string_view words[] = {
        "the map $x \\mapsto x^2$ is \\emph{continuous} on $[0, 1]$",
        "see Lemma~\\ref{lem:a} and \\cite{key1}",
        "hence $\\abs{x - y} \\le \\epsilon$ % why?",
        "every bounded sequence has a subsequence",
        "with \\(u_n \\to u\\) weakly and $\\broken x$",
    };
    std::string out = fmt::format("\\documentclass{{article}}{0}\\begin{{document}}{0}{0}", eol);
    out += fmt::format("\\section{{Lists}}\\label{{lem:a}}{0}{0}\\begin{{enumerate}}{0}", eol);
    for (int i = 0; i < 24; ++i) {
        const std::string label = i % 7 == 3 ? fmt::format("[({})]", i) : i % 11 == 5 ? "[$\\star$]" : "";
        out += fmt::format("\\item{} Item {} says that {}.{}", label, i, words[i % std::size(words)], eol);
    }
    out += fmt::format("\\end{{enumerate}}{0}{0}Some prose between the lists.{0}{0}", eol);
    const auto nested = [&](const auto& self, int depth) -> void {
        out += fmt::format("\\begin{{itemize}}{}", eol);
        for (int i = 0; i < 4; ++i) {
            out += fmt::format("\\item Level {} item {}, {}.{}", depth, i,
                               words[(i + depth) % std::size(words)], eol);
            if (depth < 4 && i % 2 == 1)
                self(self, depth + 1);
        }
        out += fmt::format("\\end{{itemize}}{}", eol);
    };
    nested(nested, 1);
    out += fmt::format("{0}\\begin{{description}}{0}", eol);
    for (int i = 0; i < 6; ++i)
        out += fmt::format("\\item[Term {}] {}.{}", i, words[(i + 2) % std::size(words)], eol);
    out += fmt::format("\\end{{description}}{0}", eol);
    out += fmt::format("{0}\\end{{document}}{0}", eol);
    return out;
}

TEST_F(ParagraphReuseTest, KeysInLongListsBuildTheRowThatBuildingItAfreshBuilds) {
    static constexpr std::string_view inserts[] = {
        "a", "xy ", " ", "$z^2$", "\\(w\\)", "\\ref{lem:a}", "\\emph{new}", "% note\n",
    };
    show([](Context&) { return div().into_element(); });
    for (const std::string_view eol : {std::string_view("\n"), std::string_view("\r\n")}) {
        std::mt19937 random(static_cast<std::uint32_t>(eol.size() * 104729));
        source = lists(eol);
        const std::size_t first = source.find("\\item");
        // The end of the line of a random item: where the caret goes in the list.
        const auto some_item = [&] {
            std::vector<std::size_t> items;
            for (std::size_t at = source.find("\\item", first); at != std::string::npos;
                 at = source.find("\\item", at + 1))
                items.push_back(at);
            const std::size_t at = items[random() % items.size()];
            return source.find(eol, at);
        };
        std::size_t caret = some_item();
        sync(caret);
        std::vector<std::pair<std::string, std::size_t>> undo;
        // How many nodes with text the list's row took from the build before, and how many of them were
        // formulas and chips: the test must reach the reuse.
        std::size_t taken = 0;
        std::size_t objects = 0;
        // How many items it took whole, as the view kept them.
        std::size_t items_taken = 0;
        std::size_t stamps_kept = 0;
        std::vector<std::shared_ptr<const Built>> last;
        for (int key = 0; key < 160; ++key) {
            const std::string where = fmt::format("{} key {}", eol.size() == 1 ? "LF" : "CRLF", key);
            const int what = static_cast<int>(random() % 20);
            const std::string before = source;
            if (what < 8) {
                std::string text(inserts[random() % std::size(inserts)]);
                if (eol.size() == 2 && text.ends_with('\n'))
                    text.insert(text.size() - 1, "\r");
                source.insert(caret, text);
                caret += text.size();
            } else if (what < 10) {
                // Enter at the end of an item: a new item.
                const std::string item = fmt::format("{}\\item ", eol);
                source.insert(caret, item);
                caret += item.size();
            } else if (what < 12) {
                // Backspace at an item's start joins it to the item above.
                const std::size_t at = source.rfind(fmt::format("{}\\item ", eol), caret);
                if (at != std::string::npos && at > first) {
                    source.erase(at, eol.size() + 6);
                    caret = at;
                }
            } else if (what < 14 && (ascii::is_alpha(source[caret - 1]) || source[caret - 1] == ' ')) {
                // Backspace over a letter of the item; the editor takes a formula or a chip whole.
                source.erase(caret - 1, 1);
                --caret;
            } else if (what < 15) {
                // A formula or a reference near the caret deleted whole.
                const std::size_t from = source.find_first_of("$\\", caret);
                const std::size_t to =
                    from == std::string::npos ? from : source.find_first_of("$}", from + 1);
                if (to != std::string::npos && to < source.find("\\end{document}") &&
                    source.compare(from, 4, "\\end") != 0 && source.compare(from, 6, "\\begin") != 0 &&
                    source.compare(from, 5, "\\item") != 0)
                    source.erase(from, to + 1 - from);
            } else if (what < 17 && !undo.empty()) {
                std::tie(source, caret) = undo.back();
                undo.pop_back();
                sync(caret);
                continue;
            } else if (what < 19) {
                caret = some_item();
            } else {
                typeset();
            }
            if (source != before)
                undo.emplace_back(before, caret);
            sync(caret);
            last.resize(doc.chunks().size());
            for (std::size_t chunk = 0; chunk < doc.chunks().size(); ++chunk) {
                const auto kept = rows_.built(doc, chunk, assets, palette);
                const bool list = std::ranges::any_of(kept->items, [](const RenderItem& item) {
                    const auto* block = std::get_if<item::Block>(&item);
                    return block && block->node.is<text::ListBlock>();
                });
                if (list && last[chunk] && last[chunk] != kept) {
                    EXPECT_FALSE(shares_states(*last[chunk], *kept)) << where;
                    taken += shared_texts(*last[chunk], *kept);
                    objects += shared_objects(*last[chunk], *kept);
                    items_taken += kept->items_taken;
                    stamps_kept += expect_stamps_hold(*last[chunk], *kept, where);
                }
                const Built fresh = built(chunk);
                expect_same(*kept, fresh, fmt::format("{}, chunk {}", where, chunk));
                if (HasFatalFailure())
                    return;
                last[chunk] = kept;
            }
        }
        EXPECT_GT(taken, 3000U);
        EXPECT_GT(objects, 1000U);
        EXPECT_GT(items_taken, 2000U);
        EXPECT_GT(stamps_kept, 1000U);
    }
}

TEST_F(ParagraphReuseTest, KeysInALongTableBuildTheRowThatBuildingItAfreshBuilds) {
    // Mostly letters in a cell's content; now and then a mark that shapes the grid, typed and taken back.
    static constexpr std::string_view marks[] = {
        "&", "\\\\", "{", "}", "$w$", "\\multicolumn{2}{c}{m}", "\\hline ", "\\emph{x}",
    };
    show([](Context&) { return div().into_element(); });
    std::mt19937 random(7877);
    source = "\\documentclass{article}\n\\begin{document}\n\nBefore.\n\n\\begin{table}\n\\centering\n"
             "\\begin{tabular}{|l|c|r|}\n\\hline\n";
    for (int r = 0; r < 60; ++r) {
        if (r % 9 == 4)
            source += fmt::format("\\multicolumn{{2}}{{c}}{{joined {}}} & tail \\\\ \\hline\n", r);
        else
            source += fmt::format("cell{} words & ${}+x$ & note \\emph{{{}}} \\\\ \\hline\n", r, r, r);
    }
    source += "\\end{tabular}\n\\caption{Values}\n\\end{table}\n\nAfter.\n\\end{document}\n";
    const auto some_cell = [&] {
        const auto at = source.find("words", random() % source.size());
        return at == std::string::npos ? source.find("words") + random() % 6 : at + random() % 6;
    };
    std::size_t caret = some_cell();
    sync(caret);
    std::optional<std::pair<std::string, std::size_t>> undo;
    std::size_t unasked = 0;
    std::vector<std::shared_ptr<const Built>> last;
    for (int key = 0; key < 150; ++key) {
        const std::string where = fmt::format("key {}", key);
        const int what = static_cast<int>(random() % 20);
        if (undo && what < 14) {
            std::tie(source, caret) = *std::exchange(undo, std::nullopt);
        } else if (what < 10) {
            source.insert(caret, 1, static_cast<char>('a' + random() % 26));
            ++caret;
        } else if (what < 13 && ascii::is_alpha(source[caret - 1])) {
            source.erase(--caret, 1);
        } else if (what < 15) {
            caret = some_cell();
        } else if (what < 19) {
            undo.emplace(source, caret);
            const auto mark = marks[random() % std::size(marks)];
            source.insert(caret, mark);
            caret += mark.size();
        } else {
            typeset();
        }
        sync(caret);
        last.resize(doc.chunks().size());
        for (std::size_t chunk = 0; chunk < doc.chunks().size(); ++chunk) {
            const auto kept = rows_.built(doc, chunk, assets, palette);
            if (kept->has_table && last[chunk] && last[chunk] != kept)
                unasked += kept->paragraphs_unasked;
            expect_same(*kept, built(chunk), fmt::format("{}, chunk {}", where, chunk));
            if (HasFatalFailure())
                return;
            last[chunk] = kept;
        }
    }
    // The cells of the rows that a key left alone were taken whole from the build before.
    EXPECT_GT(unasked, 5000U);
}

TEST_F(ParagraphReuseTest, AnItemMadeOrJoinedInAListTakesTheItemsAfterItFromTheLastBuild) {
    // An Enter that makes an item and a Backspace that joins two move every leaf after them; undone, they
    // move them back. The items after the edit are still the last build's nodes, formulas and chips too.
    show([](Context&) { return div().into_element(); });
    for (const std::string_view eol : {std::string_view("\n"), std::string_view("\r\n")}) {
        source = lists(eol);
        const std::size_t item = source.find(fmt::format("{}\\item Item 8 ", eol));
        const std::string enter = fmt::format("{}\\item new", eol);
        const std::string joined = fmt::format("{}\\item Item 9 ", eol);
        std::size_t caret = source.find(eol, item + 1);
        sync(caret);
        const std::size_t index = chunk("\\begin{enumerate}");
        // With every formula typeset, the items taken again the second time are taken without asking for
        // their formulas' pictures again: each is still the one given.
        std::shared_ptr<const Built> last = rows_.built(doc, index, assets, palette);
        typeset();
        last = rows_.built(doc, index, assets, palette);
        // Undo gives back the text as it was, the caret where it stood.
        std::vector<std::pair<std::string, std::size_t>> undone;
        const auto edit = [&](auto change) {
            return [&, change] {
                undone.emplace_back(source, caret);
                change();
            };
        };
        const auto back = [&] {
            std::tie(source, caret) = undone.back();
            undone.pop_back();
        };
        struct Step {
            std::string_view what;
            std::function<void()> edit;
        };
        const Step steps[] = {
            {"enter", edit([&] {
                 source.insert(caret, enter);
                 caret += enter.size();
             })},
            {"undo enter", back},
            {"redo enter", edit([&] {
                 source.insert(caret, enter);
                 caret += enter.size();
             })},
            {"join", edit([&] {
                 caret = source.find(joined);
                 source.erase(caret, eol.size() + 6);
             })},
            {"undo join", back},
            {"undo enter again", back},
        };
        for (const Step& step : steps) {
            const std::string where = fmt::format("{}, {}", eol.size() == 1 ? "LF" : "CRLF", step.what);
            step.edit();
            sync(caret);
            std::shared_ptr<const Built> kept = rows_.built(doc, index, assets, palette);
            expect_same(*kept, built(index), where);
            if (HasFatalFailure())
                return;
            EXPECT_FALSE(shares_states(*last, *kept)) << where;
            // The nodes of the items about the edit alone are made again.
            EXPECT_LE(nodes_of(*kept).size() - shared_nodes(*last, *kept), 12U) << where;
            EXPECT_GT(shared_objects(*last, *kept), 20U) << where;
            // And only those items are built: the others, which the view took as they were, are taken with
            // their paragraphs as they stand, not matched node by node again, each the list of nodes whole.
            EXPECT_LE(kept->items_built, 4U) << where;
            EXPECT_GE(shared_lists(*last, *kept), 20U) << where;
            // Their numbers too, those after the edit the ones their neighbours had.
            EXPECT_GE(shared_markers(*last, *kept), 20U) << where;
            EXPECT_GE(kept->items_taken, 20U) << where;
            EXPECT_GE(expect_stamps_hold(*last, *kept, where), 20U) << where;
            if (step.what != steps[0].what)
                EXPECT_GE(kept->paragraphs_unasked, 20U) << where;
            last = std::move(kept);
        }
        // A formula of items after the edit dropped from the pictures, as one that others crowded out is:
        // those items ask for it again, as a fresh build does, and wait for its picture.
        std::optional<std::uint64_t> formula;
        const auto shown = paragraphs(*last);
        for (auto paragraph = shown.rbegin(); paragraph != shown.rend() && !formula; ++paragraph) {
            for (const Atom* atom : atoms(**paragraph)) {
                if (const auto* math = atom ? std::get_if<atom::Math>(atom) : nullptr)
                    formula = math->key;
            }
        }
        ASSERT_TRUE(formula);
        assets.update([&](Assets& self) { self.drawn.erase(*formula); });
        source.insert(caret, enter);
        sync(caret + enter.size());
        const std::shared_ptr<const Built> kept = rows_.built(doc, index, assets, palette);
        expect_same(*kept, built(index),
                    fmt::format("{}, a formula dropped", eol.size() == 1 ? "LF" : "CRLF"));
        EXPECT_TRUE(std::ranges::binary_search(kept->waiting, *formula));
        EXPECT_GE(kept->paragraphs_unasked, 12U);
    }
}

TEST_F(ParagraphReuseTest, AParagraphPartedOrJoinedAgainTakesTheNodesOfTheRowsItCameFrom) {
    // An Enter that parts a long paragraph makes its second half a chunk of its own, and the Backspace that
    // joins the halves again takes that chunk away: each new row takes the nodes of the builds it came from,
    // whichever half is built first, and is what a fresh build is.
    show([](Context&) { return div().into_element(); });
    for (const std::string_view eol : {std::string_view("\n"), std::string_view("\r\n")}) {
        for (const bool second_first : {false, true}) {
            const std::string where = fmt::format("{}{}", eol.size() == 1 ? "LF" : "CRLF",
                                                  second_first ? ", second half first" : "");
            RowCache rows;
            source = book(eol, 120);
            const std::size_t first_line = source.find("Let $f");
            const std::size_t middle =
                first_line + (source.find(fmt::format("{0}{0}", eol), first_line) - first_line) / 2;
            const std::size_t cut = source.find("since the estimate", middle);
            sync(cut);
            const std::size_t index = chunk("Let $f");
            const std::size_t chunks = doc.chunks().size();
            const std::shared_ptr<const Built> whole = rows.built(doc, index, assets, palette);

            source.insert(cut, eol);
            sync(cut + eol.size());
            ASSERT_EQ(doc.chunks().size(), chunks + 1) << where;
            std::shared_ptr<const Built> halves[2];
            for (const std::size_t half : second_first ? std::vector{1, 0} : std::vector{0, 1})
                halves[half] = rows.built(doc, index + half, assets, palette);
            for (const std::size_t half : {0, 1}) {
                expect_same(*halves[half], built(index + half), fmt::format("{}, half {}", where, half));
                if (HasFatalFailure())
                    return;
                EXPECT_FALSE(shares_states(*whole, *halves[half])) << where;
                EXPECT_LE(nodes_of(*halves[half]).size() - shared_nodes(*whole, *halves[half]), 4U)
                    << where << ", half " << half;
            }
            EXPECT_GT(shared_objects(*whole, *halves[1]), 100U) << where;

            source.erase(cut, eol.size());
            sync(cut);
            ASSERT_EQ(doc.chunks().size(), chunks) << where;
            const std::shared_ptr<const Built> joined = rows.built(doc, index, assets, palette);
            expect_same(*joined, built(index), fmt::format("{}, joined", where));
            if (HasFatalFailure())
                return;
            auto held = nodes_of(*halves[0]);
            held.merge(nodes_of(*halves[1]));
            std::size_t made = 0;
            for (const auto* node : nodes_of(*joined))
                made += held.contains(node) ? 0 : 1;
            EXPECT_LE(made, 4U) << where << ", joined";
            EXPECT_GT(shared_objects(*halves[1], *joined), 100U) << where;
            EXPECT_FALSE(shares_states(*halves[1], *joined)) << where;
        }
    }
}

TEST_F(ParagraphReuseTest, ReferencesAndCitationsTakenFromTheLastBuildShowTheNextCompilesNumbers) {
    // A paragraph with no formula, whose chips are all taken from the build before when a letter is typed:
    // the numbers and keys of a compile that follows must reach them as they reach a fresh build.
    show([](Context&) { return div().into_element(); });
    const auto compiled = [&](std::string_view aux, std::set<std::string> keys) {
        auto labels = std::make_shared<const latex::labels::Labels>(latex::labels::Labels::parse(aux));
        assets.update([&](Assets& self) {
            self.set_numbers(latex::labels::Numbers{labels, nullptr, false});
            self.set_cite_keys(std::make_shared<const std::set<std::string>>(std::move(keys)));
        });
    };
    const auto chips = [](const Built& built) {
        std::vector<std::string> out;
        for (const auto* paragraph : paragraphs(built)) {
            for (const Atom* atom : atoms(*paragraph)) {
                if (const auto* chip = atom ? std::get_if<atom::Chip>(atom) : nullptr)
                    out.push_back(chip->shown + (chip->number ? "=" + chip->number->text : ""));
            }
        }
        return out;
    };
    for (const std::string_view eol : {"\n", "\r\n"}) {
        rows_.clear();
        compiled("\\newlabel{s:a}{{1}{1}}\n", {"k1"});
        std::string prose;
        for (int i = 0; i < 12; ++i)
            prose +=
                fmt::format("Words of line {} see Section~\\ref{{s:a}} and \\cite{{k1, k2}} here.{}", i, eol);
        source = fmt::format(
            "\\documentclass{{article}}{0}\\begin{{document}}{0}{0}{1}{0}\\end{{document}}{0}", eol, prose);
        std::size_t caret = source.find("line 6") + 4;
        sync(caret);
        const std::size_t index = chunk("Words");
        const auto first = rows_.built(doc, index, assets, palette);
        source.insert(caret, "x");
        sync(++caret);
        const auto typed = rows_.built(doc, index, assets, palette);
        ASSERT_GT(shared_objects(*first, *typed), 20U) << "the chips are taken";
        expect_same(*typed, built(index), "typed");
        compiled("\\newlabel{s:a}{{4.2}{7}}\n", {"k1", "k2"});
        const auto after = rows_.built(doc, index, assets, palette);
        expect_same(*after, built(index), "compiled");
        const auto shown = chips(*after);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), "s:a=4.2");
        EXPECT_EQ(std::ranges::count(shown, std::string("k1, k2")), 12);
    }
}

TEST_F(ParagraphReuseTest, TheSameTextInAnotherStyleOrFormulaIsBuiltAgain) {
    show([](Context&) { return div().into_element(); });
    struct Case {
        std::string_view before;
        std::string_view after;
    };
    // Each paragraph is long enough that most of it is taken from the build before.
    static constexpr Case cases[] = {
        {"Alpha \\textbf{beta} gamma $x$ delta.", "Alpha beta gamma $x$ delta."},
        {"Alpha beta gamma $x$ delta.", "Alpha \\emph{beta} gamma $x$ delta."},
        {"Alpha \\emph{beta} gamma $x$ delta.", "Alpha \\textbf{beta} gamma $x$ delta."},
        {"Alpha \\textbf{\\emph{beta}} gamma $x$ delta.", "Alpha \\emph{beta} gamma $x$ delta."},
        {"Alpha \\emph{beta} gamma $x$ delta.", "Alpha \\textsc{beta} gamma $x$ delta."},
        {"Alpha beta gamma $x$ delta.", "Alpha beta gamma $y$ delta."},
        {"Alpha beta gamma $x$ delta.", "Alpha beta gamma \\(x\\) delta."},
        {"Alpha beta gamma $x$ delta.", "Alpha beta gamma $$x$$ delta."},
        {"Alpha beta % gamma $x$\ndelta.", "Alpha beta gamma $x$\ndelta."},
        {"See \\ref{a} and $x$ here.", "See \\ref{b} and $x$ here."},
    };
    // In a paragraph of hundreds of nodes too, which are matched with the segments they were made for.
    std::string tail;
    for (const int lines : {1, 60})
        for (const auto& [before, after] : cases) {
            tail.clear();
            for (int line = 0; line < lines; ++line)
                tail += " Then $a^2$ and $b^2$, with \\emph{more} prose after them.";
            const auto text = [&](std::string_view paragraph) {
                return fmt::format(
                    "\\documentclass{{article}}\n\\begin{{document}}\n\n{}{}\n\n\\end{{document}}\n",
                    paragraph, tail);
            };
            rows_.clear();
            source = text(before);
            sync(source.find("Then"));
            std::size_t prose = chunk(before.substr(0, 3));
            (void)rows_.built(doc, prose, assets, palette);
            typeset();
            (void)rows_.built(doc, prose, assets, palette);
            source = text(after);
            sync(source.find("Then"));
            prose = chunk(after.substr(0, 3));
            const auto kept = rows_.built(doc, prose, assets, palette);
            expect_same(*kept, built(prose), fmt::format("{} after {} lines", after, lines));
        }
}

}  // namespace
}  // namespace quorbin::application::visual::rows::test
