#include "latex/projection/declared.h"

#include "latex/labels/side.h"
#include "latex/projection/color.h"
#include "latex/projection/counting.h"
#include "latex/syntax/parse.h"
#include "support/ascii.h"
#include "support/numbers.h"
#include "support/strings.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorbin::latex::projection {
namespace {

/// Deeper than any real preamble nests; a subtree below it is skipped rather than walked.
constexpr int deepest_walk = 200;

constexpr std::array<std::string_view, 7> sectioning{
    "part", "chapter", "section", "subsection", "subsubsection", "paragraph", "subparagraph"};

/// An argument's text: trimmed, without one pair of braces, trimmed again.
std::string_view argument(syntax::Node node, std::string_view text) {
    return braced(node.text(text));
}

/// Whether the braces strictly inside `inner` balance without ever closing more than they opened.
bool braces_balance(std::string_view inner) {
    int depth = 0;
    for (const char c : inner) {
        depth += (c == '{') - (c == '}');
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

struct Wrapper {
    std::string_view command;
    MacroStyle style;
};

constexpr std::array<Wrapper, 4> wrappers{{{"\\textsc", MacroStyle::SmallCaps},
                                           {"\\textbf", MacroStyle::Bold},
                                           {"\\textit", MacroStyle::Italic},
                                           {"\\emph", MacroStyle::Emphasis}}};

bool is_plain_text(std::string_view text) {
    if (text.empty() || text.contains("--"))
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::string_view("\\{}$%&#^_~\"'`").contains(c) || byte < 32 || byte == 127)
            return false;
    }
    // C1 controls, U+0080 to U+009F, are encoded as 0xC2 0x80 to 0xC2 0x9F.
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) == 0xC2 &&
            static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[at + 1]) <= 0x9F)
            return false;
    }
    return true;
}

/// The plain text that a macro body prints, with the styles wrapped around it; none for anything else.
/// Reads the commands that `text` defines as only an environment's `\begin` or `\end`, as in
/// `\newcommand{\be}{\begin{equation}}`, into `markers`; a command defined as anything else is taken out. The
/// syntax tree cannot tell them, as it reads such a `\begin` as opening an environment that runs on.
void read_environment_markers(std::string_view text,
                              std::map<std::string, EnvironmentMarker, std::less<>>& markers) {
    std::size_t i = 0;
    // Past blanks and comments, which TeX passes over between a definition's parts too.
    const auto blanks = [&] {
        while (i < text.size() && (ascii::is_whitespace(text[i]) || text[i] == '%'))
            i = text[i] == '%' ? line_end(text, i) : i + 1;
    };
    const auto word = [&] {
        const std::size_t from = i;
        while (i < text.size() && ascii::is_alpha(text[i]))
            ++i;
        return text.substr(from, i - from);
    };
    const auto take = [&](char c) {
        if (i >= text.size() || text[i] != c)
            return false;
        ++i;
        return true;
    };
    while (i < text.size()) {
        if (text[i] == '%') {
            i = text.find('\n', i);
            continue;
        }
        if (!take('\\'))
            ++i;
        else if (const auto command = word(); command == "newcommand" || command == "renewcommand" ||
                                              command == "providecommand" || command == "def") {
            take('*');
            blanks();
            const bool braced = take('{');
            blanks();
            if (!take('\\'))
                continue;
            const std::string name(word());
            if (name.empty() || (braced && (blanks(), !take('}'))) ||
                (command == "providecommand" && markers.contains(name)))
                continue;
            markers.erase(name);
            blanks();
            if (!take('{'))
                continue;
            blanks();
            if (!take('\\'))
                continue;
            const auto side = word();
            const std::size_t environment = i + 1;
            if ((side != "begin" && side != "end") || !take('{'))
                continue;
            while (i < text.size() && (ascii::is_alpha(text[i]) || text[i] == '*'))
                ++i;
            const std::string_view environment_name = text.substr(environment, i - environment);
            if (environment_name.empty() || !take('}'))
                continue;
            blanks();
            if (take('}'))
                markers[name] = EnvironmentMarker{std::string(environment_name), side == "begin"};
        }
    }
}

