#pragma once

#include "app/visual/assets.h"
#include "app/visual/rows/atom.h"
#include "app/visual/rows/built.h"
#include "tamsi/base/text/model/block.h"

#include <span>
#include <variant>
#include <vector>

// What the kept drawings of blocks and table rows compare besides their nodes.
namespace quorbin::application::visual::rows {

/// What a formula, a reference or a picture of the block draws, which comparing its nodes leaves out: the
/// picture that TeX has drawn since, or a reference's number. Payloads are never changed once made.
using Payload = std::variant<const Atom*, const LiveMath*>;

void payloads_of(const tamsi::base::text::Paragraph& paragraph, std::vector<Payload>& payloads);
void payloads_of(const BlockNode& node, std::vector<Payload>& payloads);
bool same_payloads(std::span<const Payload> these, std::span<const Payload> those);

}  // namespace quorbin::application::visual::rows
