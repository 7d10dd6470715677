#pragma once

#include <QString>

#include <stdexcept>

// The text given to formatXml is not well-formed XML; what() says where and why.
class XMLFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The same XML document laid out for reading: the declaration (when the source has one) with
// the source's version, encoding and standalone values, then one element per line, each level
// indented by two more blanks, an element holding only text on one line with its text, an
// element holding nothing as an empty-element tag, every line ending with CR LF. Attributes,
// comments, processing instructions and text are kept; blank text between elements is dropped.
// Time and output size are linear in the size of `xml`. Throws XMLFormatError on malformed XML.
QString formatXml(const QString& xml);
