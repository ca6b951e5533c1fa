/*
 * Makes a uniquely named folder, works on files by paths relative to it, and deletes it at the end
 * of the object's life.
 */
#include "testing/temporary_folder.h"

#include "support/verify.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace quorbin::test {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const fs::path& parent) {
    std::string name = parent / "quorbin-test-XXXXXX";
    // mkdtemp writes over the six X in place, so it needs a string it may change.
    VERIFY(mkdtemp(name.data()) != nullptr);
    // Links are resolved only now, since the folder has to exist for that.
    path_ = fs::canonical(name);
}

TemporaryFolder::~TemporaryFolder() {
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path TemporaryFolder::write(const fs::path& relative, std::string_view bytes) const {
    auto file = path_ / relative;
    fs::create_directories(file.parent_path());
    VERIFY(std::ofstream(file, std::ios::binary) << bytes << std::flush);
    return file;
}

std::string TemporaryFolder::read(const fs::path& relative) const {
    std::ifstream file(path_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace quorbin::test
