#pragma once

#include "pdf/geometry.h"
#include "support/function_ref.h"
#include "support/result.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

// What the files of this folder share. Nothing outside it sees MuPDF.
namespace quorbin::pdf::engine {

/// Runs calls into the library, which reports errors by `longjmp`. So that no destructor is skipped, `calls`
/// must create nothing that has one.
Result<> attempt(fz_context* context, FunctionRef<void()> calls);

/// One counted reference to an object of the library.
template <typename T, void (*drop)(fz_context*, T*)>
class Owned {
public:
    explicit Owned(fz_context* context) : context_(context) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { drop(context_, raw_); }

    void reset(T* raw) { drop(context_, std::exchange(raw_, raw)); }
    operator T*() const { return raw_; }
    T* operator->() const { return raw_; }

private:
    fz_context* context_;
    T* raw_ = nullptr;
};

using Device = Owned<fz_device, fz_drop_device>;
using Page = Owned<fz_page, fz_drop_page>;
using Pixmap = Owned<fz_pixmap, fz_drop_pixmap>;

Result<> load_page(fz_context* context, pdf_document* document, size_t index, Page& page);

/// Plays a page's content and annotations on `device`. A broken page leaves what it had drawn by then.
void run_page(fz_context* context, fz_page* page, fz_device* device, float scale);

/// The same on a device that paints nothing. `listen` sets its callbacks, which find `recorder` through
/// `recorder_of`.
void record_page(fz_context* context, fz_page* page, float scale, void* recorder,
                 FunctionRef<void(fz_device&)> listen);

template <typename Recorder>
Recorder& recorder_of(fz_context* context) {
    return *static_cast<Recorder*>(fz_user_context(context));
}

inline Transform to_transform(const fz_matrix& m) {
    return {m.a, m.b, m.c, m.d, m.e, m.f};
}

}  // namespace quorbin::pdf::engine
