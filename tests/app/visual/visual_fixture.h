#pragma once

#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "platform/host/raster/rasterizer.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "testing/temporary_folder.h"
#include "ui_testing/component_test.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorbin::application::visual::testing {

/// The whole window, as pixels.
inline std::vector<std::uint32_t> pixels_of(const Scene& scene) {
    const PixelRect whole = scene.pixel_bounds();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(whole.width()) * whole.height());
    Rasterizer().paint(
        scene,
        {reinterpret_cast<std::uint8_t*>(pixels.data()), whole.width(), whole.height(), whole.width() * 4},
        {&whole, 1});
    return pixels;
}

/// A source editor and the visual editor over it, with a folder of their own.
class VisualFixture : public quorbin::test::ComponentTest {
protected:
    /// Pictures kept in the folder, whose typesetter fails every formula, so that none is ever drawn.
    Entity<Assets> untypeset_pictures() const {
        auto pictures = make_entity<Assets>(Path(folder.path()), 1.0f);
        pictures.update([](Assets& assets) {
            assets.typesetter = [](const Path&, std::string_view, std::span<const math::Equation>, float,
                                   std::stop_token) -> Result<std::vector<math::Typeset>> {
                return fail("No TeX here");
            };
        });
        return pictures;
    }

    /// Leaves one caret in the source, at `offset`.
    void set_caret(std::size_t offset) {
        update([&](Context&) {
            source.update([&](tamsi::base::input::InputBaseState& state) {
                tamsi::base::input::set_selected_range_with_direction(state, Range::at(offset));
            });
        });
    }

    quorbin::test::TemporaryFolder folder;
    Entity<tamsi::base::input::InputBaseState> source;
    Entity<editor::VisualEditor> editor;
};

}  // namespace quorbin::application::visual::testing
