/*
 * Keeps running counts of sections, theorems, equations and algorithms by replaying a document's
 * numbering events, and writes the numbers as LaTeX would. The constructor applies the preamble's
 * counter settings; after that each call of `take` changes the counts and, for an environment that
 * bears a number, returns its text. That text comes from `shown`, which follows the counter's own
 * form through `expanded` where it can and otherwise builds a plain or dotted number. The two call
 * each other, so a depth is handed along to end circular forms. Events have to come in document
 * order, since a number depends on the counts before it.
 */
#include "latex/projection/counting.h"

#include "support/ascii.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>

namespace quorbin::latex::projection {

// Returns the trimmed content of the group and the offset just after its closing brace. In "
// {a{b}c} x" from 0, the group opens at 1 and closes at 7, which gives "a{b}c" and 8. Only spaces
// and tabs are skipped before the brace; another character there, or a group that never closes,
// gives nothing. The content is a view into `line`.
std::optional<std::pair<std::string_view, std::size_t>> braced_argument(std::string_view line,
                                                                        std::size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    if (at >= line.size() || line[at] != '{')
        return std::nullopt;
    // Cannot wrap below 0: the scan starts on an opening brace, and the function returns as soon
    // as the depth is back at 0.
    std::size_t depth = 0;
    for (std::size_t i = at; i < line.size(); ++i) {
        if (line[i] == '{') {
            ++depth;
        } else if (line[i] == '}' && --depth == 0) {
            return std::pair(trim(line.substr(at + 1, i - at - 1)), i + 1);
        }
    }
    return std::nullopt;
}

namespace {

/// Forms within forms that are followed, deeper than any real preamble nests them.
constexpr int deepest_form = 8;

// Indexed by level, so that `shown` can turn a level back into its counter's name. The order has
// to agree with the levels that `section_level` gives.
constexpr std::array<std::string_view, level_count> section_names{
    "part", "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph"};

/// The ways TeX writes a counter's value.
enum class Representation : std::uint8_t { Arabic, LowerRoman, UpperRoman, LowerLetter, UpperLetter, Symbol };

// Case matters, as it alone tells `roman` from `Roman` and `alph` from `Alph`. `expanded` also
// asks here for the kernel's forms, after cutting their leading `@`.
std::optional<Representation> representation_of(std::string_view command) {
    static constexpr std::array<std::pair<std::string_view, Representation>, 6> commands{{
        {"arabic", Representation::Arabic},
        {"roman", Representation::LowerRoman},
        {"Roman", Representation::UpperRoman},
        {"alph", Representation::LowerLetter},
        {"Alph", Representation::UpperLetter},
        {"fnsymbol", Representation::Symbol},
    }};
    const auto found =
        std::ranges::find(commands, command, &std::pair<std::string_view, Representation>::first);
    return found == commands.end() ? std::nullopt : std::optional(found->second);
}

// Takes the largest worth that still fits, again and again. The pairs such as 900 and 4 stand in
// the table between the plain digits, so no subtraction rule is needed: 1994 gives m, cm, xc, iv.
// The order from large to small is essential. From 4000 on `m` just repeats, and a value below 1
// enters no loop.
std::string roman(std::int64_t value) {
    static constexpr std::array<std::pair<std::int64_t, std::string_view>, 13> digits{{{1000, "m"},
                                                                                       {900, "cm"},
                                                                                       {500, "d"},
                                                                                       {400, "cd"},
                                                                                       {100, "c"},
                                                                                       {90, "xc"},
                                                                                       {50, "l"},
                                                                                       {40, "xl"},
                                                                                       {10, "x"},
                                                                                       {9, "ix"},
                                                                                       {5, "v"},
                                                                                       {4, "iv"},
                                                                                       {1, "i"}}};
    std::string text;
    for (const auto& [worth, digit] : digits) {
        for (; value >= worth; value -= worth)
            text += digit;
    }
    return text;
}

/// A value as TeX writes it. Roman numerals of nothing or less are empty, as TeX's are; a value that letters
/// or symbols do not reach, where TeX stops with an error, is written in decimal.
std::string represented(Representation representation, std::int64_t value) {
    static constexpr std::array<std::string_view, 9> symbols{"\u2217",       "\u2020",       "\u2021",
                                                             "\u00a7",       "\u00b6",       "\u2016",
                                                             "\u2217\u2217", "\u2020\u2020", "\u2021\u2021"};
    switch (representation) {
    case Representation::Arabic: break;
    case Representation::LowerRoman: return roman(value);
    case Representation::UpperRoman: {
        std::string text = roman(value);
        // Shifting by the distance between the cases is enough, because `roman` yields only
        // lowercase ASCII letters.
        std::ranges::transform(text, text.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
        return text;
    }
    case Representation::LowerLetter:
    case Representation::UpperLetter:
        // 3 gives `c` or `C`, and 0 gives nothing. 27 and -1 leave the switch and are written in
        // decimal.
        if (value == 0)
            return {};
        if (value > 0 && value <= 26)
            return std::string(
                1,
                static_cast<char>((representation == Representation::LowerLetter ? 'a' : 'A') + value - 1));
        break;
    case Representation::Symbol:
        if (value == 0)
            return {};
        // The ninth symbol is the last, so 10 is written as "10".
        if (value > 0 && value <= static_cast<std::int64_t>(symbols.size()))
            return std::string(symbols[static_cast<std::size_t>(value - 1)]);
        break;
    }
    return fmt::format("{}", value);
}

/// The name of the command whose backslash stands just before `at`, at most the text's end: its letters, with
/// `@` among them as in a preamble between `\makeatletter` and `\makeatother`, where forms of the kernel's
/// kind are written.
std::string_view command_name(std::string_view text, std::size_t at) {
    // The result is empty when no letter or `@` follows the backslash; `expanded` then tries the
    // next character as a space command.
    std::size_t end = at;
    while (end < text.size() && (ascii::is_alpha(text[end]) || text[end] == '@'))
        ++end;
    return text.substr(at, end - at);
}

/// What a sign's command prints in text, as forms like `\S\arabic{section}` use them.
std::optional<std::string_view> sign_of(std::string_view command) {
    if (command == "S")
        return "\u00a7";
    if (command == "P")
        return "\u00b6";
    return std::nullopt;
}

/// Commands that only change the font or set their argument in a box, which the number prints through.
bool prints_through(std::string_view command) {
    // `expanded` adds nothing for these names and drops braces wherever it meets them, so
    // `\textbf{\arabic{section}}` comes out as the bare number.
    static constexpr std::array<std::string_view, 34> commands{
        "textbf",   "textit",   "textrm",   "textsf",   "texttt",
        "textup",   "textsl",   "textsc",   "textmd",   "textnormal",
        "emph",     "mbox",     "hbox",     "text",     "textsuperscript",
        "bfseries", "itshape",  "upshape",  "slshape",  "scshape",
        "mdseries", "rmfamily", "sffamily", "ttfamily", "normalfont",
        "em",       "bf",       "it",       "rm",       "sf",
        "tt",       "sc",       "relax",    "protect"};
    return std::ranges::find(commands, command) != commands.end();
}

/// What a space command prints: a thin space, or a word space.
std::optional<std::string_view> space_of(char command) {
    if (command == ',')
        return "\u2009";
    if (command == ' ')
        return " ";
    return std::nullopt;
}

}  // namespace

// Keeps a pointer to `declared`, which must therefore outlive this object and its copies. `top_`
// is the level whose number stands without a prefix: chapters where the document has them, else
// sections.
Counting::Counting(const Declared& declared, bool chapters)
    : declared_(&declared), top_(chapters ? chapter_level : section_level_number) {
    // The settings are replayed in their order, so a later one replaces or adds to what an earlier
    // one left.
    for (const CounterSetting& setting : declared.counter_settings)
        (void)take({.name = setting.counter, .value = setting.value, .add = setting.add}, false);
}

// The event's fields are tested in a fixed order and the first one set decides; the name is read
// as an environment only when none of them is. Just a numbered theorem-like environment or a
// captioned algorithm returns text. `captioned` matters only to algorithms that the preamble does
// not declare.
std::optional<std::string> Counting::take(const NumberingEvent& event, bool captioned) {
    if (event.level) {
        step_section(*event.level);
        return std::nullopt;
    }
    // A step restarts what is numbered within the counter, unlike a plain setting. A name that is
    // neither a section level nor a declared counter changes nothing.
    if (event.step) {
        if (const auto level = section_level(event.name)) {
            step_section(*level);
        } else if (const auto counter = declared_->counters.find(event.name);
                   counter != declared_->counters.end()) {
            ++running_[counter->first];
            restart_within(counter->first);
        }
        return std::nullopt;
    }
    if (event.value) {
        // As in TeX, setting a counter or adding to it restarts none of those numbered within it.
        if (const auto level = section_level(event.name)) {
            sections_[*level] = (event.add ? sections_[*level] : 0) + *event.value;
        } else if (const auto counter = declared_->counters.find(event.name);
                   counter != declared_->counters.end()) {
            const auto running = running_.find(counter->first);
            // Has to be read before `restart`, which erases the entry. With 4 running, adding 2
            // stores 6, while setting 2 stores 2. The call to `restart` also marks the jump as a
            // new stretch.
            const std::int64_t from = event.add && running != running_.end() ? running->second : 0;
            restart(counter->first);
            running_[counter->first] = from + *event.value;
        }
        return std::nullopt;
    }
    if (event.form) {
        // Holds from this event on: a later form of the same counter replaces it, and `shown`
        // prefers it to the preamble's.
        forms_.insert_or_assign(event.name, *event.form);
        return std::nullopt;
    }
    if (event.equations > 0) {
        if (const auto counter = declared_->counters.find("equation"); counter != declared_->counters.end()) {
            // One event can stand for several equations: three of them after number 4 leave the
            // counter at 7. No text is returned for them.
            running_[counter->first] += event.equations;
            restart_within(counter->first);
        }
        return std::nullopt;
    }
    if (event.appendix) {
        appendices_ = true;
        // Levels above `top_` keep their counts. With chapters the part number runs on, while the
        // next chapter steps from 0 to 1 and prints as `A`.
        std::fill(sections_.begin() + top_, sections_.end(), 0);
        return std::nullopt;
    }
    const Theorem* declared = declared_->theorem(event.name);
    // Undeclared algorithms share a count of their own. One without a caption gets no number and
    // uses none up.
    if (!declared && event.is_algorithm())
        return captioned ? std::optional(fmt::format("{}", ++algorithms_)) : std::nullopt;
    if (!declared || !declared->counter)
        return std::nullopt;
    const auto counter = declared_->counters.find(*declared->counter);
    if (counter == declared_->counters.end())
        return std::nullopt;
    // The step comes before the text is made, so the first environment after a restart shows 1.
    ++running_[counter->first];
    restart_within(counter->first);
    return shown(counter->first);
}

// Names the run of numbers that the event's environment belongs to: its counter and how often that
// has been restarted so far. Equal pairs mean that no restart lies between. The event must name a
// declared theorem that has a counter, since both are dereferenced unchecked. The returned name is
// a view into the declarations.
std::pair<std::string_view, std::uint64_t> Counting::stretch(const NumberingEvent& event) const {
    const Theorem* declared = declared_->theorem(event.name);
    const std::string_view counter = *declared->counter;
    const auto found = restarts_.find(counter);
    return {counter, found == restarts_.end() ? 0 : found->second};
}

// Compares what `shown` and later steps depend on. The restart tallies are left out, as they
// affect no number, and so are the declarations, which the caller has to know to be the same.
bool Counting::same_counts(const Counting& other) const {
    return top_ == other.top_ && sections_ == other.sections_ && running_ == other.running_ &&
           algorithms_ == other.algorithms_ && appendices_ == other.appendices_ && forms_ == other.forms_;
}

void Counting::step_section(std::uint8_t level) {
    ++sections_[level];
    // Parts stand apart: chapters and sections run on across them. A chapter, by contrast, sets
    // every level below it back to 0.
    if (level != part_level)
        std::fill(sections_.begin() + level + 1, sections_.end(), 0);
    for (const auto& [counter, within] : declared_->counters) {
        if (!within)
            continue;
        // A counter restarts with its own level and with any level above it except the part. When
        // a section (2) steps, counters within sections (2) and subsections (3) restart, and those
        // within chapters (1) run on. A part restarts only counters numbered within parts or
        // listed in `part_restarts`.
        const bool restarts = level == part_level
                                  ? *within == part_level || declared_->part_restarts.contains(counter)
                                  : *within >= level;
        if (restarts) {
            restart(counter);
            // What is nested in a restarted counter has to start over too, or it would carry its
            // count on under a new outer number.
            restart_within(counter);
        }
    }
}

// A counter that was never stepped and one that was just restarted both have no entry, and both
// read as 0.
std::int64_t Counting::value(std::string_view counter) const {
    if (const auto level = section_level(counter))
        return sections_[*level];
    const auto found = running_.find(counter);
    return found == running_.end() ? 0 : found->second;
}

// Tries the counter's form first, then the default layout. With chapters, section 2 of chapter 3
// gives "3.2", and theorem 5 numbered within that section gives "3.2.5", each prefix coming from a
// call for the outer counter.
std::string Counting::shown(std::string_view counter, int depth) const {
    const auto level = section_level(counter);
    // The appendices print their top level in letters, whatever the preamble made of it.
    const bool appendix_top = appendices_ && level == top_;
    const std::string* form = nullptr;
    if (const auto own = forms_.find(counter); own != forms_.end())
        form = &own->second;
    else if (const auto given = declared_->counter_forms.find(counter);
             given != declared_->counter_forms.end())
        form = &given->second;
    // Beyond the limit the form is ignored, so one that names its own counter ends in the default
    // layout. A form that `expanded` gives up on falls through to the same place.
    if (form && !appendix_top && depth < deepest_form) {
        if (auto text = expanded(*form, depth + 1))
            return std::move(*text);
    }
    if (level) {
        if (*level == part_level)
            return represented(Representation::UpperRoman, value(counter));
        if (appendix_top)
            return represented(Representation::UpperLetter, value(counter));
        if (*level <= top_)
            return fmt::format("{}", value(counter));
        // Only levels below `top_` get here, so there is a level above to take the name of.
        return shown(section_names[*level - 1], depth + 1) + fmt::format(".{}", value(counter));
    }
    if (const auto found = declared_->counters.find(counter);
        found != declared_->counters.end() && found->second)
        return shown(section_names[*found->second], depth + 1) + fmt::format(".{}", value(counter));
    // Section levels climb towards `top_` and stop by themselves, but two counters may be declared
    // within each other, so this recursion needs the depth check.
    if (const auto outer = declared_->nested_counters.find(counter);
        outer != declared_->nested_counters.end() && depth < deepest_form)
        return shown(outer->second, depth + 1) + fmt::format(".{}", value(counter));
    return fmt::format("{}", value(counter));
}

// Reads the form once from left to right and gives nothing as soon as it meets something it cannot
// write as plain text; no partial number is ever returned. With section 3 and theorem 2,
// `\thesection.\arabic{theorem}` becomes "3" from `shown`, then ".", then "2".
std::optional<std::string> Counting::expanded(std::string_view form, int depth) const {
    const auto blank = [&](std::size_t at) { return at < form.size() && ascii::is_blank_or_break(form[at]); };
    std::string text;
    std::size_t at = 0;
    while (at < form.size()) {
        const char c = form[at];
        if (c == '{' || c == '}') {
            ++at;
            continue;
        }
        if (c == '%') {
            // Without a line feed the offset becomes `npos`; `blank` is false there and the outer
            // loop ends. Otherwise the line feed and the blanks after it go with the comment and
            // print no space.
            at = form.find('\n', at);
            while (blank(at))
                ++at;
            continue;
        }
        if (ascii::is_blank_or_break(c)) {
            while (blank(at))
                ++at;
            text += ' ';
            continue;
        }
        if (c == '~') {
            text += "\u00a0";
            ++at;
            continue;
        }
        if (std::string_view("$&#^_").contains(c))
            return std::nullopt;
        if (c != '\\') {
            text += c;
            ++at;
            continue;
        }
        const std::string_view command = command_name(form, at + 1);
        if (command.empty()) {
            const auto space = at + 1 < form.size() ? space_of(form[at + 1]) : std::nullopt;
            if (!space)
                return std::nullopt;
            text += *space;
            at += 2;
            continue;
        }
        at += 1 + command.size();
        // TeX swallows blanks after a command made of letters, so `\thesection .` prints no space
        // before the point.
        while (blank(at))
            ++at;
        if (const auto representation = representation_of(command)) {
            const auto counter = braced_argument(form, at);
            if (!counter)
                return std::nullopt;
            text += represented(*representation, value(counter->first));
            at = counter->second;
        } else if (const auto internal =
                       command.starts_with('@') ? representation_of(command.substr(1)) : std::nullopt) {
            // `\@arabic\c@theorem`: the counter's register, not its name in braces.
            const std::string_view register_name =
                form.substr(at).starts_with("\\c@") ? command_name(form, at + 1) : std::string_view();
            // `@` counts as a letter, so the name read for `\c@theorem` is `c@theorem`, and
            // dropping two characters leaves the counter. Two or fewer characters mean that no
            // counter is named.
            if (register_name.size() <= 2)
                return std::nullopt;
            text += represented(*internal, value(register_name.substr(2)));
            at += 1 + register_name.size();
            while (blank(at))
                ++at;
        } else if (command.size() > 3 && command.starts_with("the")) {
            // `\the` by itself does not come here, as it names no counter. `depth` was already
            // raised by the `shown` that asked for this form, so it is passed on as it is.
            text += shown(command.substr(3), depth);
        } else if (const auto sign = sign_of(command)) {
            text += *sign;
        } else if (const Expansion* macro = declared_->macro(command)) {
            // Added as it stands; the macro's text is not searched for further commands.
            text += macro->text;
        } else if (!prints_through(command)) {
            return std::nullopt;
        }
    }
    return text;
}

// Erasing is enough to reset the count, since `value` takes a missing entry for 0. The tally only
// grows, which lets `stretch` tell one run of numbers from the next.
void Counting::restart(std::string_view counter) {
    running_.erase(counter);
    ++restarts_[counter];
}

// Follows the nesting downwards and leaves `counter` itself alone. With b within a and c within b,
// a step of a restarts b and then c. The depth limit ends the walk where counters are nested in a
// circle.
void Counting::restart_within(std::string_view counter, int depth) {
    if (depth >= deepest_form)
        return;
    for (const auto& [nested, outer] : declared_->nested_counters) {
        if (outer == counter) {
            restart(nested);
            restart_within(nested, depth + 1);
        }
    }
}

}  // namespace quorbin::latex::projection
