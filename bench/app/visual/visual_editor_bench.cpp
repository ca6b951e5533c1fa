#include "app/languages/languages.h"
#include "app/visual/assets.h"
#include "app/visual/editor/editor.h"
#include "app/visual/find/find.h"
#include "app/visual/input/spell.h"
#include "benchmarking/documents.h"
#include "benchmarking/target.h"
#include "benchmarking/window_pixels.h"
#include "latex/editing/format.h"
#include "latex/projection/chunk.h"
#include "latex/rules/commands.h"
#include "os/temporary.h"
#include "platform/host/headless/headless_host.h"
#include "platform/window/app.h"
#include "support/log.h"
#include "support/verify.h"
#include "tamsi/base/input/caret.h"
#include "tamsi/base/input/state.h"
#include "tamsi/base/overlay/root.h"
#include "tamsi/component/init.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace quorbin::application::visual::editor {
namespace {

using tamsi::base::input::InputBaseState;

constexpr int window_width = bench::WindowPixels::width;
constexpr int window_height = bench::WindowPixels::height;

/// Shows whichever visual editor it holds.
struct Holder final : View {
    Element render(Context&) override { return editor ? Element(editor) : Element(); }
    Entity<VisualEditor> editor;
};

/// Sorts `times` and reports their median.
void report_median(benchmark::State& state, std::vector<double>& times) {
    std::ranges::sort(times);
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
}

void register_languages_once() {
    static const bool registered = (register_languages(), true);
    (void)registered;
}

/// A window with the visual editor over a source editor holding `document`, its frames turned into pixels.
class VisualWindow {
public:
    explicit VisualWindow(const std::string& document) {
        log::set_level(log::Level::Warn);
        tamsi::init();
        // As the program does: the visual editor colours the LaTeX that it shows as source.
        register_languages_once();
        handle_ =
            *application_.open_window({.bounds = WindowBounds{.bounds = {{}, {window_width, window_height}}}},
                                      [&](Context& context) -> AnyView {
                                          source =
                                              tamsi::base::input::make_editor(context, {"latex", document});
                                          holder = make_entity<Holder>();
                                          return make_entity<tamsi::base::Root>(holder, context);
                                      });
        window_ = &static_cast<HeadlessWindow&>(handle_->get()->host_window());
        source.update(&InputBaseState::focus);
        draw();
    }

    /// A new visual editor, not shown yet, as the workspace makes one for a project.
    void replace_editor() {
        holder.update([&](Holder& self) {
            self.editor = make_entity<VisualEditor>(source, make_entity<Assets>(Path(folder_.path()), 1.0f));
            self.notify();
        });
        draw();
    }

    void switch_on(bool on) {
        holder->editor.update([&](VisualEditor& editor) { editor.activate(on, SyncReason::Outside); });
        draw();
    }

    void update_editor(FunctionRef<void(VisualEditor&, Context&)> change) {
        handle_->update([&](Context& context) {
            holder->editor.update([&](VisualEditor& editor) { change(editor, context); });
        });
        draw();
    }

    void press(Keystroke keystroke) {
        window_->delegate.handle_event(KeyDownEvent{std::move(keystroke)});
        draw();
    }

    void click(Point position, int count) {
        window_->delegate.handle_event(MouseDownEvent{.position = position, .click_count = count});
        window_->delegate.handle_event(MouseUpEvent{.position = position, .click_count = count});
        draw();
    }

    void scroll(float pixels) {
        window_->delegate.handle_event(
            ScrollWheelEvent{{window_width / 2.0f, window_height / 2.0f}, ScrollDelta::pixels(0, -pixels)});
        draw();
    }

    void resize(Size size) {
        window_->placement.bounds.size = size;
        window_->delegate.bounds_changed();
        draw();
    }

    void draw() { pixels_.draw_until_idle(*window_, host_); }