std::optional<Expansion> expansion(std::string_view body) {
    std::string_view text = trim(braced(body));
    if (const auto stripped = strip_suffix(text, "\\xspace"))
        text = trim_end(*stripped);
    Expansion result;
    while (true) {
        const auto wrapper = std::ranges::find_if(wrappers, [&](const Wrapper& w) {
            return text.size() >= w.command.size() && text.starts_with(w.command);
        });
        if (wrapper == wrappers.end())
            break;
        const std::string_view rest = trim_start(text.substr(wrapper->command.size()));
        if (!rest.starts_with('{') || !rest.ends_with('}') || rest.size() < 2 ||
            !braces_balance(rest.substr(1, rest.size() - 2)))
            return std::nullopt;
        result.styles.push_back(wrapper->style);
        text = trim(rest.substr(1, rest.size() - 2));
    }
    if (!is_plain_text(text))
        return std::nullopt;
    result.text = text;
    return result;
}

class Reader {
public:
    explicit Reader(Declared& declared) : declared_(declared) {}

    void read(std::string_view text, labels::PreambleOptions& options) {
        const auto tree = parse(text);
        if (!tree)
            return;
        text_ = text;
        plain_ = true;
        // The class first, which says where the equations restart.
        options.read(tree->root(), text);
        declared_.document_class = options.document_class;
        visit(tree->root(), 0);
        read_environment_markers(text, declared_.environment_markers);
        if (!is_blank(text))
            plain_after_preambles_ = plain_;
    }

    /// Of a body text, only the theorems it defines, in the theorem style that the text before left.
    void read_body(std::string_view text) {
        const auto tree = parse(text);
        if (!tree)
            return;
        text_ = text;
        if (!std::exchange(body_, true))
            plain_ = plain_after_preambles_;
        visit(tree->root(), 0);
    }

private:
    void visit(syntax::Node node, int depth) {
        if (depth > deepest_walk)
            return;
        const std::string_view kind = node.kind();
        // Of the body only the theorems and their style are read, and no definition of anything else.
        if (body_ && kind != "theorem_definition" && kind != "generic_command") {
            if (kind.ends_with("_definition"))
                return;
            for (const syntax::Node& child : node.children())
                visit(child, depth + 1);
            return;
        }
        if (kind == "generic_command")
            return command(node);
        if (kind == "color_definition")
            return color_definition(node);
        if (kind == "theorem_definition")
            return theorem_definition(node);
        if (kind == "new_command_definition" || kind == "old_command_definition")
            return macro_definition(node, kind == "old_command_definition");
        if (kind == "counter_within_declaration" || kind == "counter_without_declaration")
            return counter_within(node, kind == "counter_within_declaration");
        if (kind == "ERROR")
            signed_counter_settings(node);
        if (kind == "counter_definition" || kind == "counter_addition") {
            if (const auto counter = node.field("counter"))
                counter_setting(*counter, kind == "counter_addition");
            return;
        }
        for (const syntax::Node& child : node.children())
            visit(child, depth + 1);
    }

    void command(syntax::Node node) {
        const std::vector<syntax::Node> children = node.children();
        if (children.empty())
            return;
        const std::string_view name = children[0].text(text_);
        const auto curly = [&](std::size_t i) {
            return i < children.size() && children[i].kind() == "curly_group";
        };
        if (body_ && name != "\\theoremstyle")
            return;
        if (name == "\\colorlet" && curly(1) && curly(2)) {
            if (const auto rgb = color::parse(argument(children[2], text_), declared_.colors))
                declared_.colors[std::string(argument(children[1], text_))] = *rgb;
        } else if (name == "\\theoremstyle") {
            plain_ = curly(1) && argument(children[1], text_) == "plain";
        } else if (name == "\\numberwithin" && curly(1) && curly(2)) {
            number_within(argument(children[1], text_), argument(children[2], text_), Form::Standard);
        } else if (name == "\\@addtoreset" && curly(1) && curly(2)) {
            // The kernel's own restart, which \counterwithin* makes: the counter prints as it did.
            number_within(argument(children[1], text_), argument(children[2], text_), Form::Kept);
        } else if ((name == "\\setcounter" || name == "\\addtocounter") && curly(1)) {
            counter_setting(children[1], name == "\\addtocounter");
        }
    }

