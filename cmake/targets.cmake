# How a folder becomes a library, a test program or a benchmark. A target's sources are all the .cpp files
# of its folder and of the folders below it that have no CMakeLists.txt of their own.

# Adds every folder below `root`, at any depth, that has a CMakeLists.txt.
function(quorbin_add_subdirectories root)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

function(_quorbin_folder_sources result)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH nested)
        if(nested)
            list(FILTER sources EXCLUDE REGEX "^${nested}/")
        endif()
    endforeach()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

function(_quorbin_configure target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${QUORBIN_WARNINGS})
    if(QUORBIN_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} REUSE_FROM standard_headers)
    endif()
endfunction()

# The product's own libraries, those under src/, are shared where QUORBIN_SHARED_LIBRARIES is on: then each
# test program and benchmark holds only its own code, where each would otherwise carry a copy of nearly the
# whole program and of the PDF library's fonts (about 400 MB a program under the sanitizers). The libraries
# under tests/ and bench/ stay static, since each carries a static test or benchmark framework whose state
# must exist once in a program.
option(QUORBIN_SHARED_LIBRARIES "Link the product's libraries as shared libraries" OFF)

# quorbin_library(<name> [PUBLIC <library>...] [PRIVATE <library>...])
function(quorbin_library name)
    _quorbin_folder_sources(sources)
    set(kind STATIC)
    set(product ${PROJECT_SOURCE_DIR}/src)
    cmake_path(IS_PREFIX product ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE in_product)
    if(QUORBIN_SHARED_LIBRARIES AND in_product)
        set(kind SHARED)
    endif()
    add_library(${name} ${kind} ${sources})
    target_link_libraries(${name} ${ARGN})
    _quorbin_configure(${name})
endfunction()

# quorbin_program(<name> <library>...) builds build/<preset>/<name>.
function(quorbin_program name)
    _quorbin_folder_sources(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    _quorbin_configure(${name})
endfunction()

# quorbin_test(<name> <library>...) builds build/<preset>/tests/<name>. Each of its cases is a CTest test
# labelled <name>.
function(quorbin_test name)
    quorbin_program(${name} testing ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    include(GoogleTest)
    # The sanitizers make the longest tests, those that replay thousands of random edits, several times slower.
    set(timeout 300)
    if(QUORBIN_SANITIZERS)
        set(timeout 900)
    endif()
    set(properties TIMEOUT ${timeout} LABELS ${name})
    if(name MATCHES "^e2e_")
        # Each end-to-end test starts an X server and the real program: one at a time, so that none of them
        # misses its deadline waiting on another's desktop.
        list(APPEND properties RESOURCE_LOCK desktop)
    endif()
    gtest_discover_tests(${name} TEST_PREFIX ${name}: DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES PROPERTIES ${properties})
endfunction()

# quorbin_fuzzer(<name> <library>...) builds build/<preset>/fuzz/<name>, a libFuzzer program, as part of
# `fuzzers`. Only a preset whose sanitizers include fuzzer-no-link builds it; elsewhere it is left out.
add_custom_target(fuzzers)
function(quorbin_fuzzer name)
    if(NOT QUORBIN_SANITIZERS MATCHES "fuzzer")
        return()
    endif()
    quorbin_program(${name} ${ARGN})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
    add_dependencies(fuzzers ${name})
endfunction()

# quorbin_benchmark(<name> <library>...) builds build/<preset>/bench/<name>, as part of `benchmarks`.
add_custom_target(benchmarks)
function(quorbin_benchmark name)
    quorbin_program(${name} benchmarking ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
    add_dependencies(benchmarks ${name})
endfunction()

# quorbin_embed(<target> <name> BASE <folder> FILES <glob>...) compiles files into `target`. Its code declares
#     namespace quorbin::embedded { extern const EmbeddedFiles <name>; }
# and finds them by their paths relative to BASE (see support/embedded.h).
function(quorbin_embed target name)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" BASE FILES)
    list(TRANSFORM arg_FILES PREPEND ${arg_BASE}/)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${arg_FILES})
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded_${name}.cpp)
    set(script ${PROJECT_SOURCE_DIR}/cmake/embed.cmake)
    add_custom_command(OUTPUT ${output} DEPENDS ${files} ${script} VERBATIM
        COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DBASE=${arg_BASE} "-DFILES=${files}" -DOUTPUT=${output} -P ${script}
        COMMENT "Embedding ${name}")
    target_sources(${target} PRIVATE ${output})
endfunction()

# Optimises the targets that this folder goes on to define, even where the rest is built for speed of building.
# No precompiled header can serve both, be it ours or one given with the compiler's options.
macro(quorbin_always_optimise)
    if(NOT QUORBIN_SANITIZERS)
        set(QUORBIN_PRECOMPILE_HEADERS OFF)
        get_directory_property(options COMPILE_OPTIONS)
        list(FILTER options EXCLUDE REGEX -include-pch)
        set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options};-O2")
    endif()
endmacro()