    HeadlessHost host_;
    App application_{host_};
    os::TemporaryFolder folder_ = os::TemporaryFolder::create("quorbin-bench-").value();
    std::optional<WindowHandle> handle_;
    HeadlessWindow* window_ = nullptr;
    bench::WindowPixels pixels_;
    Entity<InputBaseState> source;
    Entity<Holder> holder;
};

/// From the switch to the visual editor until its first screen is in the window's pixels, for a file
/// that the visual editor has not seen yet: the text is cut into chunks, and the rows in view are built.
void switch_to_visual(benchmark::State& state, const std::string& (*document)()) {
    VisualWindow window(document());
    for (auto _ : state) {
        state.PauseTiming();
        window.replace_editor();
        state.ResumeTiming();
        window.switch_on(true);
    }
    bench::set_target(state, document == &bench::paper ? "under 150 ms" : "under 150 ms, in the book");
}

/// On the worker that reads a file which opens in the visual editor, from its text to the projection that the
/// open's frame shows: what the text waits for, after the read, before it is on screen.
void project_opening(benchmark::State& state, const std::string& (*document)()) {
    for (auto _ : state) {
        latex::projection::Projection built = project_opened(latex::projection::Projection(), document());
        benchmark::DoNotOptimize(built);
    }
    bench::set_target(state, document == &bench::paper ? "a part of the 160 ms from the start to the text"
                                                       : "a part of the 300 ms from the start to the text");
}

/// Whether the find bar is open while one types, with a word to find that the document holds often; or,
/// with it closed, whether words are marked misspelled all through the document.
enum class FindBar : std::uint8_t { Closed, Open, Spelled };

/// The marks of every fiftieth word of the source, as the source editor's check would find them.
std::vector<tamsi::base::input::TextDecoration> every_fiftieth_word(const std::string& text) {
    std::vector<tamsi::base::input::TextDecoration> marks;
    std::size_t words = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(' ', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > at && words++ % 50 == 0)
            marks.push_back({Range{at, stop}, {}});
        at = stop + 1;
    }
    return marks;
}

/// Marks every fiftieth word of the source as misspelled, and underlines them in the visual editor.
tamsi::base::input::TextDecorationCollection mark_words(VisualWindow& window) {
    namespace input = tamsi::base::input;
    input::TextDecorationCollection collection;
    window.source.update([&](InputBaseState& state) {
        collection = input::create_decorations_collection(
            state, every_fiftieth_word(window.source->text().to_string()));
    });
    window.update_editor(
        [&](VisualEditor& editor, Context&) { editor.set_spelling(spell::Spelling{nullptr, collection}); });
    return collection;
}

/// The book with a draft near its start hidden in an `\iffalse` block, with an environment and a group that
/// it never closes, as real books keep them.
const std::string& book_with_draft() {
    static const std::string text = [] {
        std::string book = bench::book();
        const std::size_t paragraph = book.find("\n\n", book.find("\\begin{document}"));
        book.insert(paragraph + 2, "\\iffalse\n\\begin{lemma} A draft {\n\n\\fi\n");
        return book;
    }();
    return text;
}

/// The book with a proof near its start not closed yet, as while it is being written: every later
/// environment still closes its own.
const std::string& book_with_open_proof() {
    static const std::string text = [] {
        std::string book = bench::book();
        const std::size_t paragraph = book.find("\n\n", book.find("\\begin{document}"));
        book.insert(paragraph + 2, "\\begin{proof}\nSuppose $x$ were not bounded.\n\n");
        return book;
    }();
    return text;
}

/// Where the keys go: in the middle of a paragraph past the middle of the document, at the end of the
/// proof that ends there, just after the reference that ends its last sentence, at the end of the first
/// line of a hidden draft, in the `\maketitle` that begins the body, or in the last paragraph, the one just
/// before `\end{document}`: the book's last source of its bibliography.
/// In a book's first chapter, the middle of its first line of prose, just after the heading; or in its first
/// footnote there, after the footnote's first word.
enum class Place : std::uint8_t {
    Paragraph,
    AfterReference,
    InDraft,
    Title,
    InCell,
    LastParagraph,
    FirstChapter,
    Footnote
};