    /// How a counter prints after it is set to restart within another.
    enum class Form : std::uint8_t {
        Standard,  ///< The other's number, a dot and its own; its own alone when it runs through.
        Kept,      ///< As it printed before.
    };

    /// `\numberwithin` and `\counterwithin` set a theorem's counter, or the equations', to restart also at
    /// each sectioning unit `unit`, or at each step of another theorem's counter `unit`, where it restarted
    /// before too; `\counterwithout` (`within` false) takes that one restart away and leaves the others.
    void number_within(std::string_view counter, std::string_view unit, Form form, bool within = true) {
        // The equations restart at each chapter in a class with chapters, which the preambles may undo.
        if (counter == "equation" && !declared_.counters.contains(counter))
            declared_.counters.emplace(counter, declared_.class_has_chapters() ? std::optional(chapter_level)
                                                                               : std::nullopt);
        const auto found = declared_.counters.find(counter);
        const auto level = section_level(unit);
        const bool nested = !level && unit != counter && declared_.counters.contains(unit);
        if (found == declared_.counters.end() || unit.empty() || (within && !level && !nested))
            return;
        std::vector<std::string>& units = units_of(found->first);
        const auto outer = declared_.nested_counters.find(found->first);
        const std::string own = "\\arabic{" + found->first + "}";
        if (form != Form::Kept) {
            declared_.counter_forms.erase(found->first);
        } else if (!declared_.counter_forms.contains(found->first)) {
            if (found->second)
                declared_.counter_forms[found->first] =
                    "\\the" + std::string(sectioning[*found->second]) + "." + own;
            else if (outer != declared_.nested_counters.end())
                declared_.counter_forms[found->first] = "\\the" + outer->second + "." + own;
            else
                declared_.counter_forms[found->first] = own;
        }
        std::erase(units, unit);
        if (within)
            units.emplace_back(unit);
        // A heading restarts what is numbered within its level or a deeper one, so of the sectioning units
        // the deepest holds their restarts, but for a part, which restarts nothing else below it.
        std::optional<std::uint8_t> deepest;
        bool part = false;
        const std::string* counted_within = nullptr;
        for (const std::string& each : units) {
            if (const auto at = section_level(each); at == part_level)
                part = true;
            else if (at)
                deepest = std::max(deepest.value_or(*at), *at);
            else
                counted_within = &each;
        }
        found->second = deepest ? deepest : part ? std::optional(part_level) : std::nullopt;
        if (part && deepest)
            declared_.part_restarts.insert(found->first);
        else
            declared_.part_restarts.erase(found->first);
        if (counted_within)
            declared_.nested_counters[found->first] = *counted_within;
        else
            declared_.nested_counters.erase(found->first);
        // The form then reads the new unit's number, which the standard form of the counter would not, and
        // without a unit the counter's own number alone.
        if (form != Form::Kept && units.size() > (within ? 1 : 0))
            declared_.counter_forms[found->first] = within ? "\\the" + std::string(unit) + "." + own : own;
    }

    /// The units that `counter` restarts at, as the preambles gave them so far.
    std::vector<std::string>& units_of(const std::string& counter) {
        const auto [found, added] = units_.try_emplace(counter);
        if (added) {
            if (const auto level = declared_.counters.at(counter))
                found->second.emplace_back(sectioning[*level]);
            if (const auto outer = declared_.nested_counters.find(counter);
                outer != declared_.nested_counters.end())
                found->second.push_back(outer->second);
        }
        return found->second;
    }

