/*
 * Holds the interface's texts in pairs and settles at compile time which of each pair the program
 * contains. Nearly all go through `either`, which follows the system being built for, so callers
 * use a constant without asking where they run. `Spelling` keeps both forms for code that must
 * choose later. The constants are views of string literals, so they own nothing and stay valid for
 * the whole run.
 */
#pragma once

#include "os/system.h"

#include <array>
#include <string_view>

/// Every text that names a desktop, its programs or its way of installing TeX. Those with braces are formats.
namespace quorbin::os::wording {

/// Each entry gives the macOS wording first.
consteval std::string_view either(std::string_view on_macos, std::string_view on_linux) {
    // Both arguments have the same type, so the compiler can't notice a swapped pair. Every build
    // that isn't for an Apple system gets the second text.
    return is_macos ? on_macos : on_linux;
}

/// A text as a Mac writes it and as other systems do, for code that is told which system it writes for.
struct Spelling {
    // Filled in by position, the Mac's form first as in `either`. These are views, so the texts
    // must outlive the object, as literals do.
    std::string_view mac;
    std::string_view other;

    // Unlike `either`, this doesn't depend on the build: on Linux, a Spelling of "⌘S" and "Ctrl+S"
    // still gives "⌘S" for System::MacOS.
    constexpr std::string_view on(System system) const { return system == System::MacOS ? mac : other; }
};

// Files.

inline constexpr auto reveal = either("Reveal in Finder", "Show in File Manager");
// One call fills in whichever wording was built, so both need the same placeholders in the same
// order. With `main.pdf` this reads "Finder couldn't show main.pdf." on a Mac.
inline constexpr auto reveal_failed =
    either("Finder couldn't show {}.", "The file manager couldn't show {}.");
inline constexpr auto show_logs = either("Show Logs in Finder", "Show Logs in File Manager");
inline constexpr auto pdf_viewer = either("Preview", "Viewer");
inline constexpr auto open_in_pdf_viewer =
    either("Open the PDF in Preview", "Open the PDF in the default viewer");
inline constexpr auto pdf_viewer_failed =
    either("Couldn't open the PDF in Preview.", "Couldn't open the PDF in the default viewer.");

// Preferences.

inline constexpr auto appearance_hint =
    either("System follows macOS. ⇧⌘D switches light and dark",
           "System follows the desktop. Ctrl+Shift+D switches light and dark");
// The keys are plain text here and don't follow a changed shortcut, so both wordings have to be
// edited along with it.
inline constexpr auto font_size_hint = either("Also ⌘= ⌘- ⌘0", "Also Ctrl+= Ctrl+- Ctrl+0");
inline constexpr auto spelling_language_hint = either("System default follows the macOS spelling setting",
                                                      "System default follows the desktop's language");
inline constexpr auto on_this_computer = either("On this Mac", "On this computer");
inline constexpr auto dictionary_hint = either(
    "Words learned in Quorbin, shared with other macOS apps. Unlearn underlines a word again",
    "Words learned in Quorbin, shared with other apps that use Enchant. Unlearn underlines a word again");

// Installing TeX and git.

inline constexpr auto no_engine = either("No TeX engine found. Install TeX Live, MacTeX or Tectonic",
                                         "No TeX engine found. Install TeX Live or Tectonic");
inline constexpr auto no_engine_banner =
    either("Quorbin needs one to build PDFs. Tectonic is small and fetches packages as it builds. MacTeX is "
           "the full TeX Live and builds offline.",
           "Quorbin needs one to build PDFs. Tectonic is small and fetches packages as it builds. TeX Live "
           "has every standard package and builds offline.");
inline constexpr auto get_distribution = either("Get MacTeX", "Get TeX Live");
// Goes with `get_distribution`: the label and the address must name the same distribution on each
// system.
inline constexpr auto distribution_url =
    either("https://tug.org/mactex/mactex-download.html", "https://tug.org/texlive/quickinstall.html");
// The same page serves both systems, so this needs no pair. It and `distribution_url` come before
// `install_recipes`, which uses them.
inline constexpr std::string_view tectonic_url = "https://tectonic-typesetting.github.io/en-US/install.html";

// One way to install TeX, as a person reads it and as a shell takes it. All four fields are views
// filled in by position, so an exchanged command and address would still compile.
struct InstallRecipe {
    std::string_view name;
    std::string_view description;
    // Has to work when pasted as it stands, so it is a complete command line with `sudo` where the
    // package manager needs it.
    std::string_view command;
    std::string_view url;
};

// The entries run from the smallest installation to the largest. The count is part of the type: a
// fourth entry doesn't compile until the 3 is raised, while a missing one would leave an entry of
// empty texts. In the second, the apt command names texlive-xetex and texlive-luatex because the
// description promises xelatex and lualatex, which Debian packages separately.
inline constexpr std::array<InstallRecipe, 3> install_recipes{{
    {"Tectonic",
     "Small. Builds PDFs and fetches the packages a document needs as it builds, so it needs the internet. "
     "Visual math pictures use it.",
     either("brew install tectonic", "cargo install tectonic"), tectonic_url},
    {either("BasicTeX", "TeX Live, basic"),
     either("About 100 MB. The usual engines (pdflatex, xelatex, lualatex) with a few packages, and tlmgr to "
            "add more.",
            "About 1 GB. The usual engines (pdflatex, xelatex, lualatex) with the common packages, and apt "
            "to add more."),
     either("brew install --cask basictex", "sudo apt install texlive texlive-xetex texlive-luatex"),
     either("https://tug.org/mactex/morepackages.html", "https://tug.org/texlive/debian.html")},
    {either("MacTeX", "TeX Live, full"),
     "About 5 GB. The full TeX Live with every standard package, so documents build offline.",
     either("brew install --cask mactex", "sudo apt install texlive-full"), distribution_url},
}};

inline constexpr auto install_hint =
    either("Download an installer, or use Homebrew in Terminal. Then click Refresh.",
           "Download an installer, or use apt in a terminal. Then click Refresh.");
// Takes the command, as in "Copied `brew install tectonic`. Paste it in Terminal to install." The
// backticks belong to the text, so the command is passed without any.
inline constexpr auto recipe_copied = either("Copied `{}`. Paste it in Terminal to install.",
                                             "Copied `{}`. Paste it in a terminal to install.");
inline constexpr auto command_copied = either("Command copied. Run it in Terminal, then recompile.",
                                              "Command copied. Run it in a terminal, then recompile.");
// "Run this" points at a command that the text doesn't contain and has no placeholder for, so the
// command has to be shown next to it.
inline constexpr auto needs_administrator =
    either("This TeX installation needs administrator rights. Quorbin never asks for your password: run this "
           "in Terminal, then recompile.",
           "This TeX installation needs administrator rights. Quorbin never asks for your password: run this "
           "in a terminal, then recompile.");
inline constexpr auto tectonic_needs_no_manager =
    either("Tectonic downloads LaTeX packages automatically on demand when compiling, so it needs no package "
           "manager. Install BasicTeX or MacTeX if you need TeX Live engines or tlmgr.",
           "Tectonic downloads LaTeX packages automatically on demand when compiling, so it needs no package "
           "manager. Install TeX Live if you need its engines or tlmgr.");
// Only the last sentence's advice on TeX Live differs, but each wording is a whole text, so a
// change to the shared part has to be made twice.
inline constexpr auto no_package_manager = either(
    "Neither tlmgr (TeX Live) nor mpm (MiKTeX) was found on this machine. Install Tectonic for automatic "
    "on-demand package downloads, or install BasicTeX / MacTeX for TeX Live engines and tlmgr.",
    "Neither tlmgr (TeX Live) nor mpm (MiKTeX) was found on this machine. Install Tectonic for automatic "
    "on-demand package downloads, or install TeX Live for its engines and tlmgr.");
// apt isn't found on every Linux, so that wording says which systems its command is for.
inline constexpr auto no_git =
    either("git isn't installed. Install it (on a Mac, run xcode-select --install), then reopen this view.",
           "git isn't installed. Install it (on Debian or Ubuntu, run sudo apt install git), then reopen "
           "this view.");

// Advice on compile errors.

/// Takes the font's name and its package slug.
inline constexpr auto missing_font =
    either("The font “{}” is not installed on this computer. Install it, e.g. `brew install --cask font-{}` "
           "or `tlmgr install noto`, or change the font in the preamble.",
           "The font “{}” is not installed on this computer. Install it, e.g. `sudo apt install fonts-{}` or "
           "`tlmgr install noto`, or change the font in the preamble.");
/// Takes the file's name and its package's.
inline constexpr auto missing_package =
    either("“{}” is not installed. Install it with `sudo tlmgr install {}`, or install the full TeX Live "
           "(`brew install --cask mactex-no-gui`).",
           "“{}” is not installed. Install it with `sudo tlmgr install {}`, or install the full TeX Live "
           "(`sudo apt install texlive-full`).");
inline constexpr auto tectonic_lacks_biber = either(
    "Tectonic's bundle does not include biber, and the biber it runs must match the bundle's biblatex: a "
    "newer one, such as Homebrew's, refuses its files. Put a matching biber on your PATH as "
    "`tectonic-biber`, or write `\\usepackage[backend=bibtex]{biblatex}`, which Tectonic runs by itself.",
    "Tectonic's bundle does not include biber, and the biber it runs must match the bundle's biblatex: a "
    "newer one, such as your distribution's, refuses its files. Put a matching biber on your PATH as "
    "`tectonic-biber`, or write `\\usepackage[backend=bibtex]{biblatex}`, which Tectonic runs by itself.");
/// Takes the name that was asked for and the one that the project has.
inline constexpr auto colon_in_name =
    either("“{}” contains “:”, which macOS replaces with “_” when files are downloaded. The project has "
           "“{}”: update the reference in the source.",
           "“{}” contains “:”, which is often replaced with “_” when files are downloaded. The project has "
           "“{}”: update the reference in the source.");

}  // namespace quorbin::os::wording
