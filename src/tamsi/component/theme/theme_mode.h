#pragma once

namespace quorbin::tamsi {

enum class ThemeMode { Light, Dark };

}  // namespace quorbin::tamsi
