/*
 * Sets up a document projection and a picture entity for row tests, and reads built rows back as
 * plain values. A test opens a text first, then finds a chunk by how its source begins and builds
 * it. The free functions take the block, the text or the atoms out of the result.
 */
#include "rows_fixture.h"

#include <gtest/gtest.h>

namespace quorbin::application::visual::rows::test {

RowsTest::RowsTest() {
    assets = make_entity<Assets>(cache / "visual", 1);
    assets.update([](Assets& self) {
        self.typesetter = [](const Path&, std::string_view, std::span<const math::Equation>, float,
                             std::stop_token) -> Result<std::vector<math::Typeset>> {
            return fail("no TeX here");
        };
    });
    palette = Palette{rgb(0x777777), rgb(0x555555), rgb(0x2255cc), {0.1F, 0.1F, 0.1F, 1}, 16};
}

void RowsTest::open(std::string text, std::optional<std::size_t> caret) {
    source = std::move(text);
    const std::size_t at = caret.value_or(source.size());
    doc.sync(++version, [&] { return source; }, latex::projection::At{at}, latex::projection::At{at}, false);
}

std::size_t RowsTest::chunk(std::string_view prefix) const {
    const auto chunks = doc.chunks();
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].span.text(doc.source()).starts_with(prefix))
            return i;
    }
    // Records a failure without ending the test, because a function that returns a value cannot
    // use a fatal assertion. The caller goes on with chunk 0.
    ADD_FAILURE() << "no chunk starts with " << prefix;
    return 0;
}

Built RowsTest::built(std::size_t index) {
    return assets.update([&](Assets& self) { return build(doc, index, self, palette); });
}

const BlockNode& only(const Built& built, std::size_t item) {
    // Static, so that the returned reference outlives the call. An index past the end or an item
    // of another kind gets this empty node; any other result points into `built`, which has to
    // outlive it.
    static const BlockNode none;
    if (item >= built.items.size())
        return none;
    if (const auto* block = std::get_if<item::Block>(&built.items[item]))
        return block->node;
    if (const auto* title = std::get_if<item::TitleBlock>(&built.items[item]))
        return title->node;
    return none;
}

std::string shown(const text::Paragraph& paragraph) {
    std::string out;
    for (const auto& node : paragraph.inlines())
        out += node.custom ? std::string_view("\xEF\xBF\xBC") : std::string_view(node.text);
    return out;
}

std::vector<const Atom*> atoms(const text::Paragraph& paragraph) {
    std::vector<const Atom*> out;
    for (const auto& node : paragraph.inlines()) {
        // The name is checked before the data is read as an `Atom`, so custom nodes of another
        // kind are left out.
        if (node.custom && node.custom->name == atom_kind)
            out.push_back(node.custom->data<Atom>());
    }
    return out;
}

}  // namespace quorbin::application::visual::rows::test
