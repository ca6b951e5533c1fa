/*
 * Translates between Qt's input method protocol and the focused field's input handler. Edits come
 * in through `apply`, and `answer` serves Qt's questions about the caret and the text around it.
 * `synchronize` compares the field with what was last reported and asks Qt to query again only
 * when something differs. `composing_` ties these together: `apply` sets it from the preedit text,
 * and `synchronize` and `finish_composition` use it to notice a composition that one side has
 * ended and the other has not.
 */
#include "platform/host/desktop/input_method.h"

#include "platform/host/desktop/conversions.h"

#include <QGuiApplication>

namespace quorbin::desktop {
namespace {

/// How much text on each side of the caret an input method gets to see, in UTF-16 units.
constexpr Utf16 context_length{256};

constexpr Qt::InputMethodHints secret = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;

// Tokens are matched whole. The code and card entries are marked sensitive but not hidden, so
// their text may still be shown, unlike that of the password entries.
constexpr std::pair<std::string_view, Qt::InputMethodHints> content_hints[] = {
    {"password", secret},
    {"new-password", secret},
    {"one-time-code", Qt::ImhSensitiveData},
    {"cc-number", Qt::ImhSensitiveData | Qt::ImhPreferNumbers},
    {"cc-csc", Qt::ImhSensitiveData | Qt::ImhPreferNumbers},
    {"email", Qt::ImhEmailCharactersOnly},
    {"url", Qt::ImhUrlCharactersOnly},
    {"tel", Qt::ImhDialableCharactersOnly},
    {"bday", Qt::ImhDate},
    {"date-time", Qt::ImhDate | Qt::ImhTime},
};

Utf16Selection selection_of(const ActiveInput& input) {
    return input.handler.selected_text_range(input.context).value_or(Utf16Selection{});
}

// The caret is the end of the selection that moves: for 4 to 9 it is 9, or 4 when reversed.
Utf16 caret_of(Utf16Selection selection) {
    return selection.reversed ? selection.range.start : selection.range.end;
}

/// To Qt, text that is being composed is not part of the document: all of it is the caret.
Utf16Range caret_range(const ActiveInput& input) {
    return input.handler.marked_text_range(input.context)
        .value_or(Utf16Range::at(caret_of(selection_of(input))));
}

// Measured at the start of the marked text, so the place stays put while a composition grows. A
// field that cannot give bounds for it is represented by its whole element.
QRectF caret_rectangle(const ActiveInput& input) {
    const auto caret = Utf16Range::at(caret_range(input).start);
    const auto bounds = input.handler.bounds_for_range(caret, input.element_bounds, input.context);
    return to_qt(bounds.value_or(input.element_bounds));
}

QString text_in(const ActiveInput& input, Utf16Range range) {
    std::optional<Utf16Range> adjusted;
    return to_qt(input.handler.text_for_range(range, adjusted, input.context).value_or(""));
}

// Positions count from the start of the excerpt, not of the document. With the caret at 300,
// `before` covers 44 to 300 and the cursor position is 256.
void describe_surroundings(const ActiveInput& input, QInputMethodQueryEvent& query) {
    const Utf16Range caret = caret_range(input);
    const QString before = text_in(input, {saturating_sub(caret.start, context_length), caret.start});
    const QString after = text_in(input, Utf16Range::sized(caret.end, context_length));

    const Utf16Selection selection = selection_of(input);
    // While text is being composed no selection is reported, and the anchor falls on the cursor.
    const auto selected = caret.empty() ? static_cast<qsizetype>(selection.range.size().value()) : 0;
    // The anchor lies across the selection from the caret, cut off where the excerpt ends.
    // Selecting 10 to 14 forwards gives cursor 14 and anchor 10; reversed, cursor 10 and anchor
    // 14.
    const qsizetype anchor = before.size() + (selection.reversed ? std::min(selected, after.size())
                                                                 : -std::min(selected, before.size()));

    query.setValue(Qt::ImSurroundingText, before + after);
    query.setValue(Qt::ImTextBeforeCursor, before);
    query.setValue(Qt::ImTextAfterCursor, after);
    query.setValue(Qt::ImCursorPosition, static_cast<int>(before.size()));
    query.setValue(Qt::ImAnchorPosition, static_cast<int>(anchor));
}

// Qt counts this offset in UTF-16 units from the start of the preedit text, so it needs no
// conversion although the text itself is passed on as UTF-8.
std::optional<Utf16Range> caret_in_preedit(const QInputMethodEvent& event) {
    for (const auto& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor && attribute.start >= 0)
            return Utf16Range::at(Utf16{attribute.start});
    }
    return std::nullopt;
}

}  // namespace