    void counter_within(syntax::Node node, bool within) {
        const auto counter = node.field("counter");
        const auto super = node.field("supercounter");
        if (!counter || !super)
            return;
        // The starred forms leave `\thename` as it was.
        const bool starred = node.text(text_).substr(0, within ? 15 : 16).ends_with('*');
        number_within(argument(*counter, text_), argument(*super, text_),
                      starred ? Form::Kept : Form::Standard, within);
    }

    /// The grammar cannot read a `\setcounter` or `\addtocounter` of a value with a sign, as of a section to
    /// -1, and leaves its command and counter among the children of an error.
    void signed_counter_settings(syntax::Node node) {
        const std::vector<syntax::Node> children = node.children();
        for (std::size_t i = 0; i + 1 < children.size(); ++i) {
            const std::string_view command = children[i].kind();
            if ((command == "\\setcounter" || command == "\\addtocounter") &&
                children[i + 1].kind() == "curly_group_word")
                counter_setting(children[i + 1], command == "\\addtocounter");
        }
    }

    /// A `\setcounter` or `\addtocounter` of `counter` to a plain number, read from the text after it: the
    /// grammar takes a value with a sign as a command of its own. One of `\value` is not followed.
    void counter_setting(syntax::Node counter, bool add) {
        const auto value = braced_argument(text_, counter.end());
        if (const auto number = value ? parse_integer<std::int64_t>(value->first) : std::nullopt)
            declared_.counter_settings.push_back({std::string(argument(counter, text_)), *number, add});
    }

    void color_definition(syntax::Node node) {
        const auto name = node.field("name");
        const auto model = node.field("model");
        const auto spec = node.field("spec");
        if (!name || !model || !spec)
            return;
        if (const auto rgb = color::in_model(argument(*model, text_), argument(*spec, text_)))
            declared_.colors[std::string(argument(*name, text_))] = *rgb;
    }

    void theorem_definition(syntax::Node node) {
        const auto name_node = node.field("name");
        if (!name_node)
            return;
        const std::string name(argument(*name_node, text_));
        const auto title = node.field("title");
        const std::string_view source = node.text(text_);
        const bool starred = source.size() > 11 && source.starts_with("\\newtheorem*");
        Theorem theorem{title ? std::string(argument(*title, text_)) : std::string(), std::nullopt, plain_};
        const auto counter = node.field("counter");
        if (starred) {
            // Unnumbered.
        } else if (counter) {
            const std::string_view given = trim_end(trim_start(argument(*counter, text_), "["), "]");
            const std::string_view counter_text = trim(given);
            if (title && counter->start() < title->start()) {
                theorem.counter = std::string(counter_text);
            } else {
                const auto level = section_level(counter_text);
                declared_.counters[name] = level;
                units_.erase(name);
                declared_.counter_forms.erase(name);
                declared_.part_restarts.erase(name);
                if (!level && !counter_text.empty() && counter_text != name)
                    declared_.nested_counters[name] = std::string(counter_text);
                else
                    declared_.nested_counters.erase(name);
                theorem.counter = name;
            }
        } else {
            declared_.counters[name] = std::nullopt;
            units_.erase(name);
            declared_.counter_forms.erase(name);
            declared_.part_restarts.erase(name);
            declared_.nested_counters.erase(name);
            theorem.counter = name;
        }
        declared_.theorems[name] = std::move(theorem);
    }

