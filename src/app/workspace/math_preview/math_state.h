#pragma once

#include "app/common/rerun.h"
#include "app/visual/assets.h"
#include "app/workspace/math_preview/math_preview.h"
#include "app/workspace/stamped.h"
#include "latex/document/preamble_files.h"
#include "math/equation.h"
#include "math/preamble.h"
#include "platform/entity/subscription.h"
#include "platform/task/task.h"
#include "support/line_list.h"
#include "support/rope.h"
#include "support/shared_string.h"
#include "tamsi/base/input/display/spacer_map.h"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the preview keeps between passes, which only the sources of math_preview/ see.
namespace quorbin::application::math_preview {

/// What the main document's preamble gives the pictures.
struct MainPreamble {
    /// The preamble lines that pictures need.
    std::string lines;
    /// The text before `\begin{document}`, or all of it; once gathered, with the project files that it reads.
    std::string head;
    /// When the main document is the open file: its own text before `\begin{document}`, which `head` was
    /// gathered from.
    std::optional<std::string> from_head;

    static MainPreamble from_source(std::string_view text);
    bool operator==(const MainPreamble&) const = default;
};

/// The files that the main document's preamble reads, and what was gathered of them last.
struct PreambleFiles {
    /// As last read from disk, by project path; null for a file that is not there. The open file is read
    /// from its editor instead, since its text there is what the user sees and what a compile will save.
    std::map<std::string, std::shared_ptr<const latex::PreambleFile>, std::less<>> read;
    /// Counts the changes of `read`.
    std::uint64_t epoch = 0;
    /// The main document's head, found once for each text of it.
    std::shared_ptr<const latex::PreambleFile> head;
    /// The open file as the last gathering read it, and the version of its text.
    std::string open_path;
    std::uint64_t open_version = 0;
    std::shared_ptr<const latex::PreambleFile> open;

    /// What the last gathering made, and of what.
    struct Last {
        std::string main;
        std::shared_ptr<const latex::PreambleFile> head;
        std::uint64_t epoch = 0;
        std::string open_path;
        std::uint64_t open_version = 0;
        latex::GatheredPreamble gathered;
        MainPreamble preamble;
    };
    std::optional<Last> last;

    /// Whether the last gathering looked at `path`.
    bool looked_at(std::string_view path) const;
    /// Forgets what was read of `paths`; says whether the last gathering looked at any of them.
    bool forget(std::span<const std::string_view> paths);
};

/// A formula with the picture drawn under it, if any, or else why TeX drew none.
struct Shown {
    math::Equation equation;
    std::optional<visual::InkedFormula> picture;
    std::optional<SharedString> failure;
};

/// What a formula puts under the line on which it ends.
struct PictureRows {
    /// None while no picture is known; without a failure either, there are no rows.
    std::optional<visual::InkedFormula> picture;
    /// TeX's first error, in one row, where no picture could be drawn.
    std::optional<SharedString> failure;
    size_t rows = 0;

    bool shows() const { return picture || failure; }
};

/// One for each formula that the preview shows, in the order of `MathState::shown`, on the line on which it
/// ends in the text as it is now.
using PicturesByLine = LineList<PictureRows>;

/// What the rows under the pictures were counted for: a picture wider than the room is drawn narrowed, and so
/// lower.
struct RowsCounted {
    /// None before the editor was laid out.
    std::optional<float> room;
    /// The width of the widest picture.
    float widest = 0;
};

/// Hands the editor the rows under the formulas that have pictures.
class PreviewSpacers final : public tamsi::base::input::SpacerProvider {
public:
    std::vector<tamsi::base::input::Spacer> spacers(Range lines) override;

