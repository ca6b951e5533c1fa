#pragma once

#include "support/json.h"
#include "support/rope.h"
#include "tamsi/base/input/buffer/position.h"
#include "tamsi/base/input/display/decorations.h"

namespace quorbin::tamsi::base::input {

enum class DiagnosticSeverity : uint8_t { Hint, Error, Warning, Info };
enum class DiagnosticTag : uint8_t { Unnecessary = 1, Deprecated };

struct DiagnosticRelatedInformation {
    SharedString uri;
    PositionRange range;
    SharedString message;
};

/// A problem that was found in the text. Texts that are not given are empty.
struct Diagnostic {
    PositionRange range;
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    SharedString message;
    /// Who reported it.
    SharedString source;
    SharedString code;
    /// A link that explains `code`.
    SharedString code_description;
    std::vector<DiagnosticTag> tags;
    std::vector<DiagnosticRelatedInformation> related_information;
    /// For the reporter's own use.
    std::optional<Json> data;
};

struct DiagnosticEntry {
    Range range;
    Diagnostic diagnostic;
};

/// The diagnostics of one version of a text. They do not follow edits: an input empties its set instead.
/// Pointers to entries last until the set changes.
class DiagnosticSet {
public:
    void reset(Rope text);
    void clear();
    /// In any order.
    void extend(std::vector<Diagnostic> diagnostics);

    /// By start.
    std::span<const DiagnosticEntry> entries() const { return entries_; }
    /// Those that start before the end of `bytes` and reach its start.
    std::vector<const DiagnosticEntry*> range(Range bytes) const;
    /// The first that holds `offset` or ends there; null if none does.
    const DiagnosticEntry* for_offset(size_t offset) const;

private:
    Rope text_;
    std::vector<DiagnosticEntry> entries_;
    DecorationIndex index_;
};

}  // namespace quorbin::tamsi::base::input
