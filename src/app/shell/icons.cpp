/*
 * Hands out the embedded icon table by reference, without copying it.
 */
#include "app/shell/icons.h"

namespace quorbin::embedded {
extern const EmbeddedFiles app_icons;
}

namespace quorbin::application::icons {

const EmbeddedFiles& own() {
    return embedded::app_icons;
}

}  // namespace quorbin::application::icons
