/*
 * Reads RTF in a single pass into paragraphs of styled runs. A loop over the bytes sends braces to
 * a stack of group states, backslashes to the control word code and the rest to the text code.
 * What a character becomes depends on the destination of the innermost group: document text goes
 * to the last paragraph, while font names, field instructions and list markers gather in one
 * shared buffer. Font and list tables must come before the text that refers to them, because fonts
 * and list numbers are looked up at the moment they are used.
 */
#include "latex/paste/rtf.h"
#include "support/ascii.h"
#include "support/legacy_encoding.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/unicode.h"
#include "support/utf8.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorbin::latex::paste::rtf {

namespace {

/// Groups nest no deeper than this; the braces beyond it still count, but keep the state they are in.
constexpr size_t max_depth = 256;
/// Numbering formats of a list level that show no number.
constexpr int bullet_format = 23;
constexpr int no_number_format = 255;

/// What a group's text is for.
enum class Destination : std::uint8_t {
    Text,
    Skipped,
    FontTable,
    ListTable,
    ListOverrides,
    /// The marker that the writer put before a list item.
    ListText,
    /// A field's instruction, where a link's address is.
    FieldInstruction,
};

/// What a group inherits and may change. Paragraph properties are kept like the character ones.
struct State {
    Destination destination = Destination::Text;
    /// Whether this group set its destination, so that its end finishes what the destination read.
    bool opens_destination = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // Set from the chosen font, by looking it up among the monospaced ones.
    bool code = false;
    std::optional<std::string> link;
    /// Characters that stand in for a `\u` character, to be passed over.
    int unicode_skip = 1;
    // Zero or less means that the paragraph is in no list.
    int list_override = 0;
    // Counted from zero, so a paragraph's depth is one more.
    int list_level = 0;
    /// In the font table: the font being described.
    int font = -1;
    bool fixed_pitch = false;
};

bool is_monospaced_name(std::string_view name) {
    // The known parts may stand anywhere in the name and in any case, so "Courier New" matches
    // through "courier".
    const std::string lowered = ascii::to_lower(name);
    return std::ranges::any_of(std::initializer_list<std::string_view>{"mono", "courier", "menlo", "monaco",
                                                                       "consolas", "console", "code"},
                               [&](std::string_view known) { return lowered.contains(known); });
}

/// The address of a `HYPERLINK "address"` field instruction.
std::optional<std::string> hyperlink(std::string_view instruction) {
    instruction = trim(instruction);
    if (!ascii::starts_with_ignoring_case(instruction, "HYPERLINK"))
        return std::nullopt;
    instruction = trim(instruction.substr(9));
    // A missing closing quote or space makes find return npos, which min turns into the rest of
    // the instruction.
    if (consume_prefix(instruction, "\""))
        instruction = instruction.substr(0, std::min(instruction.find('"'), instruction.size()));
    else
        instruction = instruction.substr(0, std::min(instruction.find(' '), instruction.size()));
    // A leading backslash here is a switch of the field, such as the one for a bookmark in the
    // same document, not an address.
    if (instruction.empty() || instruction.starts_with('\\'))
        return std::nullopt;
    return std::string(instruction);
}

std::optional<Destination> destination_of(std::string_view word) {
    if (word == "fonttbl")
        return Destination::FontTable;
    if (word == "listtable")
        return Destination::ListTable;
    if (word == "listoverridetable")
        return Destination::ListOverrides;
    if (word == "listtext" || word == "pntext")
        return Destination::ListText;
    if (word == "fldinst")
        return Destination::FieldInstruction;
    // Groups whose contents are not part of the running text. These words are skipped without
    // needing a star before them.
    static constexpr std::string_view skipped[] = {"colortbl",   "stylesheet",   "info",
                                                   "pict",       "object",       "header",
                                                   "headerl",    "headerr",      "headerf",
                                                   "footer",     "footerl",      "footerr",
                                                   "footerf",    "footnote",     "revtbl",
                                                   "nonshppict", "xe",           "tc",
                                                   "rxe",        "filetbl",      "themedata",
                                                   "datastore",  "generator",    "rsidtbl",
                                                   "pgdsctbl",   "latentstyles", "colorschememapping",
                                                   "userprops",  "docvar",       "template",
                                                   "listpicture"};
    if (std::ranges::find(skipped, word) != std::end(skipped))
        return Destination::Skipped;
    return std::nullopt;
}

std::optional<char32_t> special_character(std::string_view word) {
    // Table cells become tabs, so a table row ends up as one paragraph with tabs between its
    // cells. The line separator U+2028 marks a break inside a paragraph, which the HTML writer
    // turns into a break tag.
    static const std::map<std::string_view, char32_t> characters{
        {"emdash", U'\u2014'}, {"endash", U'\u2013'},    {"bullet", U'\u2022'},    {"lquote", U'\u2018'},
        {"rquote", U'\u2019'}, {"ldblquote", U'\u201C'}, {"rdblquote", U'\u201D'}, {"emspace", U' '},
        {"enspace", U' '},     {"qmspace", U' '},        {"tab", U'\t'},           {"cell", U'\t'},
        {"line", U'\u2028'},
    };
    const auto found = characters.find(word);
    return found == characters.end() ? std::nullopt : std::optional(found->second);
}

// Two vectors are never empty while reading: the stack keeps its base state and the paragraph list
// starts with one paragraph, so back() is valid on both even for malformed input.
class Reader {
public:
    explicit Reader(std::string_view rtf) : rtf_(rtf) { paragraphs_.emplace_back(); }

