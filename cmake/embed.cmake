# Writes OUTPUT, a source file that defines `embedded::NAME` from FILES. Run by quorbin_embed.

list(SORT FILES)
set(entries "")
foreach(file IN LISTS FILES)
    file(RELATIVE_PATH path ${BASE} ${file})
    file(READ ${file} bytes HEX)
    string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${bytes}")
    string(APPEND entries "    {\"${path}\", \"${bytes}\"sv},\n")
endforeach()

file(WRITE ${OUTPUT} "#include \"support/embedded.h\"
namespace quorbin::embedded {
using namespace std::string_view_literals;
static constexpr EmbeddedFile files[] = {
${entries}};
extern const EmbeddedFiles ${NAME};
constinit const EmbeddedFiles ${NAME}{files};
}
")
