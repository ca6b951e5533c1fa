/*
 * Parses and writes JSON and reads it into typed records, comparing the output or the error
 * message. A sample record supplies `to_json` and `from_json`, through which whole arrays of it
 * are converted. Text passes two stages: parsing decides whether it is JSON at all, and reading
 * whether it has the record's shape.
 */
#include "support/json.h"
#include "support/strings.h"
#include "testing/results.h"

#include <gmock/gmock.h>

#include <cmath>

namespace quorbin {
namespace {

using test::error_of;
using test::must;
using ::testing::HasSubstr;

TEST(Json, KeepsKeyOrderAndExactNumbers) {
    const std::string text =
        R"({"z":[6,6.0,-9223372036854775808,18446744073709551615,0.1,1e+21],"a":{"":null},"e":[],"o":{},"t":true})";
    const Json json = must(Json::parse(text));
    EXPECT_EQ(json.to_compact(), text);
    EXPECT_EQ(must(Json::parse(json.to_pretty())), json);

    const Json::Array& numbers = json["z"].elements();
    EXPECT_EQ(numbers[0], Json(6u));
    EXPECT_EQ(numbers[0].as_double(), 6.0);
    EXPECT_EQ(numbers[1].as_integer(), std::nullopt);
    EXPECT_EQ(numbers[2].as_integer<uint64_t>(), std::nullopt);
    EXPECT_EQ(numbers[3].as_integer<int64_t>(), std::nullopt);
    // Looking into `true` or null gives null, so a chain of lookups needs no check between.
    EXPECT_TRUE(json["t"]["nowhere"]["deeper"].is_null());
}

TEST(Json, WritesTwoSpaceIndentsAndOnlyTheEscapesItMust) {
    // The float is written in its own shortest form, not as the wider double; NaN has no JSON form
    // and becomes null.
    Json json =
        Json::object({{"text", "old"}, {"unset", std::optional<bool>()}, {"list", std::vector{0.1f, NAN}}});
    // Setting an existing key keeps its place, so `text` stays first; a new key goes last.
    json.set("text", "\"\\/\b\t\n\f\r\x1f é\xff").set("empty", Json::object());
    EXPECT_EQ(json.to_pretty(), R"({
  "text": "\"\\/\b\t\n\f\r\u001f é�",
  "unset": null,
  "list": [
    0.1,
    null
  ],
  "empty": {}
})");
}

TEST(Json, RefusesAnythingButOneWellFormedValue) {
    using namespace std::string_literals;
    // The suffix keeps the zero byte in `{}\0x`; as a C string it would end after the valid `{}`.
    for (const std::string& text :
         {""s, "{} {}"s, "[1,]"s, R"({"a":1,})"s, "// no\n1"s, "01"s, "1e999"s, "\"\xff\""s, R"("\ud800")"s,
          "{}\0x"s, repeat("[", 129) + repeat("]", 129)})
        EXPECT_FALSE(Json::parse(text)) << text;
    EXPECT_TRUE(Json::parse(repeat("[", 128) + repeat("]", 128)));

    EXPECT_THAT(error_of(Json::parse(R"([{"name":1,"b":2,"n\u0061me":3}])")),
                HasSubstr("duplicate field `name`"));
    EXPECT_EQ(error_of(Json::parse("{\n  \"a\": ?\n}")), "invalid literal at line 2 column 8");
}

struct Chapter {
    std::string title;
    std::optional<uint8_t> number;
    bool draft = false;

    Json to_json() const { return Json::object({{"title", title}, {"number", number}, {"draft", draft}}); }

    static Result<Chapter> from_json(const Json& json) {
        Chapter chapter;
        chapter.title = TRY(json.field<std::string>("title"));
        chapter.number = TRY(json.field<std::optional<uint8_t>>("number"));
        // A missing field gives true, unlike the member's own default, so the test can tell that
        // the fallback was used.
        chapter.draft = TRY(json.field_or("draft", true));
        return chapter;
    }
};

TEST(Json, ReadsRecordsStrictly) {
    const auto read = [](std::string_view text) {
        return must(Json::parse(text)).read<std::vector<Chapter>>();
    };
    EXPECT_EQ(
        Json(must(read(R"([{"title":"A","x":0},{"title":"B","number":2,"draft":false}])"))).to_compact(),
        R"([{"title":"A","number":null,"draft":true},{"title":"B","number":2,"draft":false}])");

    // Each text here is valid JSON, so the error comes from reading. The first field to fail is
    // the one reported, so the cases about `number` and `draft` carry a title.
    const std::pair<const char*, const char*> refusals[] = {
        {"{}", "invalid type: an object, expected an array"},
        {"[3]", "invalid type: 3, expected an object"},
        {"[{}]", "missing field `title`"},
        {R"([{"title":null}])", "field `title`: invalid type: null, expected a string"},
        {R"([{"title":"","number":256}])",
         "field `number`: invalid type: 256, expected a whole number from 0 to 255"},
        {R"([{"title":"","draft":"yes"}])", "field `draft`: invalid type: \"yes\", expected a boolean"},
    };
    for (const auto& [text, error] : refusals)
        EXPECT_EQ(error_of(read(text)), error);
}

}  // namespace
}  // namespace quorbin
