/*
 * Finds the components' texts in tables read from embedded files. The first lookup parses the
 * files into one table per locale, and the tables then stay for good, holding views into the
 * embedded bytes. try_translate adds the fallback between locales, and translate falls back to the
 * key.
 */
#include "tamsi/component/translation.h"

#include "support/embedded.h"
#include "support/strings.h"

#include <unordered_map>

namespace quorbin::embedded {
extern const EmbeddedFiles translations;
}

namespace quorbin::tamsi {
namespace {

using Table = std::unordered_map<std::string_view, std::string_view>;

/// Each file is named for its locale, and has a line "key = text" for each entry.
std::unordered_map<std::string_view, Table> read_tables() {
    std::unordered_map<std::string_view, Table> tables;
    for (const EmbeddedFile& file : embedded::translations) {
        Table& table = tables[without_suffix(file.path, ".txt")];
        for (std::string_view line : lines(file.bytes)) {
            // Lines without the separator are skipped. insert does not overwrite, so the first of
            // two equal keys in a file wins.
            if (auto entry = split_once(line, " = "))
                table.insert(*entry);
        }
    }
    return tables;
}

}  // namespace

std::optional<std::string_view> backend_translate(std::string_view locale, std::string_view key) {
    static const auto tables = read_tables();
    auto table = tables.find(locale);
    if (table == tables.end())
        return std::nullopt;
    auto entry = table->second.find(key);
    return entry == table->second.end() ? std::nullopt : std::optional(entry->second);
}

std::optional<std::string_view> try_translate(std::string_view locale, std::string_view key) {
    while (true) {
        if (auto text = backend_translate(locale, key))
            return text;
        auto shorter = rsplit_once(locale, "-");
        // "fr-CA" goes on to "fr", which has no dash left and ends with English.
        if (!shorter)
            return backend_translate("en", key);
        locale = shorter->first;
    }
}

// On a miss the result views the caller's key, and is valid only as long as that is.
std::string_view translate(std::string_view key) {
    return try_translate(component_locale, key).value_or(key);
}

}  // namespace quorbin::tamsi
