#pragma once

#include "os/path.h"
#include "support/result.h"

/// The lines of a project's .gitattributes that let git merge review comments. None of this runs git.
namespace quorbin::core::git {

/// Whether `folder` or one above it holds a ".git".
bool inside_repo(const Path& folder);

/// Adds the rule, unless it is there or the folder is in no repository.
Result<> ensure_gitattributes(const Path& folder);

/// Adds the comment that explains the rule, unless the rule is there.
Result<> note_gitattributes(const Path& folder);

/// Keeps git from ever seeing what the program keeps in the project's own folder for this computer alone:
/// build output, history, locks and half-written files. The review comments, settings and spelling language
/// travel with the project. Writes the folder's own ignore file once, and only in a repository, which leaves
/// the user's .gitignore alone.
Result<> ignore_own_state(const Path& folder);

/// Brings that comment up to date where an earlier version wrote it.
Result<> rename_note(const Path& folder);

}  // namespace quorbin::core::git
