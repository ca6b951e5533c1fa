#pragma once

#include "os/path.h"
#include "support/result.h"

#include <memory>
#include <string>

struct zip;

namespace quorbin::core {

/// A ZIP archive in the making. Nothing is read or written before `finish`, and a file that is already at the
/// archive's path is only replaced by a complete archive.
class ZipWriter {
public:
    static Result<ZipWriter> create(const Path& archive);

    /// Entries are dated by the file or folder `source`, in UTC; as early as can be if it is empty.
    Result<> add_folder(const std::string& name, const Path& source = {});
    Result<> add_file(const std::string& name, const Path& source);

    Result<> finish() &&;

private:
    explicit ZipWriter(zip* archive);

    Result<> date_entry(int64_t index, const Path& source);
    std::unexpected<Error> last_error() const;

    std::unique_ptr<zip, void (*)(zip*)> archive_;
};

}  // namespace quorbin::core