    /// They move with the lines that edits add or take away until the formulas are looked for again.
    PicturesByLine formulas;
    RowsCounted counted;
};

/// Where the pictures of a file stood when it was last shown, kept beside them in the cache folder: the file
/// opened again has them in its first frame, while its formulas are looked for, so that its rows do not move
/// under the reader once they are found.
struct KeptPlaces {
    /// Of the text that they stood in.
    std::uint64_t text = 0;
    /// Of the preamble that the pictures were typeset with.
    std::uint64_t preamble = 0;
    /// The project's main document then.
    std::string main;
    /// A project file that the preamble was gathered from, and the digest of its text; of the main document,
    /// when it is not the open file, the digest of its text before `\begin{document}`. None for a file that
    /// was not there, since one made there since would be read.
    struct Source {
        std::string path;
        std::optional<std::uint64_t> digest;
        bool operator==(const Source&) const = default;
    };
    /// Every file that the preamble read or looked for, but the open one, whose text is `text`: while they
    /// are being read again for a file just opened, the same files and the same text make the same preamble.
    /// None when they were not all known, and the pictures are shown only once the preamble is.
    std::optional<std::vector<Source>> sources;
    /// That their rows were counted in, at the editor's font size then: rows counted at another would leave a
    /// picture over the text under it, or a gap, until the search.
    float line_height = 0;
    float font_size = 0;
    struct Formula {
        /// The line on which it ends.
        size_t line = 0;
        std::uint64_t key = 0;
        bool operator==(const Formula&) const = default;
    };
    /// In the order of their lines.
    std::vector<Formula> formulas;

    bool operator==(const KeptPlaces&) const = default;
    std::string serialised() const;
    /// None for anything that `serialised` did not write.
    static std::optional<KeptPlaces> parse(std::string_view bytes);
};

/// The same for equal texts however their pieces lie.
std::uint64_t text_digest(const Rope& text);
std::uint64_t text_digest(std::string_view text);

/// The open text's head before its `\begin{document}`, as read from a version of the text.
struct HeadRead {
    std::uint64_t generation = 0;
    /// How far into the text the reading looked: an edit past there leaves the head as it was.
    size_t reach = 0;
    std::string head;
};

/// The preview's share of the workspace.
struct MathState {
    /// Its own pictures, apart from the visual editor's.
    Entity<visual::Assets> assets;
    std::vector<math::Equation> equations;
    std::vector<Shown> shown;
    /// Whether `equations` were found since `shown` was last made of them: until then, the lines on which
    /// they end are those of the text they were found in, and afterwards those of `spacers`.
    bool found = false;
    /// Whether a search of the open text has been shown since it was opened: till then, no pictures move with
    /// its edits.
    bool searched = false;
    /// Also what the overlay draws: a frame tints and draws only the pictures of the lines that it lays out.
    std::shared_ptr<PreviewSpacers> spacers = std::make_shared<PreviewSpacers>();
    /// How many pictures the last frame that drew the overlay had on screen.
    std::shared_ptr<size_t> on_screen = std::make_shared<size_t>(0);
    /// The version of the open text that `shown` was last found in or followed to. Another file's text is
    /// another version; a file that only moved keeps its own, and its rows stay until it is searched again.
    std::uint64_t followed_text = 0;
    /// The 700 ms wait after typing.
    Task<> math_task;
    /// The search for formulas.
    Rerun finding;
    /// Keeps what it read of the open text, for the next search to read only what changed.
    std::shared_ptr<math::FormulaFinder> finder = std::make_shared<math::FormulaFinder>();
    Task<> preamble_task;
    Task<> fit_task;
    /// Read from disk when the open file is another one; none until then, and after it changed.
    Stamped<std::optional<MainPreamble>> main_preamble;
    PreambleFiles files;
    math::Preamble preamble;
    std::string preamble_head;
    /// The theorems that `preamble_head` declares.
    latex::projection::TheoremNames theorems;
    /// The last reading of the open text's head, which the wait after typing reuses.
    std::optional<HeadRead> head_read;
    std::optional<std::string> preamble_from_head;
    std::vector<Subscription> kept;
    /// The version of the text that `equations` were found in; edits since move them, but a formula typed
    /// into keeps the picture of what it was.
    std::uint64_t found_in = 0;
    /// What was last written for the open file, less its text's digest, with the version of the text.
    std::optional<std::pair<std::uint64_t, KeptPlaces>> kept_places;
};

/// Whether anything changed.
bool apply_preamble(Workspace& workspace, const MainPreamble& main);

/// The pictures of `old` that carry over to `equations`: those of unchanged formulas before and after the
/// edit, and that of the one formula being edited.
std::vector<std::optional<visual::InkedFormula>> earlier_pictures(std::span<const Shown> old,
                                                                  std::span<const math::Equation> equations);

/// Rows for pictures of `height` at a line height.
size_t spacer_rows(float picture_height, float line_height);

}  // namespace quorbin::application::math_preview
