#pragma once

#include "platform/window/window_test.h"

// What the tests of frames share: a number that views read, and the window that shows them.
namespace quorbin::test {

struct Number : Model {
    void set(int number) {
        value = number;
        notify();
    }
    int value = 0;
};

class Frames : public WindowTest {
protected:
    Element number_text() const { return std::to_string(number->value); }
    static Element boxed(AnyView view) { return cached(std::move(view), Style().size(100_px).layout); }

    Entity<Number> number = make_entity<Number>();
};

}  // namespace quorbin::test