    void macro_definition(syntax::Node node, bool old_style) {
        const std::vector<syntax::Node> children = node.children();
        if (children.size() < 2)
            return;
        std::optional<syntax::Node> name = children[1];
        if (name->kind() != "command_name") {
            name = children[1].child(1);
            if (!name || name->kind() != "command_name")
                return;
        }
        const std::string_view name_text = name->text(text_);
        if (!name_text.starts_with('\\'))
            return;
        const std::string key(name_text.substr(1));
        const std::string_view source = node.text(text_);
        if (source.starts_with("\\DeclareMathOperator"))
            return;
        if (source.starts_with("\\providecommand") && declared_.macros.contains(key))
            return;
        std::optional<syntax::Node> body;
        if (!old_style) {
            if (children.size() == 3)
                body = children[2];
        } else if (const auto next = node.next_sibling();
                   next && is_blank(text_.substr(node.end(), next->start() - node.end()))) {
            body = next;
        }
        std::optional<Expansion> expanded;
        if (body && body->kind() == "curly_group") {
            expanded = expansion(body->text(text_));
            if (key.size() > 3 && key.starts_with("the"))
                declared_.counter_forms[key.substr(3)] = std::string(argument(*body, text_));
        }
        if (expanded)
            declared_.macros[key] = std::move(*expanded);
        else
            declared_.macros.erase(key);
    }

    Declared& declared_;
    std::string_view text_;
    /// The units each counter restarts at that `\counterwithin` and its like were given, in their order.
    std::map<std::string, std::vector<std::string>, std::less<>> units_;
    bool plain_ = true;
    /// The theorem style that the last preamble with any text left, in which the body goes on.
    bool plain_after_preambles_ = true;
    bool body_ = false;
};

}  // namespace

std::optional<std::uint8_t> section_level(std::string_view name) {
    for (std::size_t level = 0; level < sectioning.size(); ++level) {
        if (sectioning[level] == name)
            return static_cast<std::uint8_t>(level);
    }
    return std::nullopt;
}

Declared Declared::read(std::string_view main_preamble, std::string_view own_preamble,
                        std::span<const std::string_view> body) {
    Declared declared;
    labels::PreambleOptions options;
    Reader reader(declared);
    for (const std::string_view text : {main_preamble, own_preamble})
        reader.read(text, options);
    for (const std::string_view text : body)
        reader.read_body(text);
    declared.document_class = options.document_class;
    std::vector<std::string> names;
    names.reserve(declared.theorems.size());
    for (const auto& [name, theorem] : declared.theorems)
        names.push_back(name);
    declared.theorem_names = TheoremNames(std::move(names));
    declared.numbers_right = options.side() == labels::Side::Right;
    // The equations' counter is a theorem counter where theorems share it or are numbered within it; it then
    // restarts at each chapter in a class with chapters, unless the preambles said where.
    const bool equations_count =
        std::ranges::any_of(declared.theorems,
                            [](const auto& entry) { return entry.second.counter == "equation"; }) ||
        std::ranges::any_of(declared.nested_counters,
                            [](const auto& entry) { return entry.second == "equation"; });
    if (!equations_count)
        declared.counters.erase("equation");
    else if (!declared.counters.contains("equation"))
        declared.counters.emplace("equation", declared.class_has_chapters() ? std::optional(chapter_level)
                                                                            : std::nullopt);
    // Only the counters that numbering keeps are worth remembering settings of.
    std::erase_if(declared.counter_settings, [&](const CounterSetting& setting) {
        return !section_level(setting.counter) && !declared.counters.contains(setting.counter);
    });
    return declared;
}

bool Declared::class_has_chapters() const {
    static constexpr std::array<std::string_view, 8> classes{"book",    "report",   "amsbook", "memoir",
                                                             "scrbook", "scrreprt", "extbook", "extreport"};
    return document_class && std::ranges::find(classes, *document_class) != classes.end();
}

const Theorem* Declared::theorem(std::string_view name) const {
    const auto found = theorems.find(name);
    return found == theorems.end() ? nullptr : &found->second;
}

const Expansion* Declared::macro(std::string_view name) const {
    const auto found = macros.find(name);
    return found == macros.end() ? nullptr : &found->second;
}

}  // namespace quorbin::latex::projection
