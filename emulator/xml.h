// A small, strict XML reader: enough for the sale, cancellation and network documents.
// No DTDs (a document with one is refused), no namespaces beyond keeping prefixed names.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace satemu {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<std::unique_ptr<XmlElement>> children;
    std::string text;  // the element's own character data, entities resolved

    const XmlElement* child(std::string_view n) const;
    std::vector<const XmlElement*> childrenNamed(std::string_view n) const;
    const std::string* attr(std::string_view n) const;
    // Text of a child element, or nullptr when there is none.
    const std::string* childText(std::string_view n) const;
};

struct XmlDocument {
    std::string encoding;  // as declared, empty when not declared
    XmlElement root;
};

// Parses bytes in the encoding the declaration names (UTF-8 by default; ISO-8859-1 and
// windows-1252 are converted); every text in the result is UTF-8. With `eightBitFallback`,
// bytes declared (or taken) as UTF-8 that are not valid UTF-8 are read as Windows-1252.
// On failure `error` says why.
bool parseXml(std::string_view bytes, XmlDocument& doc, std::string& error, bool eightBitFallback = false);

}  // namespace satemu
