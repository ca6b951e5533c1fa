/*
 * Runs a program to its end and passes its output on line by line while it still runs. Each read
 * is added to the buffer of its stream, and whole lines go from there to the handler and into the
 * result.
 */
#include "core/toolchain/runner.h"

#include "os/process.h"
#include "support/strings.h"
#include "support/utf8.h"

namespace quorbin::core::packages {

Result<RunOutput> ProcessRunner::run(const Path& program, std::vector<std::string> arguments,
                                     LineHandler on_line) {
    RunOutput output;
    if (cancelled())
        return output;
    auto child = TRY(os::Child::spawn({.program = program, .arguments = std::move(arguments)}));

    // Each stream keeps its own unfinished line, so that the two never mix within one.
    auto deliver = [&](std::string& pending, const std::string& more) {
        pending += more;
        // While the child runs, of "ab\ncd" only "ab\n" goes out, which also keeps a character
        // split between two reads whole for decoding. Once there is a status, the rest goes too.
        size_t finished = child.status() ? pending.size() : line_start(pending, pending.size());
        auto text = utf8::decode_lossy(std::string_view(pending).substr(0, finished));
        pending.erase(0, finished);
        for (auto line : lines(text)) {
            on_line(line);
            output.text.append(line).push_back('\n');
        }
    };
    std::string out;
    std::string err;
    while (!child.status()) {
        auto advanced = child.advance(os::no_deadline, stop_);
        // Checked before the error, so that a stop gives the output so far without a code.
        if (cancelled())
            return output;
        TRY(advanced);
        deliver(out, child.take_out());
        deliver(err, child.take_err());
    }
    output.code = child.status()->code();
    return output;
}

}  // namespace quorbin::core::packages
