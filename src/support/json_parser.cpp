/*
 * Turns the events of nlohmann's streaming parser into a Json value. The builder keeps a stack of
 * containers that have not ended: a finished value goes into the top one, and a container that
 * ends is popped, then added to the one below. An event that returns false ends the parse, and
 * parse_json joins the stored problem with the place where reading stopped.
 */
#include "support/json_parser.h"

#include "support/range.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <spanstream>

namespace quorbin {
namespace {

constexpr size_t deepest_nesting = 128;

// Sorts views of the keys, so that equal ones become neighbours while the members keep their
// order. The result points into `members` and must not outlive it.
std::optional<std::string_view> repeated_key(const Json::Object& members) {
    std::vector<std::string_view> keys;
    keys.reserve(members.size());
    for (const JsonMember& member : members)
        keys.push_back(member.key);
    std::ranges::sort(keys);
    const auto repeated = std::ranges::adjacent_find(keys);
    return repeated == keys.end() ? std::nullopt : std::optional(*repeated);
}

/// Builds a value from the parser's events. Returning false stops the parser.
class Builder final : public nlohmann::json::json_sax_t {
public:
    explicit Builder(RepeatedKeys repeated_keys) : repeated_keys_(repeated_keys) {}

    // Only for after a successful parse, and once: the bottom container then holds exactly one
    // element, which this moves out.
    Json take_value() { return std::move(open_.front().elements.front()); }
    const std::string& problem() const { return problem_; }

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(int64_t value) override { return add(value); }
    bool number_unsigned(uint64_t value) override { return add(value); }
    bool number_float(double value, const std::string&) override { return add(value); }
    bool string(std::string& text) override { return add(text); }
    bool binary(binary_t&) override { return refuse("binary data"); }
    bool start_array(size_t) override { return open(); }
    bool start_object(size_t) override { return open(); }
    bool end_array() override { return add(close().elements); }

    bool key(std::string& key) override {
        // The value stays empty until the next add() at this depth fills it.
        open_.back().members.push_back({key, {}});
        return true;
    }

    bool end_object() override {
        // Popped first, so that add() below sees the parent. `{}` and `[]` open alike, and the end
        // event tells them apart.
        Json::Object members = close().members;
        if (const auto key = repeated_key(members); key && repeated_keys_ == RepeatedKeys::Refuse)
            return refuse(fmt::format("duplicate field `{}` in the object that ends", *key));
        return add(std::move(members));
    }

    bool parse_error(size_t, const std::string&, const nlohmann::json::exception& error) override {
        // The library's text is "[identifier] position: what it was reading - the problem; the bytes it
        // read".
        std::string_view words = error.what();
        for (const std::string_view lead : {"] ", " - "})
            words = split_once(words, lead).value_or(StringHalves("", words)).second;
        return refuse(utf8::decode_lossy(words.substr(0, words.find("; last read"))));
    }

private:
    /// An array or object that has not ended yet. It is an object once it has a key.
    struct Container {
        Json::Array elements;
        Json::Object members;
    };

    // In `{"a": [1]}`, 1 goes to the elements of the array, and the ended array becomes the value
    // of the last member, `a`.
    bool add(Json value) {
        Container& parent = open_.back();
        if (parent.members.empty())
            parent.elements.push_back(std::move(value));
        else
            parent.members.back().value = std::move(value);
        return true;
    }

    bool open() {
        // The bottom container counts in the size, so 128 levels open and the 129th is refused.
        if (open_.size() > deepest_nesting)
            return refuse("nested too deeply");
        open_.emplace_back();
        return true;
    }

    Container close() {
        Container container = std::move(open_.back());
        open_.pop_back();
        return container;
    }

    bool refuse(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }

    RepeatedKeys repeated_keys_;
    std::vector<Container> open_{1};  // The first receives the whole value.
    std::string problem_;
};

std::unexpected<Error> fail_after(std::string_view read, std::string_view problem) {
    const size_t column = read.size() - line_start(read, read.size());
    return fail("{} at line {} column {}", problem, count_occurrences(read, "\n") + 1, column);
}

}  // namespace

Result<Json> Json::parse(std::string_view text) {
    return parse_json(text, RepeatedKeys::Refuse);
}

Result<Json> parse_json(std::string_view text, RepeatedKeys repeated_keys) {
    // The library would take a NUL for the end of the text, and accept anything after it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        return fail_after(slice_to(text, nul + 1), "unexpected NUL");

    Builder builder(repeated_keys);
    std::ispanstream stream(std::span<const char>{text});
    if (nlohmann::json::sax_parse(stream, &builder))
        return builder.take_value();
    // Asked of the buffer, since tellg() gives -1 once reading has hit the end of the text.
    const std::streamoff read = stream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    return fail_after(slice_to(text, saturating_cast<size_t>(read)), builder.problem());
}

}  // namespace quorbin
