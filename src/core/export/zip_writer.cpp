/*
 * Wraps a libzip handle that is discarded unless `finish` closes it. The `add_` methods register
 * an entry and pass its index to `date_entry`, which sets its time. Errors are kept in the handle,
 * so `last_error` needs it still open.
 */
#include "core/export/zip_writer.h"

#include "os/files.h"
#include "support/scope_exit.h"

#include <zip.h>

namespace quorbin::core {

namespace {

constexpr int compression_level = 6;

/// The bit fields in which ZIP stores a time, from 1980 to 2107 in steps of two seconds.
struct DosTime {
    static DosTime of(os::FileTime moment) {
        using namespace std::chrono;
        auto day = floor<days>(moment);
        year_month_day date(day);
        hh_mm_ss time(floor<seconds>(moment - day));
        int years = int(date.year()) - 1980;
        if (years < 0 || years > 127)
            return {};
        // 2024-03-05 10:20:31 gives the date 44 << 9 | 3 << 5 | 5 = 22629 and the time 10 << 11 |
        // 20 << 5 | 15 = 21135, which reads back as 10:20:30.
        return {
            uint16_t(years << 9 | unsigned(date.month()) << 5 | unsigned(date.day())),
            uint16_t(time.hours().count() << 11 | time.minutes().count() << 5 | time.seconds().count() / 2)};
    }

    // Months and days count from 1, so the default is 1 January 1980 rather than zero.
    uint16_t date = 1 << 5 | 1;
    uint16_t time = 0;
};

}  // namespace

// `zip_discard` frees the handle without writing its changes, so leaving early at any point makes
// no archive.
ZipWriter::ZipWriter(zip* archive) : archive_(archive, zip_discard) {}

Result<ZipWriter> ZipWriter::create(const Path& archive) {
    int code = 0;
    if (zip* opened = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code))
        return ZipWriter(opened);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const ScopeExit release([&] { zip_error_fini(&error); });
    return fail(Error(zip_error_strerror(&error)));
}

Result<> ZipWriter::add_folder(const std::string& name, const Path& source) {
    auto index = zip_dir_add(archive_.get(), name.c_str(), ZIP_FL_ENC_GUESS);
    return index < 0 ? last_error() : date_entry(index, source);
}

Result<> ZipWriter::add_file(const std::string& name, const Path& source) {
    auto* contents = zip_source_file(archive_.get(), source.c_str(), 0, 0);
    if (!contents)
        return last_error();
    auto index = zip_file_add(archive_.get(), name.c_str(), contents, ZIP_FL_ENC_GUESS);
    if (index < 0) {
        // The archive owns the source only once it has been added; after a failure it is still
        // ours to free.
        zip_source_free(contents);
        return last_error();
    }
    if (zip_set_file_compression(archive_.get(), index, ZIP_CM_DEFLATE, compression_level) != 0)
        return last_error();
    return date_entry(index, source);
}

Result<> ZipWriter::finish() && {
    // A failed close does not free the handle, so `archive_` keeps it for the error text and
    // discards it later.
    if (zip_close(archive_.get()) != 0)
        return last_error();
    std::ignore = archive_.release();  // Closing has freed it.
    return {};
}

Result<> ZipWriter::date_entry(int64_t index, const Path& source) {
    auto [date, time] = DosTime::of(os::metadata(source).value_or(os::Metadata()).modified);
    if (zip_file_set_dostime(archive_.get(), index, time, date, 0) != 0)
        return last_error();
    return {};
}

std::unexpected<Error> ZipWriter::last_error() const {
    return fail(Error(zip_strerror(archive_.get())));
}

}  // namespace quorbin::core
