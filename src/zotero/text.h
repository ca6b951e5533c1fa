#pragma once

#include <string>
#include <string_view>

namespace quorbin::zotero::records {

/// A Zotero value as one line of BibTeX: special characters are escaped and every brace is paired. Commands
/// that the user typed stay as they are.
std::string field_text(std::string_view value);

/// A URL or DOI with whatever would upset BibTeX percent-encoded.
std::string link_text(std::string_view value);

/// The letters and digits of `word` in lower-case ASCII. Those without a plain spelling are dropped.
std::string ascii_word(std::string_view word);

}  // namespace quorbin::zotero::records
