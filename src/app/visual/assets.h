#pragma once

#include "app/visual/find/title_hits.h"
#include "latex/figures/figure_files.h"
#include "latex/labels/numbers.h"
#include "math/equation.h"
#include "math/mask.h"
#include "math/preamble.h"
#include "math/typeset.h"
#include "os/files.h"
#include "platform/entity/model.h"
#include "platform/paint/color.h"
#include "platform/paint/image.h"
#include "platform/task/clock.h"
#include "platform/task/task.h"
#include "support/bounded.h"
#include "support/function_ref.h"
#include "support/shared_string.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <vector>

namespace quorbin::core {
class Project;
}

// The pictures of formulas, diagrams and figures that the editors draw. Asking never waits: what is not at
// hand is queued, `flush` starts it in the background, and the entity notifies when results have arrived.
namespace quorbin::application::visual {

/// The state of one asked-for picture.
template <typename T>
struct Slot {
    enum class State : std::uint8_t { Pending, Ready, Failed };

    State state = State::Pending;
    std::optional<T> value;           ///< When ready.
    std::optional<SharedString> why;  ///< When failed, if known.

    static Slot pending() { return {}; }
    static Slot ready(T value) { return {State::Ready, std::move(value), std::nullopt}; }
    static Slot failed(std::optional<SharedString> why = std::nullopt) {
        return {State::Failed, std::nullopt, std::move(why)};
    }
    bool is_pending() const { return state == State::Pending; }
    bool is_ready() const { return state == State::Ready; }
    bool is_failed() const { return state == State::Failed; }

    bool operator==(const Slot&) const = default;
};

/// Something ready to draw, in logical pixels.
struct Picture {
    SharedImage image;
    /// Heights of the equation numbers.
    std::shared_ptr<const std::vector<float>> marks = std::make_shared<std::vector<float>>();
    Size size;

    /// `scale` is in device pixels a logical one.
    static Picture from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
                             float scale);

    /// The same picture: its pixels are not compared.
    bool operator==(const Picture& other) const {
        return image == other.image && marks == other.marks && size == other.size;
    }
};

/// A typeset formula and the colour that it is to be drawn in, not yet tinted. It holds the mask's byte a
/// pixel, shared with the entity's own copy, where a picture holds four: a book has a thousand display
/// formulas, of which a screen shows a few. `Assets::picture` tints it when it is drawn.
struct InkedFormula {
    std::uint64_t key = 0;
    math::mask::Mask mask;
    math::mask::Rgb colour{};
    /// In logical pixels.
    Size size;
};

/// A typeset formula or diagram. A math formula with a TeX error still has its picture, with the error.
struct Drawn {
    math::mask::Mask mask;
    std::optional<math::PageError> error;
};

/// The colour and text size that a picture is drawn in.
struct Ink {
    Rgba colour;
    float text_size = 13;

    math::mask::Rgb rgb() const;
};

/// The live preview of a display formula that is being edited.
struct LiveMath {
    enum class State : std::uint8_t {
        Ready,    ///< `picture` is of the present source.
        Earlier,  ///< `picture` is the chunk's last good one.
        Waiting,  ///< Nothing to show.
        Failed,   ///< Typesetting failed with `message`; `picture` is the last good one, if any.
    };
    State state = State::Waiting;
    std::optional<Picture> picture;
    /// Whether the present source is being typeset.
    bool pending = false;
    SharedString message;

    bool operator==(const LiveMath&) const = default;
};

/// The math tooltip's answer.
struct Glance {
    enum class State : std::uint8_t { Ready, Pending, Failed };
    State state = State::Pending;
    std::optional<Picture> picture;
    std::optional<SharedString> why;
};

/// What a figure shows.
struct FigurePreview {
    enum class State : std::uint8_t {
        Ready,    ///< `picture`.
        Svg,      ///< `path`, which the framework draws itself.
        Pending,  ///< Still being found or loaded.
        Missing,  ///< Not found, or not loadable.
    };
    State state = State::Pending;
    std::optional<Picture> picture;
    Path path;
    std::string name;