std::size_t typing_place(const std::string& text, Place place) {
    if (place == Place::Title) {
        const std::size_t title = text.find("\\maketitle");
        VERIFY(title != std::string::npos);
        return title + std::string_view("\\maketit").size();
    }
    if (place == Place::Footnote) {
        const std::size_t note = text.find("\\footnote{See ", text.find("\\mainmatter"));
        VERIFY(note != std::string::npos);
        return note + std::string_view("\\footnote{See").size();
    }
    if (place == Place::FirstChapter) {
        const std::size_t heading = text.find("\\chapter{", text.find("\\mainmatter"));
        VERIFY(heading != std::string::npos);
        const std::size_t line = text.find('\n', heading) + 1;
        return text.find(' ', line + (text.find('\n', line) - line) / 2) + 1;
    }
    if (place == Place::InDraft) {
        const std::size_t draft = text.find("A draft {\n");
        VERIFY(draft != std::string::npos);
        return draft + std::string_view("A draft {").size();
    }
    if (place == Place::InCell) {
        const std::size_t head = text.find("    Method & Steps", text.size() / 2);
        VERIFY(head != std::string::npos);
        return head + std::string_view("    Meth").size();
    }
    if (place == Place::LastParagraph) {
        const std::size_t end = text.rfind(".\n\\end{thebibliography}");
        VERIFY(end != std::string::npos);
        return text.rfind(' ', end) + 1;
    }
    if (place == Place::AfterReference) {
        const std::size_t end = text.find("}.\n\\end{proof}", text.size() / 2);
        VERIFY(end != std::string::npos);
        return end + 1;
    }
    const std::size_t paragraph = text.find("\n\n", text.size() / 2);
    return text.find(' ', paragraph + 2) + 1;
}

/// A key typed at `place` in view, until its pixels are on screen. Every other key is a Backspace, so the
/// text stays the same size. The figure is the median.
void key_to_pixels(benchmark::State& state, const std::string& (*document)(), FindBar bar,
                   Place place = Place::Paragraph) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::string text = window.source->text().to_string();
    const std::size_t at = typing_place(text, place);
    if (bar == FindBar::Spelled)
        mark_words(window);
    window.update_editor([&](VisualEditor& editor, Context& context) {
        if (bar == FindBar::Open) {
            find::open_find(editor, false, context);
            editor.find->query.update([](InputBaseState& field) {
                field.change_text(tamsi::base::input::TextReplacement::whole("the"),
                                  tamsi::base::input::ChangeOptions::start_over());
            });
            find::find_query_changed(editor, context);
            context.focus(editor.focus);
        }
    });
    // The find bar builds the shown text of a book in steps with a pause between them, and then lands on
    // the first hit.
    if (bar == FindBar::Open)
        window.host_.advance(std::chrono::seconds(5));
    window.update_editor(
        [&](VisualEditor& editor, Context&) { editor.select(at, at, CaretIntent::reset()); });
    window.draw();
    // The keys reach the source through the visual editor.
    window.press({.key = "x", .text = "x"});
    VERIFY(window.source->text().size() == text.size() + 1);
    window.press({.key = "backspace"});
    VERIFY(window.source->text().size() == text.size());
    VERIFY((bar == FindBar::Spelled) == !window.holder->editor->spell->misspelled.empty());
    VERIFY((bar == FindBar::Open) == (find::painted(*window.holder->editor) && window.holder->editor->find &&
                                      !window.holder->editor->find->screen.hits.empty()));
    std::vector<double> times;
    bool typed = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.press(typed ? Keystroke{.key = "backspace"} : Keystroke{.key = "x", .text = "x"});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
        typed = !typed;
    }
    report_median(state, times);
    bench::set_target(state, document == &bench::paper
                                 ? "median under 4 ms"
                                 : "median under 8 ms, and at most 1.5 times the paper's");
}

