/*
 * Opens SQLite files, runs a query and hands its rows one by one to a callback, with SQLite's
 * failures turned into Result errors. Connection owns the handle, while a Row merely borrows the
 * statement that for_each_row steps and finalizes, so it must not be kept after the callback
 * returns.
 */
#include "zotero/sqlite.h"

#include "support/numbers.h"
#include "support/utf8.h"

#include <sqlite3.h>

namespace quorbin::zotero::sqlite {

Result<> Row::expect(int column, int type, const char* type_name) const {
    // Checked before reading because SQLite converts silently: the text '12abc' read as an integer
    // would come out as 12.
    if (sqlite3_column_type(statement_, column) != type)
        return fail("column {} is not {}", sqlite3_column_name(statement_, column), type_name);
    return {};
}

Result<int64_t> Row::integer(int column) const {
    TRY(expect(column, SQLITE_INTEGER, "an integer"));
    return sqlite3_column_int64(statement_, column);
}

Result<std::string> Row::text(int column) const {
    TRY(expect(column, SQLITE_TEXT, "text"));
    return as_text(column);
}

std::string Row::as_text(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT: return format_number(sqlite3_column_double(statement_, column));
    case SQLITE_TEXT: {
        // The text is fetched before its length, so that the byte count is that of the UTF-8 form.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return utf8::decode_lossy({bytes, static_cast<size_t>(sqlite3_column_bytes(statement_, column))});
    }
    default: return {};
    }
}

void Connection::Close::operator()(sqlite3* handle) const {
    sqlite3_close(handle);
}

Error Connection::last_error() const {
    return Error(sqlite3_errmsg(handle_.get()));
}

Result<Connection> Connection::open(const Path& file) {
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    sqlite3* handle = nullptr;
    const int status = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr);
    Connection connection(handle);  // A failed open also leaves a handle to close.
    if (status != SQLITE_OK)
        return fail(connection.last_error());
    return connection;
}

Result<> Connection::for_each_row(const char* query, const std::function<Result<>(Row)>& visit) const {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle_.get(), query, -1, &statement, nullptr) != SQLITE_OK)
        return fail(last_error());
    // Finalizes the statement on every return below, also when `visit` fails; sqlite3_close
    // refuses a connection with statements left open.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement, sqlite3_finalize);

    int status = SQLITE_OK;
    while ((status = sqlite3_step(statement)) == SQLITE_ROW)
        TRY(visit(Row(statement)));
    // Stepping also ends on an error, when some rows may already have been visited; SQLITE_DONE
    // alone means that all were seen.
    if (status != SQLITE_DONE)
        return fail(last_error());
    return {};
}

}  // namespace quorbin::zotero::sqlite
