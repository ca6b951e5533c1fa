/*
 * Gives checkers with nothing to load a future fulfilled before it is returned.
 */
#include "latex/spelling/word_checker.h"

namespace quorbin::latex::spelling {

std::shared_future<void> WordChecker::readiness() {
    std::promise<void> ready;
    ready.set_value();
    return ready.get_future().share();
}

}  // namespace quorbin::latex::spelling
