# Everything that Quorbin calls but does not contain. scripts/setup installs it.

find_package(PkgConfig REQUIRED)

find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Svg DBus Widgets)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)

pkg_check_modules(enchant REQUIRED IMPORTED_TARGET enchant-2)
pkg_check_modules(fontconfig REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(freetype REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(gumbo REQUIRED IMPORTED_TARGET gumbo)
pkg_check_modules(harfbuzz REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(libzip REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(xcb REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(xcb_shm REQUIRED IMPORTED_TARGET xcb-shm)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# RE2's package file would force an older language standard on its users.
find_library(RE2_LIBRARY re2 REQUIRED)
add_library(re2 INTERFACE)
target_link_libraries(re2 INTERFACE ${RE2_LIBRARY})

# MuPDF ships as static archives without a usable package file.
add_library(mupdf INTERFACE)
target_link_libraries(mupdf INTERFACE
    -lmupdf -lmupdf-third -lmujs -lgumbo -lopenjp2 -ljbig2dec -ljpeg -lharfbuzz -lfreetype -lz)

set(QUORBIN_NODE_MODULES ${PROJECT_SOURCE_DIR}/node_modules)
if(NOT EXISTS ${QUORBIN_NODE_MODULES}/tree-sitter)
    message(FATAL_ERROR "The parsers and icons are not installed: run scripts/setup.")
endif()

set(tree_sitter_runtime ${QUORBIN_NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib)
add_library(tree_sitter STATIC ${tree_sitter_runtime}/src/lib.c)
target_include_directories(tree_sitter SYSTEM PUBLIC ${tree_sitter_runtime}/include PRIVATE ${tree_sitter_runtime}/src)
target_compile_options(tree_sitter PRIVATE -O2 -w)

function(quorbin_grammar name package)
    file(GLOB sources ${QUORBIN_NODE_MODULES}/${package}/src/*.c)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PRIVATE ${QUORBIN_NODE_MODULES}/${package}/src)
    target_compile_options(${name} PRIVATE -O2 -w -fno-sanitize=all)
endfunction()

quorbin_grammar(tree_sitter_latex @pfoerster/tree-sitter-latex)
quorbin_grammar(tree_sitter_json tree-sitter-json)