/// A key that rewrites more than the caret's line, until its pixels are on screen: Enter in the middle of a
/// paragraph past the middle of the document, which makes a paragraph of its rest, or Tab in the second item
/// of a list, which moves it into a list of its own. After each, Backspace or Shift+Tab, untimed, takes it
/// back. The figure is the median.
enum class Move : std::uint8_t { Paragraph, Item };

void move_to_pixels(benchmark::State& state, const std::string& (*document)(), Move move) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::string text = window.source->text().to_string();
    std::size_t at = typing_place(text, Place::Paragraph);
    if (move == Move::Item) {
        const std::size_t list = text.find("\\begin{enumerate}\n\\item ", text.size() / 2);
        VERIFY(list != std::string::npos);
        at = text.find("\n\\item ", list + 20) + std::string_view("\n\\item ").size() + 2;
    }
    window.update_editor(
        [&](VisualEditor& editor, Context&) { editor.select(at, at, CaretIntent::reset()); });
    window.draw();
    const Keystroke there = move == Move::Paragraph ? Keystroke{.key = "enter"} : Keystroke{.key = "tab"};
    const Keystroke back = move == Move::Paragraph ? Keystroke{.key = "backspace"}
                                                   : Keystroke{.modifiers = {.shift = true}, .key = "tab"};
    // Backspace may join the paragraphs with the space that Enter left; from the second pair on, each puts
    // back what the one before left.
    window.press(there);
    VERIFY(window.source->text().to_string() != text);
    window.press(back);
    const std::string settled = window.source->text().to_string();
    window.press(there);
    window.press(back);
    VERIFY(window.source->text().to_string() == settled);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.press(there);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
        window.press(back);
    }
    report_median(state, times);
}

/// Backspace over a whole line of a paragraph past the middle of the document, with text of the paragraph
/// above and below it, until its pixels are on screen: the line goes with its line break, and the lines
/// around it join with a space. Before each, untimed, a letter is typed on the line above, as a writer types
/// before taking a line out; after each, undo puts both back. The figure is the median.
void line_to_pixels(benchmark::State& state, const std::string& (*document)()) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::string text = window.source->text().to_string();
    const std::size_t at = typing_place(text, Place::Paragraph);
    // The paragraph's second line, between its first and third.
    const std::size_t start = text.find('\n', at) + 1;
    const std::size_t end = text.find('\n', start);
    VERIFY(end != std::string::npos && end > start && text.find("\n\n", at) > text.find('\n', end + 1));
    std::vector<double> times;
    std::size_t moved = 0;
    for (auto _ : state) {
        window.update_editor(
            [&](VisualEditor& editor, Context&) { editor.select(at, at, CaretIntent::reset()); });
        window.press({.key = "x", .text = "x"});
        window.update_editor(
            [&](VisualEditor& editor, Context&) { editor.select(start + 1, end + 1, CaretIntent::reset()); });
        window.draw();
        const std::size_t moved_before = window.holder->editor->projection.moved_bytes();
        const auto began = std::chrono::steady_clock::now();
        window.press(Keystroke{.key = "backspace"});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
        moved += window.holder->editor->projection.moved_bytes() - moved_before;
        VERIFY(window.source->text().size() == text.size() + 1 - (end - start));
        for (int step = 0; step < 2; ++step)
            window.update_editor(
                [](VisualEditor& editor, Context& context) { editor.history(true, context); });
        VERIFY(window.source->text().to_string() == text);
    }
    report_median(state, times);
    // The bytes that the projection's text moved for each Backspace: a rule that reads the whole text puts
    // the chunks kept apart back in place, which moves the half of the book after them.
    state.counters["moved_kb"] = times.empty() ? 0 : static_cast<double>(moved) / 1024 / times.size();
}

