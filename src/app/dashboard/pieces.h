#pragma once

#include "os/path.h"
#include "platform/element/div.h"

namespace quorbin::application::dashboard {

/// A name over a line of muted text, taking the free width of its row.
Div name_and_note(std::string_view name, std::string_view note);

/// What is shown in place of an empty list: the templates, and a way to open a folder.
Element render_empty(const Handler<std::size_t>& choose_template, Handler<> open_folder);

/// Says that no TeX engine is installed, where to get one, and offers `open_tex_setup`.
Element tex_banner(Handler<> open_tex_setup);

/// `path` with "~" for the folder `home`, be that reached through a link or not.
std::string tilde_path(const Path& path, const std::optional<Path>& home);

}  // namespace quorbin::application::dashboard