    bool operator==(const FigurePreview&) const = default;
};

/// Which file an `\includegraphics` name denotes.
struct ResolveSlot {
    enum class State : std::uint8_t { Pending, Found, Missing };
    State state = State::Pending;
    Path path;
    std::optional<os::FileTime> modified;

    bool is_pending() const { return state == State::Pending; }
};

/// Typesets a preamble and equations in a folder, at a scale, until stopped.
using Typesetter = std::function<Result<std::vector<math::Typeset>>(
    const Path& folder, std::string_view preamble, std::span<const math::Equation>, float scale,
    std::stop_token stop)>;
/// The TeX program that the typesetter runs under a preamble, by which a formula's kept error is told from
/// another program's.
using TeXProgram = std::function<std::optional<std::string>(std::string_view preamble)>;

/// What background typesetting was asked for.
struct Request {
    std::optional<std::uint64_t> chunk;
    math::Equation equation;
    math::Preamble preamble;
    std::uint64_t key = 0;
    float size = 0;  ///< The text size divided by 10.
    bool tip = false;
    /// The colour that the picture is drawn in as soon as it is typeset: the worker tints it too, so that the
    /// frame that shows it does not.
    std::optional<math::mask::Rgb> tint;
    /// The preview of a display being edited as source, which waits while it lies out of view.
    bool live = false;
    /// A preview asked for out of view holds its source as it stands in `equation`, to be read when it is
    /// typeset: each key would otherwise parse the whole display for a picture that no one sees.
    bool unread = false;
    Instant asked{};
};

/// The typesetting run in progress. Dropping it stops it.
struct Running {
    std::optional<std::uint64_t> owner;
    std::vector<std::uint64_t> keys;
    std::stop_source cancel;
    bool tip = false;
    float scale = 1;  ///< The window's, as it was when the run started.

    Running() = default;
    Running(Running&&) = default;
    Running& operator=(Running&&) = default;
    ~Running() { cancel.request_stop(); }
};

/// A figure lookup or load not started yet.
struct FigureJob {
    enum class Kind : std::uint8_t { Resolve, Load };
    Kind kind = Kind::Resolve;
    std::string name;
    latex::figures::ImageFolders folders;
    std::uint64_t key = 0;  ///< The `resolved` digest of the folders, or the figure key.
    Path path;
};

struct ResolvedKey {
    std::uint64_t folders = 0;
    std::string name;

    bool operator==(const ResolvedKey&) const = default;
};

struct TintedKey {
    std::uint64_t formula = 0;
    std::uint32_t colour = 0;

    bool operator==(const TintedKey&) const = default;
};

struct KeyHash {
    size_t operator()(const ResolvedKey& key) const;
    size_t operator()(const TintedKey& key) const;
};

/// The picture entity: what formulas, diagrams and figures look like, from memory, and the requests for what
/// is not known yet. The fields are read by the renderer; change them through the operations.
class Assets final : public Model {
public:
    /// `folder` holds the mask files and the cached figure previews; `scale` is in device pixels a logical
    /// one.
    Assets(Path folder, float scale);

    // Asking. None of these waits.