/// What a writer does between keys, after a letter typed and taken away in a paragraph past the middle of
/// the document, until its pixels are on screen: a click on a word a little further on, which places the
/// caret; the next few letters selected and copied; or bold, from the toolbar, on them once selected. The
/// keys, the selection for bold and the bold taken back are not timed. The figure is the median.
enum class Act : std::uint8_t { Click, Copy, Bold };

void act_to_pixels(benchmark::State& state, const std::string& (*document)(), Act act) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::string text = window.source->text().to_string();
    const std::size_t at = typing_place(text, Place::Paragraph);
    // A word of plain letters a little further on, and the next few letters from its start.
    std::size_t word = text.find(' ', at + 8) + 1;
    while (!std::all_of(text.begin() + word, text.begin() + word + 6, [](char c) { return std::isalpha(c); }))
        word = text.find(' ', word) + 1;
    const Range words{word, word + 6};
    const auto select = [&](Range range) {
        window.update_editor([&](VisualEditor& editor, Context&) {
            editor.select(range.start, range.end, CaretIntent::reset());
        });
    };
    std::vector<double> times;
    for (auto _ : state) {
        select(Range::at(at));
        window.press({.key = "x", .text = "x"});
        window.press({.key = "backspace"});
        const Range moved = words;
        std::optional<Point> target;
        if (act == Act::Click) {
            const auto place = window.holder->editor->caret_place(moved.start + 1, true);
            VERIFY(place);
            target = place->first + Point{1, 5};
        } else if (act == Act::Bold) {
            select(moved);
        }
        const auto start = std::chrono::steady_clock::now();
        switch (act) {
        case Act::Click: window.click(*target, 1); break;
        case Act::Copy:
            select(moved);
            window.update_editor([](VisualEditor& editor, Context&) { VERIFY(editor.copy()); });
            break;
        case Act::Bold:
            window.update_editor([](VisualEditor& editor, Context& context) {
                editor.apply_edit(
                    static_cast<std::uint8_t>(latex::rules::balance::commands::CommandKind::Emphasis),
                    [](std::string_view source, Range range) {
                        return latex::editing::toggle_format(source, range, "textbf");
                    },
                    context);
            });
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
        if (act == Act::Click)
            VERIFY(window.holder->editor->selection() == Range::at(moved.start + 1));
        if (act == Act::Copy)
            VERIFY(window.holder->editor->copied == text.substr(moved.start, moved.size()));
        if (act == Act::Bold) {
            VERIFY(window.source->text().size() == text.size() + std::string_view("\\textbf{}").size());
            window.update_editor(
                [](VisualEditor& editor, Context& context) { editor.history(true, context); });
        }
        VERIFY(window.source->text().size() == text.size());
    }
    report_median(state, times);
}

/// After a pause, the check's new marks of the book set again, until their pixels are on screen: a word in
/// view is marked or no longer, as after a word typed, and all the others are as they were. The figure is
/// the median.
void marks_to_pixels(benchmark::State& state, const std::string& (*document)()) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::string text = window.source->text().to_string();
    const std::size_t paragraph = text.find("\n\n", text.size() / 2);
    const std::size_t at = text.find(' ', paragraph + 2) + 1;
    const auto collection = mark_words(window);
    window.update_editor(
        [&](VisualEditor& editor, Context&) { editor.select(at, at, CaretIntent::reset()); });
    const auto marks = every_fiftieth_word(text);
    const auto unmarked =
        std::ranges::find_if(marks, [&](const auto& mark) { return mark.range.start > at; });
    VERIFY(unmarked != marks.end());
    auto marked = marks;
    marked.insert(marked.begin() + (unmarked - marks.begin()), {Range{at, text.find(' ', at)}, {}});
    std::vector<double> times;
    bool with_word = false;
    for (auto _ : state) {
        with_word = !with_word;
        const auto start = std::chrono::steady_clock::now();
        (void)collection.set(with_word ? marked : marks);
        window.draw();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
    }
    VERIFY(window.holder->editor->spell->misspelled.size() == marks.size());
    report_median(state, times);
}

