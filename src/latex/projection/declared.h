#pragma once

#include "latex/labels/numbers.h"
#include "latex/projection/chunk.h"
#include "latex/projection/color.h"
#include "latex/projection/lexer.h"
#include "latex/projection/offset.h"
#include "support/function_ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the preambles declare that the visual editor shows: text macros, theorem-like environments, colours,
// the class and the side of equation numbers; and from there, theorem numbers and the title block.
namespace quorbin::latex::projection {

/// A theorem-like environment of `\newtheorem`.
struct Theorem {
    /// The printed name, such as "Theorem".
    std::string title;
    /// The counter it numbers with; none when starred.
    std::optional<std::string> counter;
    /// The theorem style in force was "plain": its body is italic.
    bool plain = true;

    friend bool operator==(const Theorem&, const Theorem&) = default;
};

/// The style codes of the commands wrapped around a text macro's expansion.
enum class MacroStyle : std::uint8_t { Bold = 0, Italic = 1, Emphasis = 2, SmallCaps = 5 };

/// A command that prints plain text.
struct Expansion {
    std::string text;
    /// Outermost first.
    std::vector<MacroStyle> styles;

    friend bool operator==(const Expansion&, const Expansion&) = default;
};

/// The `\begin` or the `\end` of an environment, which a command stands for.
struct EnvironmentMarker {
    std::string environment;
    bool begins = true;

    friend bool operator==(const EnvironmentMarker&, const EnvironmentMarker&) = default;
};

/// The sectioning levels: 0 part, 1 chapter, 2 section, ... 6 subparagraph.
std::optional<std::uint8_t> section_level(std::string_view name);

/// A `\setcounter` or `\addtocounter` of the preambles, from which the body counts on.
struct CounterSetting {
    std::string counter;
    std::int64_t value = 0;
    /// `value` is added to the counter rather than set.
    bool add = false;

    friend bool operator==(const CounterSetting&, const CounterSetting&) = default;
};

/// One shown piece of the title or of an author.
struct TitleRun {
    std::string text;
    /// The preamble bytes it stands for.
    std::size_t start = 0;
    std::size_t end = 0;
    /// `text` is a copy of those bytes, so shown offsets map one to one.
    bool literal = false;

    friend bool operator==(const TitleRun&, const TitleRun&) = default;
};

struct TitleRuns {
    std::vector<TitleRun> title;
    /// One list per author.
    std::vector<std::vector<TitleRun>> authors;
};

/// A numbered environment: the local offset of its `\begin` in its chunk, and its number.
struct Numbered {
    Local at;
    std::string text;
    /// Taken from a compile that is older than the sources.
    bool stale = false;

    friend bool operator==(const Numbered&, const Numbered&) = default;
};

/// The numbered environments of one chunk, in text order.
using Numbers = std::vector<Numbered>;

struct NumberingEvent;
struct Declared;

/// What numbering reads of the document's body before the open file, which the chapters, sections and
/// theorems of the open file count on from: its headings, environment beginnings and counter settings.
class NumberingPrelude {
public:
    /// Of the body text that TeX reads before the open file, with the files it includes in their places.
    static std::shared_ptr<const NumberingPrelude> of(std::string_view text);

    NumberingPrelude();
    ~NumberingPrelude();

private:
    friend struct Declared;
    std::vector<NumberingEvent> events_;
};

/// What numbering found in each chunk's bytes, kept from one text to the next so that an edit reads only the
/// chunks it changed.
class NumberingEvents {
public:
    NumberingEvents();
    ~NumberingEvents();
    NumberingEvents(NumberingEvents&&) noexcept;
    NumberingEvents& operator=(NumberingEvents&&) noexcept;

    /// The numbers of the chunks of `after` (whose bytes `text` gives), which took the place of those of
    /// `before`, whose numbers were `numbers`, when the run holds the same headings, counter settings and
    /// beginnings of `declared`'s numbered environments, with the same labels and in the same order, as it
    /// held, and no algorithm, whose number hangs on its caption: every number in the text then stays as it
    /// was, and goes to the chunk and the place where its environment now begins. Nothing otherwise, or when
    /// `before` was not read.
    std::optional<std::vector<Numbers>> follow(const Declared& declared, std::span<const ChunkSpan> before,
                                               std::span<const ChunkSpan> after,
                                               FunctionRef<std::string_view(const ChunkSpan&)> text,
                                               std::span<const Numbers> numbers);