// `use` may not run at all, so callers set their defaults beforehand. They also capture locals by
// reference and read them afterwards.
void InputMethod::with_field(const std::function<void(const ActiveInput&)>& use) {
    delegate_.with_input_handler([&](const ActiveInput& input) {
        if (input.handler.accepts_text_input(input.context))
            use(input);
    });
}

void InputMethod::apply(const QInputMethodEvent& event) {
    const std::string commit = event.commitString().toStdString();
    const std::string preedit = event.preeditString().toStdString();
    composing_ = !preedit.empty();

    with_field([&](const ActiveInput& input) {
        InputHandler& field = input.handler;
        const bool replaces = event.replacementLength() > 0;
        const bool drops_marked_text = replaces || (commit.empty() && preedit.empty());
        // This comes before the replacement, whose range is counted from the caret as it stands
        // once the marked text is gone.
        if (drops_marked_text && field.marked_text_range(input.context))
            field.replace_and_mark_text_in_range({}, "", {}, input.context);

        if (replaces) {
            // The start is relative to the caret: with the caret at 5, a start of -2 and a length
            // of 2 replace 3 to 5.
            const Utf16 start{offset_by(caret_of(selection_of(input)).value(), event.replacementStart())};
            field.replace_text_in_range(Utf16Range::sized(start, Utf16{event.replacementLength()}), commit,
                                        input.context);
        } else if (!commit.empty()) {
            field.replace_text_in_range({}, commit, input.context);
        }
        // Comes after the commit, since one event may both commit a text and begin the next
        // composition.
        if (!preedit.empty())
            field.replace_and_mark_text_in_range({}, preedit, caret_in_preedit(event), input.context);
    });
}

void InputMethod::answer(QInputMethodQueryEvent& query) {
    constexpr Qt::InputMethodQueries about_text = Qt::ImSurroundingText | Qt::ImTextBeforeCursor |
                                                  Qt::ImTextAfterCursor | Qt::ImCursorPosition |
                                                  Qt::ImAnchorPosition;
    // Stands when no field takes text; otherwise the callback below overwrites it.
    query.setValue(Qt::ImEnabled, false);
    query.setValue(Qt::ImHints, hints_.toInt());
    with_field([&](const ActiveInput& input) {
        query.setValue(Qt::ImEnabled, true);
        if (query.queries().testFlag(Qt::ImCursorRectangle))
            query.setValue(Qt::ImCursorRectangle, caret_rectangle(input));
        if (query.queries().testAnyFlags(about_text))
            describe_surroundings(input, query);
    });
    query.accept();
}

void InputMethod::synchronize(QPoint window_origin) {
    std::optional<Field> field;
    bool has_marked_text = false;
    with_field([&](const ActiveInput& input) {
        // The rectangle is kept in screen coordinates, so moving the window alone counts as a
        // change.
        field = Field{selection_of(input), caret_rectangle(input).translated(window_origin), hints_};
        has_marked_text = input.handler.marked_text_range(input.context).has_value();
    });

    // The composition was ended from our side, by an edit or a change of focus.
    if (composing_ && !has_marked_text) {
        composing_ = false;
        QGuiApplication::inputMethod()->reset();
    }
    if (field == told_)
        return;
    // Gaining or losing a field, or a change of hints, makes Qt ask for everything again; a moved
    // caret or selection needs only the input queries.
    const bool same_kind = field && told_ && field->hints == told_->hints;
    told_ = field;
    QGuiApplication::inputMethod()->update(same_kind ? Qt::ImQueryInput : Qt::ImQueryAll);
}

void InputMethod::finish_composition() {
    if (!composing_)
        return;
    QGuiApplication::inputMethod()->commit();
    // Not every input method obliges.
    if (std::exchange(composing_, false)) {
        with_field([](const ActiveInput& input) { input.handler.unmark_text(input.context); });
        QGuiApplication::inputMethod()->reset();
    }
}

// An unknown token clears the hints. Qt hears of the change at the next `synchronize`, which
// compares them.
void InputMethod::set_content_type(std::string_view token) {
    hints_ = {};
    for (const auto& [name, hints] : content_hints) {
        if (name == token)
            hints_ = hints;
    }
}

}  // namespace quorbin::desktop