/// One wheel step down, until its pixels are on screen, from the middle of the document on: the rows that
/// come into view are built and laid out, the others are not touched. The figure is the median.
void scroll_step(benchmark::State& state, const std::string& (*document)()) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::size_t middle = window.holder->editor->projection.chunks().size() / 2;
    window.update_editor([&](VisualEditor& editor, Context&) { editor.rows.scroll_to({middle, 0}); });
    constexpr float step = 120;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window.scroll(step);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
    }
    report_median(state, times);
    bench::set_target(state, document == &bench::paper ? "under 8 ms, the longest stall"
                                                       : "under 16 ms, the longest stall");
}

/// The window made a few pixels narrower or wider, until its pixels are on screen, in the middle of the
/// document: the rows in view are laid out at the new width. The figure is the median.
void resize_step(benchmark::State& state, const std::string& (*document)()) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::size_t middle = window.holder->editor->projection.chunks().size() / 2;
    window.update_editor([&](VisualEditor& editor, Context&) { editor.rows.scroll_to({middle, 0}); });
    std::vector<double> times;
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        const auto start = std::chrono::steady_clock::now();
        window.resize({narrow ? window_width - 40.0f : window_width, window_height});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        times.push_back(took.count() * 1000);
    }
    report_median(state, times);
    bench::set_target(state, document == &bench::paper ? "under 8 ms, the longest stall"
                                                       : "under 16 ms, the longest stall");
}

/// The kinds of place that the sampler types at: plain prose of a paragraph, a line of a display formula, a
/// list item's text, the text of a footnote, and the end of a proof just after the reference that ends it.
enum class Spot : std::uint8_t { Prose, Formula, Item, Footnote, Reference };

constexpr std::string_view spot_names[] = {"prose", "formula", "item", "footnote", "after a reference"};

/// The offset of a place of `spot`'s kind on the first line from `from` on (in the body, at `body` or after),
/// at a space in the middle of the line (in the footnote, after its first word; at a proof's end, after its
/// last reference), or npos when none is left.
std::size_t find_spot(const std::string& text, std::size_t from, std::size_t body, Spot spot) {
    for (std::size_t line = std::max(from, body); line < text.size();) {
        const std::size_t end = std::min(text.find('\n', line), text.size());
        const std::string_view content(text.data() + line, end - line);
        std::size_t at = std::string_view::npos;
        switch (spot) {
        case Spot::Prose:
            if (content.size() > 40 && std::isalpha(static_cast<unsigned char>(content[0])))
                at = content.find(' ', content.size() / 2);
            break;
        case Spot::Formula:
            if (content.size() > 12 && content.starts_with("  ") && content[2] != '\\' &&
                content.find('&') == std::string_view::npos &&
                content.find("\\draw") == std::string_view::npos)
                at = content.find(' ', content.size() / 2);
            break;
        case Spot::Item:
            if (content.starts_with("\\item ") && content.size() > 30)
                at = content.find(' ', content.size() / 2);
            break;
        case Spot::Footnote:
            if (const std::size_t note = content.find("\\footnote{See "); note != std::string_view::npos)
                at = note + std::string_view("\\footnote{See").size();
            break;
        case Spot::Reference:
            if (content.starts_with("This proves the claim, by "))
                at = content.rfind('}') + 1;
            break;
        }
        if (at != std::string_view::npos)
            return line + at;
        line = end + 1;
    }
    return std::string::npos;
}