    std::vector<Para> read() && {
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_++];
            if (c == '{')
                open_group();
            else if (c == '}')
                close_group();
            else if (c == '\\')
                control();
            else if (c != '\r' && c != '\n')
                character(static_cast<unsigned char>(c));
        }
        // The last paragraph may be empty, as one is opened after each paragraph end; html() drops
        // blank ones.
        return std::move(paragraphs_);
    }

private:
    State& state() { return stack_.back(); }

    void open_group() {
        starred_ = false;
        // Braces past the limit are only counted, so that their closing braces do not pop states
        // that belong to outer groups.
        if (stack_.size() >= max_depth) {
            ++overflow_;
            return;
        }
        stack_.push_back(stack_.back());
        // The copy inherits the destination but not the duty to finish it. In a field instruction
        // with inner groups, only the end of the outer one reads the gathered address.
        state().opens_destination = false;
    }

    void close_group() {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        // An extra closing brace is ignored, which keeps the base state on the stack.
        if (stack_.size() <= 1)
            return;
        // Copied because the pop destroys the original.
        const State closed = stack_.back();
        stack_.pop_back();
        if (!closed.opens_destination)
            return;
        // After the pop, state() is the enclosing group, so the link lands on the field itself.
        // The group with the field's visible text opens later and inherits it, and the link ends
        // with the field. An instruction that is no hyperlink clears the link.
        if (closed.destination == Destination::FieldInstruction)
            state().link = hyperlink(std::exchange(gathered_, {}));
        else if (closed.destination == Destination::ListText)
            start_item(std::exchange(gathered_, {}));
    }

    /// Puts the marker first in the paragraph, between tabs, as list items are written.
    void start_item(std::string_view marker) {
        marker = trim(marker);
        if (marker.empty())
            return;
        Para& para = paragraphs_.back();
        para.runs.insert(para.runs.begin(), Run{.text = "\t" + std::string(marker) + "\t"});
        // The group of the marker is closed by now, so the list number and level are those of the
        // group around it.
        take_list_of(para);
    }

    void control() {
        if (at_ >= rtf_.size())
            return;
        if (!ascii::is_alpha(rtf_[at_]))
            return symbol(rtf_[at_++]);
        const size_t start = at_;
        while (at_ < rtf_.size() && ascii::is_alpha(rtf_[at_]))
            ++at_;
        const std::string_view word = rtf_.substr(start, at_ - start);
        const size_t number = at_;
        if (at_ < rtf_.size() && rtf_[at_] == '-')
            ++at_;
        while (at_ < rtf_.size() && ascii::is_digit(rtf_[at_]))
            ++at_;
        const std::optional<int> parameter = parse_integer<int>(rtf_.substr(number, at_ - number));
        // Without a readable number, reading resumes right after the letters: in "\b-x" the "-"
        // belongs to the text.
        if (!parameter)
            at_ = number;
        // One space ends a control word and is swallowed; a second one is text.
        if (at_ < rtf_.size() && rtf_[at_] == ' ')
            ++at_;
        word_control(word, parameter);
    }

    void symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}': character(static_cast<unsigned char>(c)); break;
        case '~': text(U'\u00A0'); break;
        case '_': text(U'\u2011'); break;
        case '*': starred_ = true; break;
        case '\'': hex_character(); break;
        // A backslash before a line end works as a paragraph end. With "\r\n" the "\r" does it and
        // the main loop ignores the "\n", so only one paragraph ends.
        case '\r':
        case '\n': end_paragraph(); break;
        default: break;
        }
    }

    void hex_character() {
        if (at_ + 2 > rtf_.size())
            return;
        const auto high = ascii::hex_value(static_cast<unsigned char>(rtf_[at_]));
        const auto low = ascii::hex_value(static_cast<unsigned char>(rtf_[at_ + 1]));
        if (!high || !low)
            return;
        at_ += 2;
        if (skip_ > 0) {
            --skip_;
            return;
        }
        text(decode_legacy(static_cast<char>(*high * 16 + *low), LegacyEncoding::Windows1252));
    }

    void word_control(std::string_view word, std::optional<int> parameter) {
        // Known destinations are tested before the star, so a starred field instruction is still
        // read. A star before an unknown word skips that group.
        if (const auto destination = destination_of(word)) {
            enter(*destination);
            return;
        }
        if (std::exchange(starred_, false)) {
            enter(Destination::Skipped);
            return;
        }
        // A word without a number counts as 1: "\b" turns bold on and "\b0" turns it off.
        const int value = parameter.value_or(1);
        State& look = state();
        // The tables come before the formatting words because the same words differ there: "\f"
        // describes a font instead of choosing one, and "\ls" defines a list number instead of
        // using it.
        if (look.destination == Destination::FontTable)
            return font_table(word, value);
        if (look.destination == Destination::ListTable)
            return list_table(word, value);
        if (look.destination == Destination::ListOverrides)
            return list_overrides(word, value);
        // Changes apply to the current group and vanish when it closes. The order of the underline
        // tests matters, as "ulnone" and "ulc" also begin with "ul". Skipped groups come through
        // here too, so that "\bin" jumps over raw picture bytes, which could contain braces; the
        // jump is capped at the end of the input.
        if (word == "b")
            look.bold = value != 0;
        else if (word == "i")
            look.italic = value != 0;
        else if (word == "ul")
            look.underline = value != 0;
        else if (word == "ulnone")
            look.underline = false;
        else if (word.starts_with("ul") && word != "ulc")
            look.underline = true;
        else if (word == "f")
            look.code = monospaced_.contains(value);
        else if (word == "plain")
            look.bold = look.italic = look.underline = look.code = false;
        else if (word == "pard")
            look.list_override = look.list_level = 0;
        else if (word == "ls")
            look.list_override = value;
        else if (word == "ilvl")
            look.list_level = std::clamp(value, 0, 8);
        else if (word == "uc")
            look.unicode_skip = std::clamp(value, 0, 8);
        else if (word == "u")
            unicode(value);
        else if (word == "bin")
            at_ += std::min<size_t>(std::max(value, 0), rtf_.size() - at_);
        else if (word == "par" || word == "sect" || word == "page" || word == "row")
            end_paragraph();
        else if (const auto special = special_character(word))
            text(*special);
    }

    void enter(Destination destination) {
        starred_ = false;
        // A list item's marker is read as text where it cannot start one.
        if (destination == Destination::ListText && state().destination != Destination::Text)
            destination = Destination::Skipped;
        // Clears what an earlier destination may have left in the shared buffer.
        if (destination == Destination::FieldInstruction)
            gathered_.clear();
        if (destination == Destination::ListText)
            gathered_.clear();
        state().destination = destination;
        state().opens_destination = true;
    }

    void font_table(std::string_view word, int value) {
        // Starts a new font, which the ";" after its name will complete. The pitch is reset so
        // that it does not carry over from the font before when both stand in the same group.
        if (word == "f") {
            state().font = value;
            state().fixed_pitch = false;
            gathered_.clear();
        } else if (word == "fmodern" || (word == "fprq" && value == 1)) {
            state().fixed_pitch = true;
        }
    }

    void list_table(std::string_view word, int value) {
        // Levels collect until the list's id arrives, and the id stores what has been collected so
        // far. A level therefore has to precede the id of its list, and its number format has to
        // follow its own start. A level without a format counts as numbered.
        if (word == "list")
            levels_.clear();
        else if (word == "listlevel")
            levels_.push_back(true);
        else if ((word == "levelnfc" || word == "levelnfcn") && !levels_.empty())
            levels_.back() = value != bullet_format && value != no_number_format;
        else if (word == "listid")
            lists_[value] = levels_;
    }

    void list_overrides(std::string_view word, int value) {
        // The id comes first and waits in a field until the number that paragraphs use for it
        // follows.
        if (word == "listid")
            override_list_ = value;
        else if (word == "ls")
            overrides_[value] = override_list_;
    }

    void unicode(int value) {
        // The number is a signed 16-bit value in RTF, so code units from 0x8000 up are written as
        // negatives: -10179 becomes 55357, or 0xD83D.
        char32_t c = static_cast<char32_t>(value < 0 ? value + 65536 : value);
        skip_ = state().unicode_skip;
        if (c >= 0xD800 && c < 0xDC00) {
            high_surrogate_ = c;
            return;
        }
        if (c >= 0xDC00 && c < 0xE000) {
            // 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A second half
            // without a first becomes a replacement character.
            c = high_surrogate_ ? 0x10000 + ((*high_surrogate_ - 0xD800) << 10) + (c - 0xDC00) : U'\uFFFD';
        } else if (high_surrogate_) {
            // The waiting first half found no partner, so a replacement character takes its place
            // before the new character.
            text(U'\uFFFD');
        }
        high_surrogate_.reset();
        text(c);
    }

    void character(unsigned char c) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // The semicolon ends a font's name. By now the pitch words and the name are both known,
        // and either can mark the font as monospaced.
        if (state().destination == Destination::FontTable && c == ';') {
            if (state().fixed_pitch || is_monospaced_name(gathered_))
                monospaced_.insert(state().font);
            gathered_.clear();
            return;
        }
        text(c < 0x80 ? char32_t(c) : decode_legacy(static_cast<char>(c), LegacyEncoding::Windows1252));
    }

    void text(char32_t c) {
        // TeX refuses control characters in a source, and the HTML that the text goes on as would show them
        // as replacement characters. A tab stays: it ends a list item's marker.
        if (unicode::is_control(c) && c != '\t')
            return;
        if (!utf8::is_scalar(c))
            c = U'\uFFFD';
        const Destination destination = state().destination;
        if (destination == Destination::FieldInstruction || destination == Destination::ListText ||
            destination == Destination::FontTable) {
            utf8::append(gathered_, c);
            return;
        }
        // U+FFFC only holds the place of an embedded object, so it is dropped along with text of
        // skipped groups.
        if (destination != Destination::Text || c == U'\uFFFC')
            return;
        Para& para = paragraphs_.back();
        take_list_of(para);
        const State& look = state();
        const Run wanted{.link = look.link,
                         .bold = look.bold,
                         .italic = look.italic,
                         .underline = look.underline,
                         .code = look.code};
        auto& runs = para.runs;
        // A new run starts only when the look changes. Plain text after a marker therefore joins
        // the marker's run, which is why markers are later removed by bytes and not by runs.
        if (runs.empty() || runs.back().link != wanted.link || runs.back().bold != wanted.bold ||
            runs.back().italic != wanted.italic || runs.back().underline != wanted.underline ||
            runs.back().code != wanted.code)
            runs.push_back(wanted);
        utf8::append(runs.back().text, c);
    }

    void take_list_of(Para& para) {
        const State& look = state();
        // Resets the paragraph too, because an earlier character may have put it in a list.
        if (look.list_override <= 0) {
            para.depth = 0;
            para.kind = ListKind::None;
            return;
        }
        para.depth = static_cast<size_t>(look.list_level) + 1;
        const auto list = overrides_.find(look.list_override);
        const auto levels = list == overrides_.end() ? lists_.end() : lists_.find(list->second);
        // A list number or level that the tables do not describe falls back to a bullet.
        const bool numbered = levels != lists_.end() && size_t(look.list_level) < levels->second.size() &&
                              levels->second[look.list_level];
        para.kind = numbered ? ListKind::Numbered : ListKind::Bullet;
    }

    void end_paragraph() {
        if (state().destination != Destination::Text)
            return;
        // Covers a paragraph without text, for which no character has set the list.
        take_list_of(paragraphs_.back());
        paragraphs_.emplace_back();
    }

    std::string_view rtf_;
    size_t at_ = 0;
    std::vector<State> stack_{State{}};
    size_t overflow_ = 0;
    bool starred_ = false;
    int skip_ = 0;
    // The first half of a surrogate pair, kept until the second arrives.
    std::optional<char32_t> high_surrogate_;
    std::vector<Para> paragraphs_;
    /// What a field instruction, a list item's marker or a font's name has read so far.
    std::string gathered_;
    // Numbers of the fonts that the font table showed to be monospaced.
    std::set<int> monospaced_;
    /// For each list id, whether each of its levels is numbered.
    std::map<int, std::vector<bool>> lists_;
    // Levels of the list being read; copied into the map when its id comes.
    std::vector<bool> levels_;
    /// From the number that paragraphs name a list by to the list's id.
    std::map<int, int> overrides_;
    int override_list_ = 0;
};

}  // namespace

std::vector<Para> paragraphs(std::string_view rtf) {
    return Reader(rtf).read();
}

}  // namespace quorbin::latex::paste::rtf
