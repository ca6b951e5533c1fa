#pragma once

#include "latex/projection/construct.h"
#include "latex/projection/view.h"
#include "latex/projection/view_builder.h"
#include "syntax/cursor.h"
#include "syntax/node.h"
#include "syntax/tree.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Building the view of one chunk of the document body: which of its LaTeX shows rendered, which shows as
// source, and for every shown byte the source bytes it stands for. Unknown or broken LaTeX is shown as it
// stands, never hidden and never rewritten.

namespace quorbin::latex::projection::project {

/// The view of the chunk for this caret. `raw` is the chunk's show-as-LaTeX flag: its view is one source
/// block.
ChunkView project(const ChunkInput& input, const Caret& caret, bool raw);

/// Whether `view`, built for another caret, is exactly what `project` would build for this one.
bool is_current(const ChunkView& view, const ChunkInput& input, const Caret& caret, bool raw);

struct Touched {
    std::vector<Local> starts;
    std::optional<Local> blank_caret;
    bool raw = false;
};

/// The view's `touched`, `blank_caret` and `raw` for this caret.
Touched touched(const std::vector<Occurrence>& constructs, const ChunkInput& input, const Caret& caret,
                bool raw);

/// Where the line starts on which a collapsed caret stands, when that line is blank.
std::optional<Local> blank_caret(const ChunkInput& input, const Caret& caret);

/// An argument group of the syntax tree.
struct Group {
    /// Just after its "{".
    Local content_start;
    /// At its "}".
    Local content_end;
    Local start;
    Local end;

    LocalRange content() const { return {content_start, content_end}; }
};

/// The group that `node` is: a "curly_group" whose closing brace is really there.
std::optional<Group> group(syntax::Node node);
/// The syntax tree of `text`. A text that holds two formulas side by side, as `$a$$b$`, or a formula that its
/// paragraph ends, as at the `\begin` of one of `theorems`, is read with them apart (`formulas_apart`). With
/// `trees`, each reading is parsed again from the last tree of its kind, which it then replaces; without
/// `find_kept`, it notes no place where it kept the last tree's nodes.
std::optional<syntax::Tree> parse(std::string_view text, ChunkTrees* trees = nullptr,
                                  const TheoremNames& theorems = {}, bool find_kept = true);
/// The trees of a long paragraph read in pieces cut where nothing is open (`piece_cuts`), each read as
/// `parse` reads a text, its nodes standing where they stand in `text`: those of the pieces that the edit
/// since the last reading left alone are the last ones, moved with the text, and those that `pool` holds the
/// bytes of are taken from it, wherever they stood. None for a short text, or where a piece holds an error:
/// the grammar may read it otherwise within the whole. `trees`, if any, keeps the pieces, and then says where
/// the nodes of the last reading were kept, as `parse` does. Pieces kept or pooled are those read with the
/// same `theorems`.
std::vector<syntax::Tree> parse_in_pieces(std::string_view text, ChunkTrees* trees, PiecePool* pool,
                                          const TheoremNames& theorems = {});
/// Where a long paragraph may be cut so that each piece reads alone as it reads within the whole: at the
/// start of a line before which nothing is open, no group, formula, environment or command's options, and
/// which does not begin with a group or options that the line before may take as a command's argument, nor
/// follows a comment; and of those, at lines chosen by their bytes, so that texts that share lines share the
/// pieces there, some `piece_size` bytes apart. None in a text shorter than `pieces_from`.
std::vector<std::size_t> piece_cuts(std::string_view text);
/// The same, for a text that `edit` made of one cut at `last`: only the lines about the edit are read, up to
/// a cut past it where the last text had one.
std::vector<std::size_t> piece_cuts(std::string_view text, std::span<const std::size_t> last,
                                    const syntax::Edit& edit);
inline constexpr std::size_t pieces_from = 16 * 1024;
inline constexpr std::size_t piece_size = 2 * 1024;
/// The name of a "generic_command" without its leading backslashes.
std::optional<std::string_view> command_name(syntax::Node node, std::string_view text);
bool is_comment(syntax::Node node);
/// The nodes, each "text" node replaced by its words.
std::vector<syntax::Node> words(const std::vector<syntax::Node>& nodes);

/// Calls `visit` on the nodes as `words` gives them, until it returns false: a reader that stops early does
/// not step through the rest of a long text node.
template <typename Visit>
void for_each_word(const std::vector<syntax::Node>& nodes, Visit&& visit) {
    for (const auto node : nodes) {
        if (node.kind() != "text") {
            if (!visit(node)) {
                return;
            }
            continue;
        }
        syntax::Cursor cursor(node);
        for (bool more = cursor.to_first_child(); more; more = cursor.to_next_sibling()) {
            if (!visit(cursor.node())) {
                return;
            }
        }
    }
}

}  // namespace quorbin::latex::projection::project
