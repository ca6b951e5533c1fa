#include "app/workspace/header/header_state.h"

#include "app/workspace/workspace.h"

namespace quorbin::application {

HeaderState HeaderState::of(const Workspace& workspace) {
    HeaderState state;
    const Document* text = workspace.text_document();
    if (const auto path = path_of(workspace.document))
        state.document = OpenFile{*path, text && text->dirty};
    if (text && text->encoding != core::text_file::Encoding::Utf8) {
        state.encoding =
            EncodingChip{text->encoding, text->refused ? std::optional(text->refused->ch) : std::nullopt};
    }
    if (text && text->save_failed)
        state.save_error = text->save_failed->message;
    return state;
}

}  // namespace quorbin::application
