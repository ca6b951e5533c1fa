/*
 * Turns a project's folder and times into the text that a list shows, vets typed folder names and
 * filters folders by search words. The functions keep no state and can be called in any order.
 * Dates are worked out in the local time zone.
 */
#include "core/projects/listing.h"

#include "support/strings.h"
#include "support/unicode.h"

#include <algorithm>
#include <ctime>

namespace quorbin::core::projects {

namespace {

constexpr uint64_t minute = 60;
constexpr uint64_t hour = 60 * minute;
constexpr uint64_t day = 24 * hour;

std::tm local_date(uint64_t seconds) {
    constexpr uint64_t end_of_year_9999 = 253'402'300'799;
    // The clamp comes before the cast, so that a huge unsigned value can't turn into a negative
    // time.
    auto time = static_cast<std::time_t>(std::min(seconds, end_of_year_9999));
    std::tm date{};
    localtime_r(&time, &date);
    return date;
}

}  // namespace

std::string display_name(const Path& folder) {
    return os::display(os::file_name(folder).value_or(folder));
}

Result<std::string> check_folder_name(std::string_view typed) {
    auto name = trim(typed);
    if (name.empty())
        return fail("Type a name.");
    if (name == "." || name == "..")
        return fail("`.` and `..` aren't names.");
    if (name.contains('/') || name.contains(':') || name.contains('\0'))
        return fail("A folder name can't contain `/` or `:`.");
    return std::string(name);
}

std::string format_relative_time(uint64_t now, uint64_t then) {
    // A `then` that lies after `now` gives 0, and so "Just now", where the unsigned subtraction
    // would otherwise wrap around.
    auto elapsed = now - std::min(now, then);
    if (elapsed < minute)
        return "Just now";
    if (elapsed < hour)
        return fmt::format("{}m ago", elapsed / minute);
    if (elapsed < day)
        return fmt::format("{}h ago", elapsed / hour);
    // This goes by elapsed time, not by the calendar: 86,400 to 172,799 seconds. From 172,800 on
    // it is "2d ago".
    if (elapsed < 2 * day)
        return "Yesterday";
    if (elapsed < 7 * day)
        return fmt::format("{}d ago", elapsed / day);
    constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto date = local_date(then);
    auto text = fmt::format("{} {}", months[date.tm_mon], date.tm_mday);
    // `tm_year` counts from 1900, so 124 is printed as 2024.
    return date.tm_year == local_date(now).tm_year ? text : fmt::format("{}, {}", text, 1900 + date.tm_year);
}

bool matches(const Path& folder, std::string_view search) {
    auto path = unicode::to_lower(os::display(folder));
    // A search without words matches every folder.
    return std::ranges::all_of(split_whitespace(search),
                               [&](std::string_view word) { return path.contains(unicode::to_lower(word)); });
}

}  // namespace quorbin::core::projects
