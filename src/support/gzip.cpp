#include "support/gzip.h"

#define ZLIB_CONST
#include "support/saturating.h"
#include "support/scope_exit.h"
#include "support/verify.h"

#include <zlib.h>

#include <array>
#include <utility>

namespace quorbin::gzip {
namespace {

constexpr int gzip_window_bits = MAX_WBITS + 16;
constexpr int compression_level = 6;
constexpr int memory_level = 8;
constexpr int unknown_system = 255;

/// Runs one `step` of `stream`, removing what it read from `input` and appending what it wrote to `output`.
int pump(z_stream& stream, int (*step)(z_streamp, int), std::string_view& input, std::string& output) {
    std::array<char, 32 << 10> buffer;
    const auto offered = saturating_cast<uInt>(input.size());
    stream.next_in = reinterpret_cast<const Bytef*>(input.data());
    stream.avail_in = offered;
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = buffer.size();
    const int status = step(&stream, step == deflate && offered == input.size() ? Z_FINISH : Z_NO_FLUSH);
    input.remove_prefix(offered - stream.avail_in);
    output.append(buffer.data(), buffer.size() - stream.avail_out);
    return status;
}

}  // namespace

std::string compress(std::string_view bytes) {
    z_stream stream{};
    VERIFY(deflateInit2(&stream, compression_level, Z_DEFLATED, gzip_window_bits, memory_level,
                        Z_DEFAULT_STRATEGY) == Z_OK);
    const ScopeExit end([&] { deflateEnd(&stream); });
    gz_header header{.os = unknown_system};
    VERIFY(deflateSetHeader(&stream, &header) == Z_OK);

    std::string compressed;
    int status = Z_OK;
    while (status == Z_OK)
        status = pump(stream, deflate, bytes, compressed);
    VERIFY(status == Z_STREAM_END);
    return compressed;
}

Result<std::string> decompress(std::string_view compressed, size_t limit) {
    z_stream stream{};
    VERIFY(inflateInit2(&stream, gzip_window_bits) == Z_OK);
    const ScopeExit end([&] { inflateEnd(&stream); });

    std::string bytes;
    while (true) {
        const int status = pump(stream, inflate, compressed, bytes);
        if (bytes.size() > limit)
            return fail("the gzip stream holds more than {} bytes", limit);
        if (status == Z_STREAM_END && compressed.empty())
            return bytes;
        if (status == Z_STREAM_END)
            inflateReset(&stream);
        else if (status == Z_BUF_ERROR)
            return fail("the gzip stream is cut short");
        else if (status != Z_OK)
            return fail("invalid gzip stream: {}", stream.msg ? stream.msg : zError(status));
    }
}

}  // namespace quorbin::gzip
