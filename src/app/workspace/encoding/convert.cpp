/*
 * Turns the open file into UTF-8, after asking, and reports how the save went. The prompt and the
 * save both take time, during which the user may open another file, so the path is remembered and
 * checked again before anything changes.
 */
#include "app/workspace/encoding/convert.h"

#include "app/workspace/disk_sync/disk_sync.h"
#include "app/workspace/disk_sync/document.h"
#include "app/workspace/encoding/encoding_button.h"
#include "platform/window/context.h"

#include <fmt/format.h>

namespace quorbin::application::encoding {

namespace text_file = core::text_file;

namespace {

// The place of "Convert to UTF-8" in the prompt's `answers`. The two must change together, or
// Cancel would convert.
constexpr size_t convert_answer = 0;

}  // namespace

void offer_utf8(disk_sync::Host& host) {
    const disk_sync::Document* document = host.document();
    Context* context = host.window().get();
    if (!document || !context)
        return;
    auto answer = context->prompt({
        .level = PromptLevel::Info,
        .message = fmt::format("Convert {} to UTF-8?", document->path),
        .detail = explanation(document->encoding, document->latex, host.text()),
        .answers = {"Convert to UTF-8", "Cancel"},
    });
    // The task outlives this call, so it holds `reach` and the path, not `host`, and goes through
    // `reach` again after each wait.
    spawn([answer = std::move(answer), reach = host.reach(), path = document->path]() mutable -> Task<> {
        if (co_await std::move(answer) != convert_answer)
            co_return;
        std::optional<Task<Result<>>> saving;
        // `saving` stays empty if another file was opened while the prompt was up; the task then
        // ends without a message.
        if (!reach([&](disk_sync::Host& host) { saving = convert_to_utf8(host, path); }) || !saving)
            co_return;
        const auto saved = co_await std::move(*saving);
        const auto message = saved ? fmt::format("{} is UTF-8 now", path)
                                   : fmt::format("Couldn't convert {}: {}", path, saved.error().chain());
        reach([&](disk_sync::Host& host) { host.notify_user(message); });
    }).detach();
}

std::optional<Task<Result<>>> convert_to_utf8(disk_sync::Host& host, const SharedString& path) {
    disk_sync::Document* document = host.document();
    if (!document || document->path != path)
        return std::nullopt;
    // Copied before the field is overwritten, because the text below is converted from the old
    // encoding.
    const auto old_encoding = document->encoding;
    document->refused.reset();
    document->dirty = true;
    document->encoding = text_file::Encoding::Utf8;
    if (document->latex) {
        // Beyond the inputenc line, this gives a latin9 file the characters that TeX read in it.
        const auto text = host.text();
        if (auto converted = text_file::convert_to_utf8(text, old_encoding); converted != text)
            host.replace_text(std::move(converted));
    }
    host.redraw();
    return host.disk_sync().save(host);
}

}  // namespace quorbin::application::encoding
