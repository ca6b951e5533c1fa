// A SyncTeX file, and the gzip stream that it comes in.

#include "pdf/synctex.h"
#include "support/gzip.h"

#include <cstdint>
#include <string_view>

using namespace quorbin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)gzip::decompress(bytes, 1 << 20);

    // The parser gets the raw input, not what decompress gave, so an input need not be a valid
    // gzip stream to reach it.
    auto synctex = pdf::SyncTex::parse(bytes);
    for (std::uint32_t line : {0u, 1u, 2u, 7u, 100u, 0xffffffffu})
        for (const char* file : {"main.tex", "./main.tex", "/project/chapter.tex", ""})
            (void)synctex.forward(Path(file), line);
    // Points left of, on and far beyond any page, tried on three pages whether or not the input
    // has them.
    for (float x : {-1.0f, 0.0f, 72.0f, 1e9f})
        for (float y : {-1.0f, 0.0f, 300.0f, 1e9f})
            for (size_t page : {0, 1, 2})
                (void)synctex.inverse(pdf::PagePoint{.page = page, .x = x, .y = y});
    return 0;
}
