; Environments and sectioning commands fold.
; A section's node runs to the next heading at the same or a higher level.
[
  (part)
  (chapter)
  (section)
  (subsection)
  (subsubsection)
  (paragraph)
  (subparagraph)
  (generic_environment)
  (math_environment)
  (comment_environment)
  (verbatim_environment)
  (listing_environment)
  (minted_environment)
  (pycode_environment)
  (luacode_environment)
  (asy_environment)
  (asydef_environment)
  (sageblock_environment)
  (sagesilent_environment)
] @fold
