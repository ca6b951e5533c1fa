#pragma once

#include "tamsi/base/text/model/mark.h"

#include <any>
#include <memory>

namespace quorbin::tamsi::base::text {

/// A block or an inline object of a client's own kind. The renderer registered under its name draws it.
struct MarkdownNode {
    explicit MarkdownNode(SharedString kind) : name(std::move(kind)) {}
    template <typename Data>
    MarkdownNode(SharedString kind, Data payload)
        : name(std::move(kind)), data_(std::make_shared<const std::any>(std::move(payload))) {}

    SharedString name;
    std::optional<Span> span;
    /// What a plain copy yields.
    SharedString text;
    SharedString markdown;
    /// What a double click on an inline object selects, in place of `text`.
    std::optional<SharedString> stand_in;

    /// The payload, which copies share. Null unless it is a `Data`.
    template <typename Data>
    const Data* data() const {
        return std::any_cast<Data>(data_.get());
    }

    std::string_view to_markdown() const { return markdown.empty() ? text : markdown; }

    /// Lets `source` stand in for the text and the Markdown form, where they are empty.
    void set_inline_source(std::string_view source) {
        if (text.empty())
            text = source;
        if (markdown.empty())
            markdown = source;
    }

    /// Payloads are not compared.
    bool operator==(const MarkdownNode& other) const {
        return name == other.name && span == other.span && text == other.text && markdown == other.markdown &&
               stand_in == other.stand_in;
    }

private:
    std::shared_ptr<const std::any> data_;
};

}  // namespace quorbin::tamsi::base::text
