#pragma once

#include "pdf/geometry.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

struct fz_context;
struct pdf_obj;

namespace quorbin::pdf {

/// A value in a PDF file, with references followed. What is missing, damaged or of another type than asked
/// for reads as nothing, so lookups can be chained. It must not outlive its `Document`.
class Object {
public:
    Object() = default;
    Object(fz_context* context, pdf_obj* raw);

    explicit operator bool() const { return raw_ != nullptr; }
    /// The number of the indirect object that it was reached as.
    std::optional<int> reference() const { return reference_; }

    bool is_dictionary() const;
    Object operator[](const char* key) const;
    std::vector<std::pair<std::string_view, Object>> entries() const;

    bool is_array() const;
    size_t size() const;
    Object at(size_t index) const;

    /// These views last as long as this object, or the array or dictionary that holds it.
    std::optional<std::string_view> name() const;
    std::optional<std::string_view> string() const;
    std::optional<float> number() const;
    /// Four numbers, as they stand: the corners may come in any order.
    std::optional<Rect> rect() const;

private:
    fz_context* context_ = nullptr;
    std::shared_ptr<pdf_obj> raw_;
    std::optional<int> reference_;
};

}  // namespace quorbin::pdf
