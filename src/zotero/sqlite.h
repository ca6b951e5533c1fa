#pragma once

#include "os/path.h"
#include "support/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace quorbin::zotero::sqlite {

/// The row that a query stands on. Columns count from 0.
class Row {
public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

    /// These fail for a column that holds another type.
    Result<int64_t> integer(int column) const;
    Result<std::string> text(int column) const;

    /// Whatever the column holds, as valid UTF-8: a number in decimal, NULL and blobs as nothing.
    std::string as_text(int column) const;

private:
    Result<> expect(int column, int type, const char* type_name) const;

    sqlite3_stmt* statement_;
};

/// An open database, for one thread. Errors are SQLite's own words.
class Connection {
public:
    /// Opens for writing, which replaying a log or a journal needs: never pass a file that is not ours.
    static Result<Connection> open(const Path& file);

    /// Runs one statement, stopping at the first error of SQLite or of `visit`.
    Result<> for_each_row(const char* query, const std::function<Result<>(Row)>& visit) const;

private:
    struct Close {
        void operator()(sqlite3* handle) const;
    };

    explicit Connection(sqlite3* handle) : handle_(handle) {}
    Error last_error() const;

    std::unique_ptr<sqlite3, Close> handle_;
};

}  // namespace quorbin::zotero::sqlite
