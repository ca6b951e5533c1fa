#pragma once

// What nearly every view needs.

#include "platform/element/div.h"
#include "platform/element/text_element.h"
#include "platform/entity/global.h"
#include "platform/window/app.h"
#include "platform/window/context.h"

#include <chrono>

namespace quorbin {
using namespace std::chrono_literals;
}
