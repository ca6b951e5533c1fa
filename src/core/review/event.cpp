/*
 * Writes review events as lines of JSON and reads such lines back. `line` sends an event through
 * `to_json`, which picks the members by the kind of action; `events_in` sends each line through
 * `read_event` and `read_action`, which picks the kind by `op`. The two directions are tied
 * together by nothing but the op words and member names, so a change to one needs the matching
 * change in the other. A failure while reading travels up through TRY and costs that one line, not
 * the rest of the text.
 */
#include "core/review/event.h"

#include "support/json.h"
#include "support/overloaded.h"
#include "support/strings.h"
#include "support/utf8.h"

#include <algorithm>
#include <chrono>

namespace quorbin::core::review {

namespace {

// Goes into opening lines alone. `read_open` reads it back but compares it with nothing.
constexpr uint32_t format_version = 1;

Json to_json(const Event& event) {
    // Puts `op` and `at` ahead of the action's own members. An opening is built apart because `v`
    // stands between those two.
    auto headed = [&](std::string_view op, std::initializer_list<JsonMember> members) {
        Json::Object all{{"op", op}, {"at", event.at}};
        all.insert(all.end(), members);
        return Json(std::move(all));
    };
    return match(
        event.action,
        [&](const Event::Open& open) {
            auto json = Json::object({{"op", "open"},
                                      {"v", format_version},
                                      {"at", event.at},
                                      {"by", open.by},
                                      {"file", open.file},
                                      {"anchor", open.anchor},
                                      {"body", open.body}});
            if (open.suggestion)
                json.set("suggestion", *open.suggestion);
            return json;
        },
        [&](const Event::Reply& reply) { return headed("reply", {{"by", reply.by}, {"body", reply.body}}); },
        [&](const Event::Resolve& resolve) { return headed("resolve", {{"by", resolve.by}}); },
        [&](const Event::Reopen& reopen) { return headed("reopen", {{"by", reopen.by}}); },
        [&](const Event::Delete& deletion) {
            // There is no op of its own for a deletion: the member `deleted` is all that tells it
            // from a resolve when `read_action` reads the line.
            return headed("resolve", {{"by", deletion.by}, {"deleted", true}});
        },
        [&](const Event::Suggest& suggest) {
            return headed("suggest", {{"by", suggest.by}, {"text", suggest.text}});
        },
        [&](const Event::Applied& applied) { return headed("applied", {{"by", applied.by}}); },
        [&](const Event::Anchor& change) { return headed("anchor", {{"anchor", change.anchor}}); },
        [&](const Event::Moved& moved) { return headed("moved", {{"file", moved.file}}); });
}

Result<Event::Open> read_open(const Json& json, Author by) {
    TRY(json.field_or<uint32_t>("v", 0));
    Event::Open open;
    open.by = std::move(by);
    open.file = TRY(json.field<std::string>("file"));
    open.anchor = TRY(json.field<Anchor>("anchor"));
    open.body = TRY(json.field<std::string>("body"));
    open.suggestion = TRY(json.field<std::optional<std::string>>("suggestion"));
    return open;
}

Result<Event::Action> read_action(const Json& json) {
    auto op = TRY(json.field<std::string>("op"));
    if (op == "anchor")
        return Event::Anchor{TRY(json.field<Anchor>("anchor"))};
    if (op == "moved")
        return Event::Moved{TRY(json.field<std::string>("file"))};

    // Asked for only after "anchor" and "moved" have returned. Those lines carry no author, so
    // reading one earlier would make them fail.
    auto by = TRY(json.field<Author>("by"));
    if (op == "open")
        return TRY(read_open(json, by));
    if (op == "resolve") {
        // Anything but true is a plain resolve, as it is where deleting is not known.
        const Json* deleted = json.find("deleted");
        if (deleted && deleted->as_bool().value_or(false))
            return Event::Delete{by};
        return Event::Resolve{by};
    }
    if (op == "reopen")
        return Event::Reopen{by};
    if (op == "applied")
        return Event::Applied{by};
    if (op == "reply") {
        auto body = TRY(json.field<std::string>("body"));
        return Event::Reply{by, body};
    }
    if (op == "suggest") {
        auto text = TRY(json.field<std::string>("text"));
        return Event::Suggest{by, text};
    }
    return fail("unknown op {}", op);
}

Result<Event> read_event(std::string_view line) {
    auto json = TRY(Json::parse(line));
    auto at = TRY(json.field<Timestamp>("at"));
    return Event{at, TRY(read_action(json))};
}

}  // namespace

Json Author::to_json() const {
    return Json::object({{"kind", kind == AuthorKind::Agent ? "agent" : "person"}, {"name", name}});
}

Result<Author> Author::from_json(const Json& json) {
    auto kind = TRY(json.field<std::string>("kind"));
    // Another kind is an error rather than a person by default, so the whole event that names it
    // is dropped, not just its author.
    if (kind != "person" && kind != "agent")
        return fail("unknown kind of author {}", kind);
    return Author{kind == "agent" ? AuthorKind::Agent : AuthorKind::Person,
                  TRY(json.field<std::string>("name"))};
}

std::string line(const Event& event) {
    // One stray byte, in a user's name for instance, would make the whole file unreadable.
    return utf8::decode_lossy(to_json(event).to_compact()) + '\n';
}

std::vector<Event> events_in(std::string_view text) {
    std::vector<Event> events;
    for (auto written : lines(text)) {
        if (auto event = read_event(written))
            events.push_back(std::move(*event));
    }
    // Lines need not stand in order of time, as after a merge of two copies. Times 5, 3, 5 come
    // out as 3 and then both fives in the order they were written. `Store::append` relies on the
    // last element being the latest.
    std::ranges::stable_sort(events, {}, &Event::at);
    return events;
}

}  // namespace quorbin::core::review
