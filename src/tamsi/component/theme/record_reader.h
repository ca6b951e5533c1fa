#pragma once

#include "support/json.h"

#include <span>
#include <string_view>

// The rules that all records of a theme file share.
namespace quorbin::tamsi {

/// Whether a record written as an array may stop before its last field.
enum class ArrayForm { Complete, MayEndEarly };

/// A key that the record knows may come only once. Others are skipped, however often they come.
Result<void> refuse_repeated(const Json& object, std::string_view field);

/// A record as an object. Files may also write one as an array of its values in the order of `fields`.
Result<Json> record_as_object(const Json& value, std::string_view record,
                              std::span<const std::string_view> fields, ArrayForm form);

/// The index in `names` of a choice, which files write as "name" or as {"name": null}.
Result<std::size_t> read_variant(const Json& value, std::span<const std::string_view> names);

}  // namespace quorbin::tamsi
