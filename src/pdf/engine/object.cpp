/*
 * Wraps raw PDF objects so that a lookup which goes wrong gives an empty value instead of an
 * error. The constructor follows references once, and the accessors check the type before they
 * read. An empty `Object` answers further lookups with nothing, so a chain needs a check only at
 * its end.
 */
#include "pdf/engine/object.h"

#include "pdf/engine/library.h"

namespace quorbin::pdf {

// Only following a reference can fail. After that `raw_` is direct or null, and reading it never jumps.
Object::Object(fz_context* context, pdf_obj* raw) : context_(context) {
    if (pdf_is_indirect(context, raw)) {
        // Noted before the reference is followed, so the number is there even when resolving
        // fails.
        reference_ = pdf_to_num(context, raw);
        if (!engine::attempt(context, [&] { raw = pdf_resolve_indirect_chain(context, raw); }))
            return;
    }
    // A PDF null is stored as no object, so it tests false just like a missing key. Copies share
    // the one kept reference, and the last of them drops it through the context.
    if (!pdf_is_indirect(context, raw) && !pdf_is_null(context, raw))
        raw_.reset(pdf_keep_obj(context, raw), [context](pdf_obj* kept) { pdf_drop_obj(context, kept); });
}

bool Object::is_dictionary() const {
    return raw_ && pdf_is_dict(context_, raw_.get());
}

Object Object::operator[](const char* key) const {
    return is_dictionary() ? Object(context_, pdf_dict_gets(context_, raw_.get(), key)) : Object();
}

std::vector<std::pair<std::string_view, Object>> Object::entries() const {
    std::vector<std::pair<std::string_view, Object>> all;
    const int count = is_dictionary() ? pdf_dict_len(context_, raw_.get()) : 0;
    all.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        all.emplace_back(pdf_to_name(context_, pdf_dict_get_key(context_, raw_.get(), i)),
                         Object(context_, pdf_dict_get_val(context_, raw_.get(), i)));
    }
    return all;
}

bool Object::is_array() const {
    return raw_ && pdf_is_array(context_, raw_.get());
}

size_t Object::size() const {
    return is_array() ? pdf_array_len(context_, raw_.get()) : 0;
}

Object Object::at(size_t index) const {
    // `size()` is 0 for anything but an array, so this covers a wrong type as well as a bad index.
    if (index >= size())
        return {};
    return {context_, pdf_array_get(context_, raw_.get(), static_cast<int>(index))};
}

std::optional<std::string_view> Object::name() const {
    if (!raw_ || !pdf_is_name(context_, raw_.get()))
        return std::nullopt;
    return pdf_to_name(context_, raw_.get());
}

std::optional<std::string_view> Object::string() const {
    if (!raw_ || !pdf_is_string(context_, raw_.get()))
        return std::nullopt;
    // The length is passed along because a PDF string may contain zero bytes.
    return std::string_view(pdf_to_str_buf(context_, raw_.get()), pdf_to_str_len(context_, raw_.get()));
}

std::optional<float> Object::number() const {
    if (!raw_ || !pdf_is_number(context_, raw_.get()))
        return std::nullopt;
    return pdf_to_real(context_, raw_.get());
}

std::optional<Rect> Object::rect() const {
    // `at` past the end gives an empty object without a number, so [0 0 612] yields no rectangle.
    // Elements after the fourth are ignored.
    const auto x0 = at(0).number();
    const auto y0 = at(1).number();
    const auto x1 = at(2).number();
    const auto y1 = at(3).number();
    if (!x0 || !y0 || !x1 || !y1)
        return std::nullopt;
    return Rect{*x0, *y0, *x1, *y1};
}

}  // namespace quorbin::pdf
