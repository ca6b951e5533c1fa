#include "testing/book.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

/// write_book FOLDER [SIZE]: writes the tests' book into FOLDER, which may be missing or empty. SIZE scales
/// its sections as the tests' shape does: 1, unless given, makes over 300 pages.
int main(int count, char** arguments) {
    if (count != 2 && count != 3) {
        std::fputs("usage: write_book FOLDER [SIZE]\n", stderr);
        return 2;
    }
    quorbin::test::BookShape shape;
    if (count == 3) {
        char* end = nullptr;
        shape.size = std::strtod(arguments[2], &end);
        if (end == arguments[2] || *end != '\0' || !(shape.size > 0 && shape.size <= 1)) {
            std::fputs("write_book: SIZE is a number above 0 and at most 1\n", stderr);
            return 2;
        }
    }
    try {
        const auto book = quorbin::test::write_book(arguments[1], shape);
        std::printf("%s\n", book.main.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_book: %s\n", error.what());
        return 1;
    }
    return 0;
}
