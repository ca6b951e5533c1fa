#pragma once

#include "support/html_tree.h"

namespace quorbin::tamsi::base::text::html {

using quorbin::html::is_one_of;
using quorbin::html::max_nesting;
using quorbin::html::named_character_reference;
using quorbin::html::Node;
using quorbin::html::parse_tree;

}  // namespace quorbin::tamsi::base::text::html
