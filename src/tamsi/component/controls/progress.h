#pragma once

#include "tamsi/base/controls/progress.h"
#include "tamsi/component/control_size.h"

namespace quorbin::tamsi {

/// A bar that glides to its value, or sweeps for ever if it is indeterminate.
class Progress : public base::Progress, public Sizable {
public:
    using base::Progress::Progress;

    QUORBIN_BUILDER(color, (Hsla color), self.color_ = color)

    Element render(Context& context);

private:
    Element indicator(Div bar, Context& context);

    std::optional<Hsla> color_;
};

/// The same as a ring. Its children are centred in it.
class ProgressCircle : public base::Progress, public Sizable {
public:
    using base::Progress::Progress;

    QUORBIN_BUILDER(color, (Hsla color), self.color_ = color)

    Element render(Context& context);

private:
    std::optional<Hsla> color_;
};

}  // namespace quorbin::tamsi
