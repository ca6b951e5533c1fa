/*
 * Brings the ways a theme file may write a record or a choice into one form, so that callers look
 * fields up by key only. Failures come back as results whose texts name the record, field or
 * variant at fault.
 */
#include "tamsi/component/theme/record_reader.h"

#include "support/strings.h"

#include <algorithm>

namespace quorbin::tamsi {

Result<void> refuse_repeated(const Json& object, std::string_view field) {
    if (std::ranges::count(object.members(), field, &JsonMember::key) > 1)
        return fail("duplicate field `{}`", field);
    return {};
}

Result<Json> record_as_object(const Json& value, std::string_view record,
                              std::span<const std::string_view> fields, ArrayForm form) {
    if (value.is_object()) {
        for (const std::string_view field : fields)
            TRY(refuse_repeated(value, field));
        return value;
    }
    if (!value.is_array())
        return fail(value.type_error(fmt::format("struct {}", record)));

    const auto& elements = value.elements();
    // Too many values are refused in either form, since the extra ones have no field to go to. Too
    // few are refused only for `Complete`.
    if (elements.size() > fields.size() || (form == ArrayForm::Complete && elements.size() < fields.size()))
        return fail("invalid length {}, expected struct {} with {} elements", elements.size(), record,
                    fields.size());
    // Fields past the end of a short array get no member, so callers see them as absent, just as
    // in an object that omits them.
    Json::Object members;
    for (std::size_t index = 0; index < elements.size(); ++index)
        members.push_back({std::string(fields[index]), elements[index]});
    return members;
}

// With the names "light" and "dark", both "dark" and {"dark": null} give 1. Case matters. Callers
// cast the index to an enum, so `names` must follow the enum's order.
Result<std::size_t> read_variant(const Json& value, std::span<const std::string_view> names) {
    auto name = value.as_string();
    if (value.members().size() == 1 && value.members().front().value.is_null())
        name = value.members().front().key;
    if (!name)
        return fail(value.type_error("a string"));

    auto found = std::ranges::find(names, *name);
    if (found == names.end())
        return fail("unknown variant `{}`, expected one of `{}`", *name, join(names, "`, `"));
    return found - names.begin();
}

}  // namespace quorbin::tamsi
