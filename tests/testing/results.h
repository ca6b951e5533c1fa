#pragma once

#include "support/result.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorbin::test {

/// The value of a result that must have one; otherwise the test ends with the error's words.
template <typename T>
T must(std::expected<T, Error> result) {
    if (!result)
        throw std::runtime_error(result.error().chain());
    return detail::take_value(result);
}

/// The whole message of a failed result, for comparing; "no error" for one that succeeded.
template <typename T>
std::string error_of(const std::expected<T, Error>& result) {
    return result ? "no error" : result.error().chain();
}

}  // namespace quorbin::test
