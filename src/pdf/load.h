#pragma once

#include "os/files.h"
#include "pdf/links.h"
#include "pdf/navigation.h"
#include "pdf/page_cache.h"
#include "pdf/page_text.h"
#include "pdf/render.h"
#include "pdf/synctex.h"

// A PDF is loaded in stages, so that its pages show first, then its links and SyncTeX, which the pointer
// needs, and last its text, which takes longest in a book. Each blocks, and may run on any thread.
namespace quorbin::pdf {

/// How the view stands when a load begins.
struct LoadRequest {
    Path path;
    Viewport view;
    Zoom zoom;
    float scale_factor = 1;
    Shade shade = Shade::Light;
};

struct FirstPages {
    Bytes bytes;
    /// From before the bytes were read, so that a change made meanwhile is noticed.
    std::optional<os::FileTime> modified;
    PageLayout layout;
    RasterKind kind;
    /// The pages in view, the only ones drawn before the document shows: those around them can follow.
    Range in_view;
    std::vector<RenderedPage> pages;  ///< Those in view.
};

Result<FirstPages> load_first_pages(const LoadRequest& request, std::stop_token stop = {});

/// What cannot be read is left empty. The text is read apart, by `extract_text`.
struct Extras {
    std::vector<PageLinks> links;
    std::optional<SyncTex> synctex;
    /// Whether there is a SyncTeX file that could not be read, such as one cut short by a killed compile.
    bool synctex_damaged = false;
};

Extras load_extras(const Path& path, const Bytes& bytes, std::stop_token stop = {});

}  // namespace quorbin::pdf
