#include "support/gzip.h"

#define ZLIB_CONST
#include "support/saturating.h"
#include "support/scope_exit.h"
#include "support/verify.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quorbin::gzip {
namespace {

constexpr int gzip_window_bits = MAX_WBITS + 16;
constexpr int compression_level = 6;
constexpr int memory_level = 8;
constexpr int unknown_system = 255;
constexpr size_t initial_output = 32 << 10;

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

/// Makes `bytes`, of which the first `kept` count, `size` long. A string grown in place may take twice its
/// capacity whatever it is asked for, and so past the limit.
void grow(std::string& bytes, size_t kept, size_t size) {
    std::string grown(size, '\0');
    std::copy_n(bytes.data(), kept, grown.data());
    bytes = std::move(grown);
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

    // Inflates straight into the result, which grows by doubling but never past one byte over `limit`: a
    // stream made to fill the memory is refused once it has unpacked that far, holding no more than it.
    const size_t bound = saturating_add(limit, size_t{1});
    std::string bytes;
    size_t written = 0;
    while (true) {
        if (written == bytes.size()) {
            const size_t doubled = bytes.size() > bound / 2 ? bound : 2 * bytes.size();
            grow(bytes, written, std::min(bound, std::max(initial_output, doubled)));
        }
        const auto offered = saturating_cast<uInt>(compressed.size());
        const auto room = saturating_cast<uInt>(bytes.size() - written);
        stream.next_in = reinterpret_cast<const Bytef*>(compressed.data());
        stream.avail_in = offered;
        stream.next_out = reinterpret_cast<Bytef*>(bytes.data() + written);
        stream.avail_out = room;
        const int status = inflate(&stream, Z_NO_FLUSH);
        compressed.remove_prefix(offered - stream.avail_in);
        written += room - stream.avail_out;
        if (written > limit)
            return fail("the gzip stream holds more than {} bytes", limit);
        if (status == Z_STREAM_END && compressed.empty()) {
            bytes.resize(written);
            return bytes;
        }
        if (status == Z_STREAM_END)
            inflateReset(&stream);
        else if (status == Z_BUF_ERROR && stream.avail_out != 0)
            return fail("the gzip stream is cut short");
        else if (status != Z_OK && status != Z_BUF_ERROR)
            return fail("invalid gzip stream: {}", stream.msg ? stream.msg : zError(status));
    }
}

}  // namespace quorbin::gzip
