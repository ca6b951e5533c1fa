#pragma once

#include "tamsi/base/text/model/mark.h"

#include <memory>
#include <typeinfo>

namespace quorbin::tamsi::base::text {

/// A block or an inline object of a client's own kind. The renderer registered under its name draws it.
struct MarkdownNode {
    explicit MarkdownNode(SharedString kind) : name(std::move(kind)) {}
    template <typename Data>
    MarkdownNode(SharedString kind, Data payload)
        : name(std::move(kind)),
          data_(std::make_shared<const Data>(std::move(payload))),
          type_(&typeid(Data)) {}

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
        return data_ && *type_ == typeid(Data) ? static_cast<const Data*>(data_.get()) : nullptr;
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
    // The payload lies beside its count of holders, and its type here: a paragraph reads the payloads of
    // its thousands of formulas and chips at every key.
    std::shared_ptr<const void> data_;
    const std::type_info* type_ = nullptr;
};

}  // namespace quorbin::tamsi::base::text
