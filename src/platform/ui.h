#pragma once

// What nearly every view needs.

#include "platform/entity/global.h"
#include "platform/window/app.h"
#include "platform/window/context.h"

#include <chrono>

namespace quorbin {
using namespace std::chrono_literals;
}
