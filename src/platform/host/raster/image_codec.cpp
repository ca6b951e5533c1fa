/*
 * Reads encoded pictures into images and writes images out as PNG, both through Qt, with failures
 * handed back in the `Result`. Turning another format into PNG runs the two in a row.
 */
#include "platform/paint/image_codec.h"

#include "platform/host/raster/canvas.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>

namespace quorbin {

// Qt reads `bytes` in place, so they must live until this returns. A `longest_side` of 0 or less
// sets no limit.
Result<SharedImage> decode_image(std::string_view bytes, int longest_side) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), std::ssize(bytes));
    QBuffer buffer(&data);
    // Without a desktop Qt has no fonts, and ends the program when a drawing asks for one.
    if (!QCoreApplication::instance() && bytes.contains("<svg") && bytes.contains("<text"))
        return fail("a drawing with text in it needs a desktop");
    // The reader refuses pictures that would take more memory than `QImageReader::allocationLimit`.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // A picture of 5000 by 2 limited to 100 would scale to 100 by 0, so each side is held to at
    // least 1.
    if (const QSize size = reader.size();
        longest_side > 0 && std::max(size.width(), size.height()) > longest_side)
        reader.setScaledSize(size.scaled(longest_side, longest_side, Qt::KeepAspectRatio).expandedTo({1, 1}));
    QImage image = reader.read();
    if (image.isNull())
        return fail("{}", reader.errorString().toStdString());
    return raster::to_image(std::move(image));
}

Result<std::string> encode_png(const Image& image) {
    QBuffer buffer;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(raster::view_as_qimage(image)))
        return fail("{}", writer.errorString().toStdString());
    return buffer.data().toStdString();
}

Result<std::string> to_png(std::string_view bytes) {
    static constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";
    // The signature alone decides: such bytes are copied unchanged, without decoding.
    if (bytes.starts_with(png_signature))
        return std::string(bytes);
    const auto image = TRY(decode_image(bytes));
    return encode_png(*image);
}

}  // namespace quorbin
