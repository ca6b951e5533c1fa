#pragma once

#include "app/visual/assets.h"
#include "app/visual/find/title_hits.h"
#include "app/visual/rows/numbers.h"
#include "latex/labels/numbers.h"
#include "latex/projection/construct.h"
#include "support/shared_string.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The payload of an atom: a construct that a paragraph shows closed, as one object in its line.
namespace quorbin::application::visual::rows {

/// The node kind of atoms.
inline constexpr const char* atom_kind = "quorbin-atom";
/// `atom_kind` as the one string that the nodes of all atoms share: a paragraph of thousands of them is
/// matched against its last build and drawn by that name, which is then read from one place.
const SharedString& atom_name();
/// The node kind of the live preview under a display formula being edited.
inline constexpr const char* preview_kind = "quorbin-math-preview";
/// The node kind of the notice above a construct shown as LaTeX.
inline constexpr const char* banner_kind = "quorbin-banner";
/// The node kind of the title line of a statement, a proof or a frame that stands in a list or a quotation.
inline constexpr const char* callout_title_kind = "quorbin-callout-title";

/// The payload of a callout's title line: "Lemma 1." or "Theorem 2 (Zorn).".
struct CalloutTitle {
    std::string text;
    bool italic = false;
    /// Its number is from a compile older than the sources.
    bool stale = false;

    bool operator==(const CalloutTitle&) const = default;
};

namespace atom {
struct Chip {
    latex::projection::Chip chip = latex::projection::Chip::Citation;
    std::string shown;
    std::optional<latex::labels::Number> number;

    bool operator==(const Chip&) const = default;
};
/// A footnote or an endnote.
struct Note {
    bool operator==(const Note&) const = default;
};
struct Chemistry {
    std::string text;

    bool operator==(const Chemistry&) const = default;
};
struct Math {
    bool display = false;
    /// From the picture's bottom up to the formula's baseline, in pixels.
    float depth = 0;
    std::string source;
    numbers::Tags tags;
    Slot<Picture> picture;
    /// Of `source` in the picture entity.
    std::uint64_t key = 0;

    bool operator==(const Math&) const = default;
};
struct Figure {
    /// Of the line width.
    std::optional<float> width;
    FigurePreview preview;

    bool operator==(const Figure&) const = default;
};
struct Title {
    std::string title;
    std::vector<std::string> authors;
    /// The find bar's matches in the title and the authors.
    TitleHits hits;

    bool operator==(const Title&) const = default;
};
struct Text {
    std::string text;

    bool operator==(const Text&) const = default;
};
}  // namespace atom

using Atom =
    std::variant<atom::Chip, atom::Note, atom::Chemistry, atom::Math, atom::Figure, atom::Title, atom::Text>;

}  // namespace quorbin::application::visual::rows
