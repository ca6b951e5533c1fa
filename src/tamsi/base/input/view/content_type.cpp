/*
 * Turns what a field is for into its autofill token and passes that to the host window. The enum
 * value is used directly as an index into the token table, so the enum in the header and the table
 * here have to be changed together and in the same order.
 */
#include "tamsi/base/input/view/content_type.h"

#include "platform/window/context.h"
#include "platform/window/host_window.h"

namespace quorbin::tamsi::base::input {

std::string_view content_type_token(InputContentType type) {
    // The entry at index i belongs to the enumerator with value i. City, for example, has the
    // value 13 and gives "address-level2", while State, with 14, gives "address-level1". The table
    // is static, so the returned view stays valid after the call.
    static constexpr std::string_view tokens[] = {"name",
                                                  "honorific-prefix",
                                                  "given-name",
                                                  "additional-name",
                                                  "family-name",
                                                  "honorific-suffix",
                                                  "nickname",
                                                  "organization-title",
                                                  "organization",
                                                  "location",
                                                  "street-address",
                                                  "address-line1",
                                                  "address-line2",
                                                  "address-level2",
                                                  "address-level1",
                                                  "address-level1+2",
                                                  "address-level3",
                                                  "country-name",
                                                  "postal-code",
                                                  "tel",
                                                  "email",
                                                  "url",
                                                  "cc-number",
                                                  "cc-name",
                                                  "cc-given-name",
                                                  "cc-additional-name",
                                                  "cc-family-name",
                                                  "cc-csc",
                                                  "cc-exp",
                                                  "cc-exp-month",
                                                  "cc-exp-year",
                                                  "cc-type",
                                                  "username",
                                                  "password",
                                                  "new-password",
                                                  "one-time-code",
                                                  "shipment-tracking-number",
                                                  "flight-number",
                                                  "date-time",
                                                  "bday",
                                                  "bday-day",
                                                  "bday-month",
                                                  "bday-year"};
    // Stops the build when an enumerator is added without a token or the other way round:
    // BirthdayYear is 42, so there must be 43 entries. It does not notice two entries in the wrong
    // order, and it counts correctly only while BirthdayYear is the last enumerator.
    static_assert(std::size(tokens) == size_t(InputContentType::BirthdayYear) + 1);
    // Not range checked, so `type` has to be one of the named enumerators.
    return tokens[size_t(type)];
}

void set_text_content_type(Context& context, std::optional<InputContentType> type) {
    // The host is called without a type too, rather than skipped, so that it also hears of a field
    // with no special purpose.
    context.host_window().set_text_content_type(type ? content_type_token(*type) : "");
}

}  // namespace quorbin::tamsi::base::input