/// Types a letter and Backspace, and Enter and an undo, at about a hundred places spread over `document` from
/// its first section to its last paragraph, each kind of place in turn, and in the middle of its three
/// longest paragraphs, and reports the distribution of the keys' times until their pixels are on screen
/// (letter and Backspace alike; Enter apart) and the worst places with their line numbers.
void sample_keys(benchmark::State& state, const std::string& (*document)()) {
    VisualWindow window(document());
    window.replace_editor();
    window.switch_on(true);
    const std::string text = window.source->text().to_string();
    const std::size_t body = text.find("\\mainmatter") != std::string::npos ? text.find("\\mainmatter")
                                                                            : text.find("\\begin{document}");
    std::vector<std::pair<std::size_t, Spot>> places;
    const std::size_t first_section = text.find("\\section", body);
    for (const Spot spot : {Spot::Prose, Spot::Formula})
        places.emplace_back(find_spot(text, first_section, body, spot), spot);
    constexpr std::size_t count = 100;
    for (std::size_t step = 0; step < count; ++step) {
        const Spot spot = static_cast<Spot>(step % std::size(spot_names));
        places.emplace_back(find_spot(text, body + (text.size() - body) * step / count, body, spot), spot);
    }
    const std::size_t end = text.rfind(".\n\\end{thebibliography}");
    if (end != std::string::npos)
        places.emplace_back(text.rfind(' ', end) + 1, Spot::Prose);
    // And in the middle of the longest paragraphs, whose chunk a key reads, builds and lays out whole.
    std::vector<latex::projection::ChunkSpan> paragraphs;
    for (const auto& span : latex::projection::Chunked::of(text).spans) {
        if (span.kind == latex::projection::ChunkKind::Paragraph && span.start.value() > body)
            paragraphs.push_back(span);
    }
    constexpr std::size_t longest = 3;
    const auto by_size = [](const auto& a, const auto& b) { return a.size() > b.size(); };
    std::ranges::partial_sort(paragraphs, paragraphs.begin() + std::min(longest, paragraphs.size()), by_size);
    for (std::size_t i = 0; i < std::min(longest, paragraphs.size()); ++i) {
        const std::size_t middle = paragraphs[i].start.value() + paragraphs[i].size() / 2;
        places.emplace_back(find_spot(text, text.rfind('\n', middle) + 1, body, Spot::Prose), Spot::Prose);
    }
    std::erase_if(places, [](const auto& place) { return place.first == std::string::npos; });
    std::ranges::sort(places);
    places.erase(std::ranges::unique(places).begin(), places.end());

    struct Sample {
        std::size_t at;
        Spot spot;
        double key_ms;
        double enter_ms;
    };
    std::vector<Sample> samples;
    std::vector<double> keys;
    std::vector<double> enters;
    const auto timed = [&](Keystroke keystroke) {
        const auto start = std::chrono::steady_clock::now();
        window.press(std::move(keystroke));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        for (const auto& [at, spot] : places) {
            window.update_editor(
                [&](VisualEditor& editor, Context&) { editor.select(at, at, CaretIntent::reset()); });
            window.draw();
            // The first pair builds the rows about the place; the next are timed.
            window.press({.key = "x", .text = "x"});
            window.press({.key = "backspace"});
            std::vector<double> times;
            for (int round = 0; round < 3; ++round) {
                times.push_back(timed({.key = "x", .text = "x"}));
                times.push_back(timed({.key = "backspace"}));
            }
            VERIFY(window.source->text().size() == text.size());
            const double enter = timed({.key = "enter"});
            if (window.source->text().size() != text.size())
                window.update_editor(
                    [](VisualEditor& editor, Context& context) { editor.history(true, context); });
            VERIFY(window.source->text().size() == text.size());
            keys.insert(keys.end(), times.begin(), times.end());
            enters.push_back(enter);
            std::ranges::sort(times);
            samples.push_back({at, spot, times[times.size() / 2], enter});
        }
    }
    VERIFY(window.source->text().to_string() == text);
    std::ranges::sort(keys);
    std::ranges::sort(enters);
    const auto quantile = [](const std::vector<double>& times, double q) {
        return times.empty() ? 0
                             : times[std::min(times.size() - 1, static_cast<std::size_t>(q * times.size()))];
    };
    state.counters["places"] = static_cast<double>(samples.size());
    state.counters["median_ms"] = quantile(keys, 0.5);
    state.counters["p95_ms"] = quantile(keys, 0.95);
    state.counters["max_ms"] = keys.empty() ? 0 : keys.back();
    state.counters["enter_median_ms"] = quantile(enters, 0.5);
    state.counters["enter_max_ms"] = enters.empty() ? 0 : enters.back();
    std::ranges::sort(samples, [](const Sample& a, const Sample& b) { return a.key_ms > b.key_ms; });
    fmt::print(stderr, "worst places of {} lines:\n", std::ranges::count(text, '\n'));
    for (std::size_t worst = 0; worst < std::min<std::size_t>(samples.size(), 8); ++worst) {
        const Sample& sample = samples[worst];
        const std::size_t line = std::count(text.begin(), text.begin() + sample.at, '\n') + 1;
        const std::size_t start = text.rfind('\n', sample.at - 1) + 1;
        std::string_view shown = std::string_view(text).substr(start, text.find('\n', start) - start);
        if (shown.ends_with('\r'))
            shown.remove_suffix(1);
        fmt::print(stderr, "  line {} ({}, column {}): key {:.2f} ms, Enter {:.2f} ms: {}\n", line,
                   spot_names[static_cast<int>(sample.spot)], sample.at - start + 1, sample.key_ms,
                   sample.enter_ms, shown.substr(0, 60));
    }
}

