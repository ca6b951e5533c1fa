#pragma once

#include "latex/projection/declared.h"
#include "latex/projection/offset.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorbin::latex::projection {

/// A heading, the beginning of an environment, a counter's setting or step by hand, or the start of the
/// appendices, at a chunk-local offset.
struct NumberingEvent {
    Local at;
    std::optional<std::uint8_t> level;  // A heading's.
    /// A `\begin`'s environment, or the counter that a `\setcounter` or `\addtocounter` sets.
    std::string name;
    /// The `\label` that stands in a `\begin`'s environment itself, outside the environments within it.
    std::string label;
    /// What a `\setcounter` sets its counter to, or what an `\addtocounter` adds to it.
    std::optional<std::int64_t> value;
    /// `value` is added to the counter.
    bool add = false;
    /// `\stepcounter` or `\refstepcounter`: the counter goes up by one and restarts those within it.
    bool step = false;
    /// `\appendix`: chapters, or sections without chapters, count again from A.
    bool appendix = false;
    /// A `\thename` defined here, for the counter `name`: the body of the definition.
    std::optional<std::string> form;
    /// The equation numbers that a display environment beginning here takes.
    std::uint32_t equations = 0;

    bool begins() const { return !level && !value && !appendix && !form; }
    bool is_algorithm() const { return begins() && (name == "algorithm" || name == "algorithm*"); }

    /// The same heading, environment or setting, wherever it stands.
    bool same_kind(const NumberingEvent& other) const {
        return level == other.level && name == other.name && label == other.label && value == other.value &&
               add == other.add && step == other.step && appendix == other.appendix && form == other.form &&
               equations == other.equations;
    }
};

constexpr std::uint8_t part_level = 0;
constexpr std::uint8_t chapter_level = 1;
constexpr std::uint8_t section_level_number = 2;
constexpr std::size_t level_count = 7;

/// The text of the braced argument that follows `at` on the line, after spaces and tabs, and where it ends.
std::optional<std::pair<std::string_view, std::size_t>> braced_argument(std::string_view line,
                                                                        std::size_t at);

/// The counters as TeX keeps them while it reads the body.
class Counting {
public:
    Counting(const Declared& declared, bool chapters);

    /// Takes in one event; gives the number of what it begins, if anything numbered.
    std::optional<std::string> take(const NumberingEvent& event, bool captioned);

    /// Which stretch of its counter the theorem that `take` numbered last falls in: two theorems of the same
    /// stretch are numbered one after the other, with nothing restarting the counter between them.
    std::pair<std::string_view, std::uint64_t> stretch(const NumberingEvent& event) const;

    /// Whether the counters stand where `other`'s do, which is all that the numbers after them count from
    /// when no compile's numbers are taken.
    bool same_counts(const Counting& other) const;

private:
    /// A heading, or a step of its counter by hand: the levels below restart, and the counters numbered
    /// within it. A part restarts nothing but what is numbered within parts: chapters and sections run on.
    void step_section(std::uint8_t level);

    std::int64_t value(std::string_view counter) const;

    /// What `\thecounter` prints: the preamble's own form of it where it can be read, else the standard
    /// classes' form.
    std::string shown(std::string_view counter, int depth = 0) const;

    /// The text of a `\thecounter` form, or none when it holds anything but the counters' representations
    /// (also as the kernel's `\@arabic\c@counter`), other counters' forms, the section and paragraph signs,
    /// spaces, commands that only change the font or box their argument, text macros and plain characters.
    /// White space counts as TeX reads it: one space for a run, none after a command or in a comment, which
    /// takes its line break with it.
    std::optional<std::string> expanded(std::string_view form, int depth) const;

    void restart(std::string_view counter);

    /// A step of `counter` restarts the theorem counters numbered within it, and those within them in turn.
    void restart_within(std::string_view counter, int depth = 0);

    const Declared* declared_;
    std::uint8_t top_;
    std::array<std::int64_t, level_count> sections_{};
    std::map<std::string_view, std::int64_t> running_;
    std::map<std::string_view, std::uint64_t> restarts_;
    /// The forms of `\thename` that the body defined so far, which win over the preambles'.
    std::map<std::string, std::string, std::less<>> forms_;
    std::uint64_t algorithms_ = 0;
    bool appendices_ = false;
};

}  // namespace quorbin::latex::projection
