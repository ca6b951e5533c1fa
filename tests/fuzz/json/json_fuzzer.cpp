// The JSON files that travel with a project or lie in its folder: its settings, the last compile, the review
// threads and the local history's index.

#include "core/compiler/result.h"
#include "core/history/index.h"
#include "core/project/settings.h"
#include "core/review/event.h"
#include "fuzz/require.h"
#include "support/json.h"
#include "support/json_parser.h"

#include <cstdint>
#include <string_view>

using namespace quorbin;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)parse_json(text, RepeatedKeys::Keep);
    if (auto json = Json::parse(text)) {
        // What we write must read back as the same value.
        auto again = Json::parse(json->to_compact());
        require(again.has_value() && again->to_compact() == json->to_compact());
        require(Json::parse(json->to_pretty()).has_value());

        if (auto settings = core::ProjectSettings::from_json(*json))
            require(core::ProjectSettings::from_json(settings->to_json()).has_value());
        (void)core::CompilationResult::from_json(*json);
        (void)core::TeXError::from_json(*json);
    }
    for (const auto& event : core::review::events_in(text))
        require(core::review::events_in(core::review::line(event)).size() == 1);
    (void)core::history::index::read(text);
    (void)core::history::index::last_files(text);
    return 0;
}