    /// A formula or diagram of a paragraph. `display` takes the snippet's first picture; otherwise its inline
    /// formula. A chunk keeps its last good picture.
    Slot<Picture> ask_source(std::string_view snippet, bool display, const Ink& ink,
                             std::optional<std::uint64_t> chunk) {
        return ask_source(formula_key(snippet, display, ink.text_size / 10), snippet, display, ink, chunk);
    }
    /// The same, for the snippet's `formula_key`.
    Slot<Picture> ask_source(std::uint64_t key, std::string_view snippet, bool display, const Ink& ink,
                             std::optional<std::uint64_t> chunk);
    /// What `ask_source` gives a formula of no chunk that was asked for before, by its key, without reading
    /// it again; none when nothing is known of it, and it must be asked for. A pending one is not put in
    /// `waiting`: the caller does that when it shows it.
    std::optional<Slot<Picture>> asked(std::uint64_t key, const Ink& ink);
    /// Whether `asked` gives `held` for the formula, as it does for one whose picture has not changed since
    /// it was drawn; without making the picture again when it is the one already tinted.
    bool still_gives(std::uint64_t key, const Ink& ink, const Slot<Picture>& held);
    /// The preview of a display formula being edited in `chunk`.
    LiveMath live_math(std::uint64_t chunk, std::string_view source, const Ink& ink);
    /// The math tooltip's formula, which goes before everything else.
    Glance glance(std::string_view source, const Ink& ink, std::uint64_t chunk);
    /// The formulas of `equations` that are typeset, in order, to be tinted when drawn; everything else that
    /// was queued is dropped, and a run of the same owner for none of them is stopped.
    std::vector<std::optional<InkedFormula>>
    ask_only(std::uint64_t owner, std::span<const math::Equation> equations, const Ink& ink);
    /// Why TeX gave no picture of an equation that `ask_only` asked for, or one that it complained of; none
    /// while it is typeset, once it is drawn well, or where TeX said nothing.
    std::optional<SharedString> failure(const math::Equation& equation, const Ink& ink);
    FigurePreview figure(std::string_view name, const latex::figures::ImageFolders& folders);

    // Drawing.

    Picture picture(std::uint64_t key, const math::mask::Mask& mask, math::mask::Rgb colour);
    Picture picture(const InkedFormula& formula) {
        return picture(formula.key, formula.mask, formula.colour);
    }
    Slot<Picture> pictured(std::uint64_t key, const Slot<Drawn>& slot, const Ink& ink);
    void remember(std::optional<std::uint64_t> chunk, std::uint64_t key, const Drawn& drawn);
    void forget_pending(std::span<const std::uint64_t> keys);
    /// Lets the typeset formulas kept hold twice what those that `ask_only` asked for last weigh.
    void keep_only_asked();

    // What rows show besides pictures. Each bumps `generation` when it changes something.

    void set_numbers(std::optional<latex::labels::Numbers> numbers);
    void set_cite_keys(std::shared_ptr<const std::set<std::string>> keys);
    void set_preamble(math::Preamble preamble);
    /// The find bar's matches in the title block; a change draws the title again, and only the title: it
    /// bumps `title_generation`.
    void set_title_hits(TitleHits hits);
    const TitleHits& title_hits() const { return title_hits_; }
    /// Figure files of the project changed: names are looked up again, so that an image added since shows
    /// and a regenerated one is read again.
    void images_changed();
    /// The window's scale changed: formulas are typeset again at the new one as they are asked for, and what
    /// was made at the old one goes. Notifies.
    void set_scale(float device_scale);
    /// Rebuilds the typesetting preamble from `preamble` and `reqno`. Does not notify.
    void retypeset();

    /// Holds typesetting runs back while the document's preamble is still being gathered, so that no formula
    /// is typeset with one about to be replaced. Released, the formulas queued under another preamble than
    /// the present one are dropped, as their rows ask for them anew, and the others start.
    void hold_runs(bool held);
    /// Starts what was asked for since: the figure jobs, and one typesetting run if none is running nor held.
    /// The preview of a display in `unseen_previews` waits until no key has changed it for a moment. A run
    /// takes the formulas in view first, then the others in the order they were asked for; the first run
    /// after a rest is small, so that it lands about as soon as one formula's would, and the next take more.
    void flush();
    void flush_figures();

    // The formula keys, the same in every run.
    std::uint64_t formula_key(std::string_view source, std::optional<bool> display, float size) const;
    static std::uint64_t figure_key(const Path& path, std::optional<os::FileTime> modified);

    Path folder;
    float scale = 1;
    std::shared_ptr<const core::Project> project;
    Typesetter typesetter;
    TeXProgram tex_program;
    /// Equation numbers on the right.
    bool reqno = true;
    math::Preamble preamble;
    math::Preamble math_preamble;

