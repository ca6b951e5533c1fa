#pragma once

#include "platform/input/clipboard.h"

#include <QMimeData>

#include <memory>

namespace quorbin::desktop {

/// The files of this machine that were copied or are being dragged.
std::vector<Path> local_paths(const QMimeData& data);

std::optional<ClipboardItem> to_clipboard_item(const QMimeData& data);
std::unique_ptr<QMimeData> to_mime_data(const ClipboardItem& item);

}  // namespace quorbin::desktop