    /// Forgets what was read of bytes that none of the `count` chunks that `span` gives holds, once those
    /// would outnumber them: a chunk of the same bytes as one that an edit replaced may stand elsewhere.
    void forget_gone(std::size_t count, FunctionRef<ChunkSpan(std::size_t)> span);
    /// The chunks from the `first`th to before the `end`th were replaced by `count` others: where the
    /// counters stood at each chunk moves with it.
    void replaced(std::size_t first, std::size_t end, std::size_t count);
    /// How many events are kept, of the bytes of every chunk that was read and not yet forgotten.
    std::size_t held() const;

private:
    friend struct Declared;
    struct Entries;
    std::unique_ptr<Entries> entries_;
};

struct Declared {
    std::optional<std::string> document_class;
    /// Equation numbers stand on the right.
    bool numbers_right = true;
    std::map<std::string, Rgb, std::less<>> colors;
    std::map<std::string, Theorem, std::less<>> theorems;
    /// The names of `theorems`, at whose `\begin` a formula left open ends with its paragraph.
    TheoremNames theorem_names;
    /// The counters of theorems, each with the sectioning level within which it restarts; none for one that
    /// runs through the document.
    std::map<std::string, std::optional<std::uint8_t>, std::less<>> counters;
    /// The counters of theorems numbered within another theorem's counter, as
    /// `\newtheorem{claim}{Claim}[theorem]` numbers claims within theorems, each with that counter; their
    /// level in `counters` is none.
    std::map<std::string, std::string, std::less<>> nested_counters;
    /// The counters that restart at each part besides the deeper unit they are numbered within, where
    /// `\counterwithin` added one to the other: a part restarts nothing else below it.
    std::set<std::string, std::less<>> part_restarts;
    /// How a counter prints where the preambles define `\thename` themselves: the definition's body, by
    /// counter name. The others print as the standard classes print them.
    std::map<std::string, std::string, std::less<>> counter_forms;
    /// The counters that the preambles set, in text order.
    std::vector<CounterSetting> counter_settings;
    /// Commands, without backslash, defined as plain text.
    std::map<std::string, Expansion, std::less<>> macros;
    /// Commands, without backslash, defined as nothing but the `\begin` or the `\end` of an environment, such
    /// as `\be` for `\begin{equation}`.
    std::map<std::string, EnvironmentMarker, std::less<>> environment_markers;

    /// From the main document's preamble and then the open file's own, whose definitions win. A preamble
    /// that does not parse adds nothing. Then the theorems that the open file's body defines, as TeX takes a
    /// `\newtheorem` after the preamble too, from `body`'s texts in text order.
    static Declared read(std::string_view main_preamble, std::string_view own_preamble,
                         std::span<const std::string_view> body = {});

    const Theorem* theorem(std::string_view name) const;
    const Expansion* macro(std::string_view name) const;

    /// The numbers that the compiled document gives theorems and algorithms, one list per span of `source`.
    /// A theorem with a `\label` that `compiled` knows shows the number of the last compile; one without
    /// counts on from the nearest such theorem before it that its counter has not restarted since, or back
    /// from the nearest after it. The others are counted in the text, from where `prelude` leaves the
    /// counters, or from the document's start without one.
    std::vector<Numbers> numbers(std::string_view source, const std::vector<ChunkSpan>& spans,
                                 const NumberingPrelude* prelude = nullptr,
                                 const labels::Numbers* compiled = nullptr) const;
    /// The same, reading again only the chunks that `events` does not hold, and leaving it holding those of
    /// `spans`.
    std::vector<Numbers> numbers(std::string_view source, const std::vector<ChunkSpan>& spans,
                                 NumberingEvents& events, const NumberingPrelude* prelude = nullptr,
                                 const labels::Numbers* compiled = nullptr) const;
    /// The same, with `text` giving the bytes of each span: the spans cover a whole text, which need not lie
    /// in one string.
    std::vector<Numbers> numbers(FunctionRef<std::string_view(const ChunkSpan&)> text,
                                 const std::vector<ChunkSpan>& spans, NumberingEvents& events,
                                 const NumberingPrelude* prelude = nullptr,
                                 const labels::Numbers* compiled = nullptr) const;

    /// Whether the class numbers sections, and equations, within chapters, whether a chapter begins or not.
    bool class_has_chapters() const;

    /// Counts again the `numbers` of the `count` chunks that `span` gives, which were those of `cache`'s last
    /// numbering but for the chunks from the `from`th to before the `to`th, which edits changed since, after
    /// `replaced` told where the chunks went: from the counters where they stood a few chunks before `from`,
    /// and past `to` only as far as they stand as they did at the same chunk, from where every number stays.
    /// Without a compile's numbers, which a theorem after the edits may count on from one before them. False
    /// when the last numbering left nothing to count from, or when chapters came or went: the whole text is
    /// then to be numbered again.
    bool renumber(FunctionRef<std::string_view(const ChunkSpan&)> text, std::size_t count,
                  FunctionRef<ChunkSpan(std::size_t)> span, NumberingEvents& cache,
                  const NumberingPrelude* prelude, std::size_t from, std::size_t to,
                  std::vector<Numbers>& numbers) const;

    /// The `\title` and `\author` of a preamble as shown runs, with text macros expanded.
    TitleRuns title_runs(std::string_view preamble) const;
    /// The same as plain strings: the title, and each author.
    std::pair<std::string, std::vector<std::string>> title(std::string_view preamble) const;

    friend bool operator==(const Declared&, const Declared&) = default;
};

}  // namespace quorbin::latex::projection
