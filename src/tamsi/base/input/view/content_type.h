#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorbin {
class Context;
}

namespace quorbin::tamsi::base::input {

/// What a field is for, so that the system can offer to fill it in.
enum class InputContentType : uint8_t {
    Name,
    HonorificPrefix,
    GivenName,
    AdditionalName,
    FamilyName,
    HonorificSuffix,
    Nickname,
    OrganizationTitle,
    Organization,
    Location,
    StreetAddress,
    AddressLine1,
    AddressLine2,
    City,
    State,
    CityAndState,
    Sublocality,
    CountryName,
    PostalCode,
    Telephone,
    Email,
    Url,
    CardNumber,
    CardName,
    CardGivenName,
    CardAdditionalName,
    CardFamilyName,
    CardSecurityCode,
    CardExpiry,
    CardExpiryMonth,
    CardExpiryYear,
    CardType,
    Username,
    Password,
    NewPassword,
    OneTimeCode,
    ShipmentTrackingNumber,
    FlightNumber,
    DateTime,
    Birthday,
    BirthdayDay,
    BirthdayMonth,
    BirthdayYear
};

/// Its name among the autofill fields of HTML.
std::string_view content_type_token(InputContentType type);

/// Declares what the focused field of the window is for, or that it is for nothing special.
void set_text_content_type(Context& context, std::optional<InputContentType> type);

}  // namespace quorbin::tamsi::base::input
