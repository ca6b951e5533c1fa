; Of several patterns that capture one node, the first wins. Capture names are those of the highlight theme.

[(line_comment) (block_comment) (comment_environment)] @comment

(command_name) @function

(begin command: _ @keyword name: (curly_group_text (text) @type))
(end command: _ @keyword name: (curly_group_text (text) @type))

(part command: _ @keyword text: (curly_group) @title)
(chapter command: _ @keyword text: (curly_group) @title)
(section command: _ @keyword text: (curly_group) @title)
(subsection command: _ @keyword text: (curly_group) @title)
(subsubsection command: _ @keyword text: (curly_group) @title)
; A formula or group left open below a heading makes an error of all from before the heading on, which keeps
; the heading's words: they keep their colours.
(ERROR
  ["\\part" "\\part*" "\\addpart" "\\addpart*" "\\chapter" "\\chapter*" "\\addchap" "\\addchap*"
   "\\section" "\\section*" "\\addsec" "\\addsec*" "\\subsection" "\\subsection*" "\\subsubsection"
   "\\subsubsection*"] @keyword
  .
  (brack_group)?
  .
  (curly_group) @title)

(label_definition command: _ @keyword name: (curly_group_label) @constant)
(label_reference command: _ @keyword names: (curly_group_label_list) @constant)
(label_reference_range command: _ @keyword from: (curly_group_label) @constant to: (curly_group_label) @constant)
(citation command: _ @keyword keys: (curly_group_text_list) @string.special)

(title_declaration command: _ @keyword text: (curly_group) @title)
(author_declaration command: _ @keyword)
(caption command: _ @keyword)

(class_include command: _ @keyword path: (curly_group_path) @string)
(graphics_include command: _ @keyword path: (curly_group_path) @string)
(latex_include command: _ @keyword path: (curly_group_path) @string)
(bibstyle_include command: _ @keyword path: (curly_group_path) @string)
(package_include command: _ @keyword paths: (curly_group_path_list) @string)
(bibtex_include command: _ @keyword paths: (curly_group_path_list) @string)

[(inline_formula) (displayed_equation)] @string.special.symbol

(key_value_pair key: (text) @property)
