// An aux file, which the document's own macros can fill with anything.

#include "latex/labels/labels.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace quorbin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first line names what is asked of the labels once the rest is read.
    auto end = bytes.find('\n');
    std::string_view question = bytes.substr(0, end);
    std::string_view aux = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);

    auto labels = latex::labels::Labels::parse(aux);
    (void)labels.get(question);
    (void)labels.describe(question);
    for (std::string_view command :
         {"ref", "eqref", "pageref", "cref", "Cref", "crefrange", "autoref", "nameref"})
        (void)labels.reference(command, question);
    return 0;
}
