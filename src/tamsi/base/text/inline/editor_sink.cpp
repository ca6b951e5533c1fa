/*
 * Keeps one current sink per thread; calls nest, as each puts back the sink it found once its body
 * returns.
 */
#include "tamsi/base/text/inline/editor_sink.h"

#include <utility>

namespace quorbin::tamsi::base::text {

namespace {
thread_local EditorSink* installed_sink = nullptr;
}

EditorSink* EditorSink::current() {
    return installed_sink;
}

void with_sink(EditorSink& sink, FunctionRef<void()> body) {
    EditorSink* outer = std::exchange(installed_sink, &sink);
    body();
    installed_sink = outer;
}

}  // namespace quorbin::tamsi::base::text