const std::string& rich_book_opening() {
    static const std::string text = bench::opening_of(bench::rich_book(), 45'000);
    return text;
}

BENCHMARK_CAPTURE(switch_to_visual, paper, bench::paper)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(switch_to_visual, book, bench::book)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(project_opening, paper, bench::paper)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(project_opening, book, bench::book)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, paper, bench::paper, FindBar::Closed)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book, bench::book, FindBar::Closed)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_after_reference, bench::book, FindBar::Closed, Place::AfterReference)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_in_draft, book_with_draft, FindBar::Closed, Place::InDraft)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_open_proof, book_with_open_proof, FindBar::Closed)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_title, bench::book, FindBar::Closed, Place::Title)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_in_cell, bench::book, FindBar::Closed, Place::InCell)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_last_paragraph, bench::book, FindBar::Closed, Place::LastParagraph)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, rich_book_first_chapter, bench::rich_book, FindBar::Closed,
                  Place::FirstChapter)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, rich_book_opening_first_chapter, rich_book_opening, FindBar::Closed,
                  Place::FirstChapter)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, rich_book_bibliography, bench::rich_book, FindBar::Closed,
                  Place::LastParagraph)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, rich_book_footnote, bench::rich_book, FindBar::Closed, Place::Footnote)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, rich_book_opening_footnote, rich_book_opening, FindBar::Closed,
                  Place::Footnote)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(move_to_pixels, book_enter, bench::book, Move::Paragraph)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(move_to_pixels, book_tab, bench::book, Move::Item)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(move_to_pixels, book_open_proof_tab, book_with_open_proof, Move::Item)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(line_to_pixels, book_line, bench::book)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(act_to_pixels, book_click, bench::book, Act::Click)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(act_to_pixels, book_copy, bench::book, Act::Copy)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(act_to_pixels, book_bold, bench::book, Act::Bold)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, paper_finding, bench::paper, FindBar::Open)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_finding, bench::book, FindBar::Open)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(key_to_pixels, book_spelled, bench::book, FindBar::Spelled)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(marks_to_pixels, book, bench::book)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scroll_step, paper, bench::paper)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scroll_step, book, bench::book)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sample_keys, rich_book, bench::rich_book)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sample_keys, rich_book_opening, rich_book_opening)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sample_keys, rich_book_crlf, bench::rich_book_crlf)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resize_step, paper, bench::paper)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(resize_step, book, bench::book)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorbin::application::visual::editor
