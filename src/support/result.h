#pragma once

#include <fmt/core.h>

#include <expected>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorbin {

/// Why something failed: a cause, wrapped in what each caller was doing at the time.
class Error {
public:
    /// What went wrong, where a caller does more than show it. A system error is told by its code instead.
    enum class Kind {
        Other,
        /// A program that the work needs is not installed.
        NoProgram,
        /// A program ran and refused; the innermost message holds its own words.
        ProgramFailed,
    };

    explicit Error(std::string message, std::error_code code = {});
    Error(Kind kind, std::string message);

    /// The system's own words for `code`.
    static Error from_code(std::error_code code);
    static Error from_errno(int number);

    /// This error as the cause of `doing`, which becomes the outermost message. The code is kept.
    Error context(std::string doing) const;

    /// The outermost message alone.
    const std::string& message() const { return messages_.back(); }
    /// The innermost message alone.
    const std::string& root_cause() const { return messages_.front(); }
    /// Every message from the outermost inwards, joined by ": ".
    std::string chain() const;

    /// The system error at the root of the chain, if that is where it began.
    std::error_code code() const { return code_; }
    bool is_not_found() const { return code_ == std::errc::no_such_file_or_directory; }
    Kind kind() const { return kind_; }

private:
    std::vector<std::string> messages_;  // Innermost first, never empty.
    std::error_code code_;
    Kind kind_ = Kind::Other;
};

/// A value or the error that kept it from being made. It must be read: a call whose result is dropped does
/// not compile, so a failure is never lost by accident. Drop one on purpose with `std::ignore = ...`.
template <typename T = void>
class [[nodiscard]] Result : public std::expected<T, Error> {
public:
    using std::expected<T, Error>::expected;
    Result() = default;
    /// What the standard operations give, such as `transform`.
    Result(std::expected<T, Error> result) : std::expected<T, Error>(std::move(result)) {}
};

/// `return fail("no chapter {}", number);`
template <typename... Args>
std::unexpected<Error> fail(fmt::format_string<Args...> format, Args&&... args) {
    return std::unexpected(Error(fmt::format(format, std::forward<Args>(args)...)));
}

inline std::unexpected<Error> fail(Error error) {
    return std::unexpected(std::move(error));
}

/// `result`, with a context added if it failed. The message is only formatted then.
template <typename T, typename... Args>
Result<T> with_context(Result<T> result, fmt::format_string<Args...> format, Args&&... args) {
    if (!result)
        return fail(result.error().context(fmt::format(format, std::forward<Args>(args)...)));
    return result;
}

namespace detail {

template <typename T, typename E>
T take_value(std::expected<T, E>& result) {
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

}  // namespace detail

}  // namespace quorbin

#define QUORBIN_TRY(leave, ...)                               \
    ({                                                        \
        auto tried_ = (__VA_ARGS__);                          \
        if (!tried_) [[unlikely]]                             \
            leave std::unexpected(std::move(tried_).error()); \
        ::quorbin::detail::take_value(tried_);                \
    })

/// The value of a `Result`; if it holds an error, the calling function returns that error.
#define TRY(...) QUORBIN_TRY(return, __VA_ARGS__)
