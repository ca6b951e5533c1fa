// The preferences file as a user's hand, another version or a crash left it. An even first byte takes the
// rest as the file; an odd one makes a list of recent projects of up to thousands of copies of the rest.

#include "app/preferences/prefs.h"
#include "fuzz/require.h"
#include "os/files.h"
#include "os/temporary.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace quorbin;
using application::Prefs;
using fuzz::require;

namespace {

const Path& folder() {
    static const os::TemporaryFolder made = os::TemporaryFolder::create("prefs-fuzz").value();
    return made.path();
}

std::string file_of(const uint8_t* data, size_t size) {
    const std::string_view piece(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        return std::string(piece);
    const size_t copies = size_t{1} << (data[0] / 2 % 14);
    std::string file = R"({"recentProjects": [)";
    for (size_t n = 0; n < copies; ++n)
        file.append(n == 0 ? "" : ",").append(piece);
    return file + "]}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const Path path = folder() / "prefs.json";
    require(os::write_file(path, file_of(data, size)).has_value());
    const auto read = Prefs::read(path);
    require(read.prefs == Prefs::load(path));
    require(read.prefs.recent.size() <= Prefs::max_recent);

    // What the program writes it reads again whole, and after one round the same.
    const Path saved = folder() / "saved.json";
    require(read.prefs.save(saved).has_value());
    const auto again = Prefs::read(saved);
    require(!again.damage);
    require(again.prefs.save(saved).has_value());
    require(Prefs::read(saved).prefs == again.prefs);
    return 0;
}
