/*
 * Converts text, geometry and file names between the program's types and Qt's.
 */
#pragma once

#include "os/path.h"
#include "platform/layout/geometry.h"

#include <QFile>
#include <QRect>
#include <QString>

#include <string_view>

namespace quorbin::desktop {

inline QString to_qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline QRectF to_qt(Bounds bounds) {
    return {bounds.left(), bounds.top(), bounds.width(), bounds.height()};
}
inline QSize to_qt(Size size) {
    // Rounds to whole numbers: 10.6 by 4.2 becomes 11 by 4.
    return QSizeF(size.width, size.height).toSize();
}

inline Point to_point(QPointF point) {
    return {static_cast<float>(point.x()), static_cast<float>(point.y())};
}
inline Size to_size(QSize size) {
    return {static_cast<float>(size.width()), static_cast<float>(size.height())};
}
inline Bounds to_bounds(QRect rect) {
    return {to_point(rect.topLeft()), to_size(rect.size())};
}

// File names go through Qt's file name encoding in both directions, rather than through the UTF-8
// conversion of `to_qt`, so that the two functions match.
inline Path to_path(const QString& name) {
    return QFile::encodeName(name).toStdString();
}
inline QString to_file_name(const Path& path) {
    return QFile::decodeName(path.c_str());
}

}  // namespace quorbin::desktop
