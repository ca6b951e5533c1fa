/*
 * Translates between Qt's MIME data and the program's clipboard item, in both directions. When
 * reading, local files win over all other formats, and an image is taken only if there is no text
 * to speak of; when writing, each form the item has is offered side by side.
 */
#include "platform/host/desktop/clipboard.h"

#include "platform/host/desktop/conversions.h"
#include "platform/input/clipboard_html.h"
#include "support/strings.h"

#include <span>

namespace quorbin::desktop {
namespace {

constexpr const char* uri_list = "text/uri-list";
constexpr const char* rtf_types[] = {"text/rtf", "application/rtf"};
constexpr const char* image_types[] = {"image/png",  "image/jpeg", "image/webp",   "image/gif",
                                       "image/tiff", "image/bmp",  "image/svg+xml"};

// The order of `types` decides, not that of the source: data offering JPEG and PNG gives
// "image/png" from `image_types`.
const char* first_offered(const QMimeData& data, std::span<const char* const> types) {
    const QStringList offered = data.formats();
    for (const char* type : types) {
        if (offered.contains(QLatin1String(type)))
            return type;
    }
    return nullptr;
}

}  // namespace

std::vector<Path> local_paths(const QMimeData& data) {
    std::vector<Path> paths;
    if (!data.hasFormat(uri_list))
        return paths;
    const std::string list = data.data(uri_list).toStdString();
    // Lines are trimmed, as line ends in this format are CR LF, and those that yield no file path
    // are skipped.
    for (const std::string_view line : lines(list)) {
        if (auto path = os::path_of_file_url(trim(line)))
            paths.push_back(std::move(*path));
    }
    return paths;
}

std::optional<ClipboardItem> to_clipboard_item(const QMimeData& data) {
    ClipboardItem item{.paths = local_paths(data)};
    if (!item.paths.empty())
        return item;

    if (data.hasFormat("text/plain"))
        item.text = data.text().toStdString();
    if (data.hasHtml())
        item.html = html_from_clipboard(data.data("text/html").toStdString());
    if (const char* type = first_offered(data, rtf_types))
        item.rtf = data.data(type).toStdString();
    // An empty text does not keep the image out, and is dropped in its favour; with the text "Hi",
    // the image is ignored.
    if (const char* type = first_offered(data, image_types); type && item.text.value_or("").empty()) {
        item.text.reset();
        item.image = ClipboardImage{type, data.data(type).toStdString()};
    }
    return item == ClipboardItem{} ? std::nullopt : std::optional(std::move(item));
}

std::unique_ptr<QMimeData> to_mime_data(const ClipboardItem& item) {
    auto data = std::make_unique<QMimeData>();
    if (const auto text = item.plain_text())
        data->setText(to_qt(*text));
    if (item.html)
        data->setHtml(to_qt(*item.html));
    // Written under the first type alone, though reading accepts either.
    if (item.rtf)
        data->setData(rtf_types[0], QByteArray::fromStdString(*item.rtf));
    if (item.image)
        data->setData(to_qt(item.image->mime_type), QByteArray::fromStdString(item.image->bytes));
    if (!item.paths.empty()) {
        std::string list;
        for (const Path& path : item.paths)
            list += os::file_url(path) + "\r\n";
        data->setData(uri_list, QByteArray::fromStdString(list));
    }
    return data;
}

}  // namespace quorbin::desktop