    Bounded<std::uint64_t, Slot<Drawn>> drawn;
    /// The formulas that `ask_only` asked for last, which `drawn` keeps however many they are.
    std::vector<std::uint64_t> only_asked;
    Bounded<TintedKey, Picture, KeyHash> tinted;
    Bounded<std::uint64_t, std::pair<std::uint64_t, math::mask::Mask>> chunk_masks;
    Bounded<std::uint64_t, Slot<Picture>> figures;
    Bounded<ResolvedKey, ResolveSlot, KeyHash> resolved;
    /// The formulas read while no run could start, which read to an equation.
    Bounded<std::uint64_t, bool> readable;
    std::vector<Request> requests;
    std::vector<FigureJob> figure_jobs;
    std::optional<Running> running;
    std::optional<std::uint64_t> owner;
    bool runs_held = false;
    /// The chunks whose display's preview lies out of the view, as the last frame drew them.
    std::vector<std::uint64_t> unseen_previews;
    /// The formulas that the rows in view wait for, as the last frame drew them: typeset before the others.
    std::vector<std::uint64_t> in_view;
    bool figures_busy = false;
    Task<> watch;
    /// The typesetter is downloading packages.
    bool fetching = false;
    /// When and why the last run failed for every formula at once.
    std::optional<std::pair<Instant, SharedString>> blocked;
    std::uint64_t resolve_epoch = 0;
    std::optional<latex::labels::Numbers> numbers;
    std::shared_ptr<const std::set<std::string>> cite_keys;
    /// Bumped by every change that can alter a drawn row, but for the end of a typesetting run, which alters
    /// only the rows that wait for one of its formulas.
    std::uint64_t generation = 0;
    /// Bumped by every change of the title block's find matches, which alters only the row that shows it.
    std::uint64_t title_generation = 0;
    /// Bumped at the end of every typesetting run.
    std::uint64_t runs = 0;
    /// Whether a run that ended after run `since` typeset one of `keys`.
    bool finished_since(std::uint64_t since, std::span<const std::uint64_t> keys) const;
    /// While a row is built: where the keys of the formulas that it shows no finished picture of are put.
    std::vector<std::uint64_t>* waiting = nullptr;

private:
    /// Calls `read` for the formula only for a key that nothing is known of yet: the other keys of a row are
    /// asked again each time the row is built.
    /// `tint` asks for the picture in `ink`'s colour along with the mask.
    Slot<Drawn> ask(std::uint64_t key, FunctionRef<std::optional<math::Equation>()> read, const Ink& ink,
                    std::optional<std::uint64_t> chunk, bool tip, bool tint = true);
    struct RunResult;
    /// Takes what `result` holds for the caches; the rest is the caller's.
    void finish_run(RunResult& result);
    Task<> run_task_;
    /// Flushes again once the previews held out of view have waited long enough.
    Task<> unseen_task_;
    /// How many formulas the next run may take.
    std::size_t batch_limit_;
    /// The formulas of the last runs, with the run that typeset them, oldest first.
    std::deque<std::pair<std::uint64_t, std::vector<std::uint64_t>>> finished_;
    /// Formulas that were waited for and no longer are, since the last run: they end with the next.
    std::vector<std::uint64_t> forgotten_;
    Task<> figure_task_;
    TitleHits title_hits_;
};

/// Typesets `equations`, bisecting a batch that fails as a whole, so that one formula that breaks the
/// document spares the others. Blocks.
std::vector<Slot<Drawn>> typeset(const Typesetter& typesetter, const Path& folder, std::string_view preamble,
                                 std::span<const math::Equation> equations, float scale,
                                 std::stop_token stop);

/// The preview of a figure file, PDFs from the PNG cache in `cache` when it has them. None for what cannot be
/// read, or would be too large to hold. Blocks.
std::optional<Picture> load_figure(const Path& cache, std::uint64_t key, const Path& path);

}  // namespace quorbin::application::visual
