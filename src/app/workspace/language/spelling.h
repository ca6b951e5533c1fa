#pragma once

#include "latex/projection/lexer.h"
#include "os/path.h"
#include "platform/entity/entity.h"
#include "platform/entity/subscription.h"
#include "platform/task/task.h"
#include "support/rope.h"
#include "tamsi/base/input/display/decoration_handles.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorbin::latex::spelling {
class LatexSpell;
class ProseReader;
}  // namespace quorbin::latex::spelling
namespace quorbin::tamsi::base::input {
class InputBaseState;
class SpellChecker;
}  // namespace quorbin::tamsi::base::input

namespace quorbin::application::language {

/// Tells every workspace that a word was learned or unlearned, or that a project chose a language.
struct LastSpellingChange {
    struct Word {
        std::string word;
    };
    struct Language {
        Path root;
        std::optional<std::string> language;
    };

    std::variant<std::monostate, Word, Language> change;
};

/// The spelling layer of a workspace over the desktop's checker, with the user's learned words.
std::shared_ptr<latex::spelling::LatexSpell> system_spelling();

/// The words of a version of the text checked to the end, with their misspelled parts.
struct CheckedWords;

/// Spell checking of the file open in a workspace's source editor. A check starts once typing has paused,
/// finds the prose words in the background, and asks the checker on the main thread in short steps, so that
/// typing never waits for it. Its underlines stay, moving with the text, until the next check replaces them.
/// A check that an edit outdates goes on to its end all the same, for the next one to take its answers
/// over, and that one follows it once the typing pauses again.
class Misspellings {
public:
    /// Shows the user a finished sentence, about a choice that could not be saved.
    using Tell = std::function<void(std::string message)>;

    /// Checks the text of `editor`, in the project at `root`.
    Misspellings(const Entity<tamsi::base::input::InputBaseState>& editor, Path root, Tell tell);
    Misspellings(const Misspellings&) = delete;
    Misspellings& operator=(const Misspellings&) = delete;
    ~Misspellings();

    /// Checks the open file `path` if it is set, or nothing. Spelling is on for a LaTeX source while
    /// the user's switch is on.
    void configure(std::optional<std::string> path, bool switched_on);
    /// Checks again once nothing has been typed for a while.
    void schedule();
    /// The text was read from disk again: no word of it is being typed. Checks it once typing pauses.
    void reloaded();
    /// The theorems that the main document's preamble declares, at whose `\begin` a formula left open ends:
    /// the prose in them is checked. Checks again once typing pauses when they changed.
    void set_theorems(latex::projection::TheoremNames theorems);

    /// The project's language, or none for the checker's own choice.
    std::optional<std::string> language();
    /// Saves the project's choice; every workspace of the project then checks with it. One that cannot be
    /// saved holds until the program ends, and the user is told.
    void set_language(std::optional<std::string> language);
    /// The words the user taught the checker, for showing.
    std::vector<std::string> learned_words();
    /// Makes `word` a mistake again, in every workspace; tells when the learned words can't be saved.
    void unlearn(const std::string& word);

    bool is_on() const { return on_; }
    /// While checking is on: the hook the source editor asks, and the marks it underlines.
    std::shared_ptr<tamsi::base::input::SpellChecker> checker() const { return on_ ? hook_ : nullptr; }
    const tamsi::base::input::TextDecorationCollection& marks() const { return underlines_; }
    const std::shared_ptr<latex::spelling::LatexSpell>& spell() const { return spell_; }

private:
    /// Checks the text as it stands now, and again after that as long as pauses came meanwhile.
    void start_check();
    Task<> check(uint64_t generation, std::string path, Rope text);
    /// Underlines the misspellings that `checked` found in the editor's text, which is its text: only those
    /// of its parts that differ from the check shown before, where the edits since have moved the others.
    void show(const tamsi::base::input::InputBaseState& editor, std::shared_ptr<const CheckedWords> checked);
    void load_language();
    void follow(const LastSpellingChange& change);
    /// The editor's text stands as it was read: no word of it is being typed.
    void text_read();
    /// Keeps track of the word being typed, the one that ends where the caret stood after the last edit, for
    /// as long as the caret stays there; a word left out of the underlines as that one gets its underline
    /// once the caret leaves it.
    void follow_caret();

    WeakEntity<tamsi::base::input::InputBaseState> editor_;
    Path root_;
    Tell tell_;
    std::shared_ptr<latex::spelling::LatexSpell> spell_;
    /// Finds the words of the text at each pause, reading again only what changed since the last.
    std::shared_ptr<latex::spelling::ProseReader> prose_;
    latex::projection::TheoremNames theorems_;
    std::shared_ptr<tamsi::base::input::SpellChecker> hook_;
    tamsi::base::input::TextDecorationCollection underlines_;
    /// What the next check takes over, for the words that still stand as they were.
    std::shared_ptr<const CheckedWords> checked_;
    /// The check whose underlines the editor shows, moved along with the edits since, and where the caret
    /// stood in its text then: a word that ended there was left out, as the one being typed.
    std::shared_ptr<const CheckedWords> shown_;
    std::optional<size_t> shown_caret_;
    /// Where the caret stood after the last edit, while it stands there still, and the editor's generation
    /// of the text when that was last looked at.
    std::optional<size_t> typed_to_;
    uint64_t seen_generation_ = 0;
    std::optional<std::string> path_;
    bool switched_on_ = false;
    bool on_ = false;
    /// The pause before a check.
    Task<> task_;
    Task<> checking_;
    /// Whether a pause ended while a check was under way.
    bool again_ = false;
    Subscription changes_;
    Subscription caret_moves_;
};

}  // namespace quorbin::application::language
