#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/atom.h"
#include "app/visual/rows/build.h"
#include "latex/projection/projection.h"
#include "testing/temporary_folder.h"
#include "ui_testing/component_test.h"

#include <string>

namespace quorbin::application::visual::rows::test {

namespace projection = latex::projection;
namespace text = tamsi::base::text;

/// A document in a projection, with a picture entity that never typesets.
class RowsTest : public quorbin::test::ComponentTest {
protected:
    RowsTest();

    /// Makes `source` the document, with the caret at `caret` (its end by default).
    void open(std::string source, std::optional<std::size_t> caret = std::nullopt);
    /// The chunk whose text starts with `prefix`.
    std::size_t chunk(std::string_view prefix) const;
    Built built(std::size_t chunk);
    Built built(std::string_view prefix) { return built(chunk(prefix)); }

    quorbin::test::TemporaryFolder cache;
    Entity<Assets> assets;
    projection::Projection doc;
    std::string source;
    std::uint64_t version = 0;
    Palette palette;
};

/// The one block of an item that holds a block.
const BlockNode& only(const Built& built, std::size_t item = 0);
/// The text of a paragraph's nodes, atoms as U+FFFC.
std::string shown(const text::Paragraph& paragraph);
/// The atoms of a paragraph, in order.
std::vector<const Atom*> atoms(const text::Paragraph& paragraph);

}  // namespace quorbin::application::visual::rows::test
