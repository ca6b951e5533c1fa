# The language, the warnings and the sanitizers: the same for every target.

set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_SCAN_FOR_MODULES OFF)

set(QUORBIN_SANITIZERS "" CACHE STRING "Sanitizers to build with, as given to -fsanitize")
option(QUORBIN_PRECOMPILE_HEADERS "Precompile the standard library's headers" ON)

# Qt wants -fPIC. Everything gets it, since a precompiled header only fits code built the same way.
add_compile_options(-fPIC -pthread)
add_link_options(-pthread)

if(QUORBIN_SANITIZERS)
    add_compile_options(-fsanitize=${QUORBIN_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QUORBIN_SANITIZERS})
endif()

# Deprecations are not reported: in libstdc++ 12, std::stable_sort itself calls a deprecated function.
set(QUORBIN_WARNINGS
    -Wall -Wextra -Werror -Wimplicit-fallthrough -Wnon-virtual-dtor
    -Wno-missing-field-initializers -Wno-missing-designated-field-initializers -Wno-deprecated-declarations)

if(QUORBIN_PRECOMPILE_HEADERS)
    file(CONFIGURE OUTPUT standard_headers.cpp CONTENT "")
    add_library(standard_headers OBJECT ${PROJECT_BINARY_DIR}/standard_headers.cpp)
    target_precompile_headers(standard_headers PRIVATE ${CMAKE_CURRENT_LIST_DIR}/standard_headers.h)
    target_link_libraries(standard_headers PRIVATE fmt::fmt)
    target_compile_options(standard_headers PRIVATE -Xclang -fno-pch-timestamp)
endif()
