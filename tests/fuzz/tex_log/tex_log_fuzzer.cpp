// The log of a TeX run: whatever the engine, a package or the document printed.

#include "core/compiler/log_parser.h"
#include "core/logs/report.h"

#include <cstdint>
#include <string_view>

using namespace quorbin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view log(reinterpret_cast<const char*>(data), size);
    auto diagnostics = core::parse_tex_log(log, Path("/project/build"));
    for (const auto& list : {diagnostics.errors, diagnostics.warnings})
        for (const auto& error : list)
            (void)core::is_bad_box(error.message);
    return 0;
}
