#include "app/workspace/math_preview/math_state.h"
#include "support/hash.h"
#include "support/rope.h"
#include "support/strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The file in which the places of a text's formula pictures are kept for its next opening, and the digests
// that tell whether the text and the files its preamble reads are still those the places were kept for.
namespace quorbin::application::math_preview {

namespace {

/// The first line of a file of kept places.
constexpr std::string_view kept_places_format = "quorbin placed pictures 3";

}  // namespace

std::string KeptPlaces::serialised() const {
    // The files and formulas are counted, so that a record cut short at the end of a line is not read as a
    // shorter one. Names, which may hold blanks, end their lines.
    std::string out = fmt::format(
        "{}\n{:016x} {:016x} {} {} {} {}\n{}\n", kept_places_format, text, preamble, line_height, font_size,
        sources ? fmt::format("{}", sources->size()) : std::string("-"), formulas.size(), main);
    for (const auto& [path, digest] : sources.value_or(std::vector<Source>()))
        out += fmt::format("{} {}\n", digest ? fmt::format("{:016x}", *digest) : std::string("-"), path);
    for (const auto& [line, key] : formulas)
        out += fmt::format("{} {:016x}\n", line, key);
    return out;
}

std::optional<KeptPlaces> KeptPlaces::parse(std::string_view bytes) {
    // Each field whole, and nothing after it but the blank that ends it.
    const auto field = [](std::string_view& line, auto& value, int base) {
        line = trim_start(line);
        const auto end = line.data() + std::min(line.find(' '), line.size());
        const auto [at, error] = [&] {
            if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(value)>>)
                return std::from_chars(line.data(), end, value);
            else
                return std::from_chars(line.data(), end, value, base);
        }();
        const bool whole = error == std::errc() && at == end && at != line.data();
        line.remove_prefix(static_cast<size_t>(end - line.data()));
        return whole;
    };
    // A field that may be "-" for none.
    const auto maybe = [&](std::string_view& line, auto& value, int base) {
        line = trim_start(line);
        if (line.starts_with("- ") || line == "-") {
            value.reset();
            line.remove_prefix(1);
            return true;
        }
        return field(line, value.emplace(), base);
    };
    std::string_view rest = bytes;
    if (!bytes.ends_with('\n') || take_line(rest) != kept_places_format)
        return std::nullopt;
    KeptPlaces kept;
    std::string_view head = take_line(rest);
    std::optional<size_t> files;
    size_t count = 0;
    if (!field(head, kept.text, 16) || !field(head, kept.preamble, 16) ||
        !field(head, kept.line_height, 10) || !field(head, kept.font_size, 10) || !maybe(head, files, 10) ||
        !field(head, count, 10) || !head.empty() || !(kept.line_height > 0) || !(kept.font_size > 0) ||
        rest.empty())
        return std::nullopt;
    kept.main = std::string(take_line(rest));
    if (files) {
        kept.sources.emplace();
        for (size_t i = 0; i < *files; ++i) {
            if (rest.empty())
                return std::nullopt;
            std::string_view line = take_line(rest);
            Source source;
            if (!maybe(line, source.digest, 16) || !line.starts_with(' ') || line.size() < 2)
                return std::nullopt;
            source.path = std::string(line.substr(1));
            kept.sources->push_back(std::move(source));
        }
    }
    while (!rest.empty()) {
        std::string_view line = take_line(rest);
        Formula formula;
        if (!field(line, formula.line, 10) || !field(line, formula.key, 16) || !line.empty() ||
            (!kept.formulas.empty() && formula.line < kept.formulas.back().line))
            return std::nullopt;
        kept.formulas.push_back(formula);
    }
    if (kept.formulas.size() != count)
        return std::nullopt;
    return kept;
}

std::uint64_t text_digest(const Rope& text) {
    SipHasher hasher;
    for (const std::string_view piece : text.chunks({0, text.size()}))
        hasher.write(piece);
    return hasher.write_u64(text.size()).finish();
}

std::uint64_t text_digest(std::string_view text) {
    return SipHasher().write(text).write_u64(text.size()).finish();
}

}  // namespace quorbin::application::math_preview
