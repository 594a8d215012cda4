#pragma once
// The engine's XML reader: parse a text into a document, then walk its elements by name.
//
//   const engine::xml::Document doc = engine::xml::Document::parse(text);
//   if (auto body = doc.top().lastChild("body"))
//       for (const engine::xml::Element& line : body->children("Line"))
//           use(line.attribute("text"), line.text());
//
// Element text is given verbatim: white space and line breaks (including "\r\n") stay as written,
// character and entity references are not decoded ("&amp;" stays "&amp;"), a bare ampersand is
// ordinary text, and the content of a CDATA section is taken as it stands. Attribute values are
// decoded the way XML defines (the five predefined entities and numeric character references;
// an unknown reference stays as written). Comments, processing instructions, the XML declaration
// and a document type declaration are skipped. A leading UTF-8 byte-order mark is skipped.
//
// The reader is lenient where the localization files rely on it: a document may hold several
// top-level elements. A text that is not well-formed otherwise (an unclosed or mismatched tag, a
// stray "<", no element at all) throws ParseError.
//
// Elements are small handles into their document and stay valid as long as the document lives.
// A default-constructed Element is null: it has no name, no children and no attributes.

#include "platform/log/Log.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
}  // namespace pugi

namespace engine::xml {

// The text is not well-formed XML. what() says why and where (byte offset).
class ParseError : public Exception {
public:
    ParseError(const std::string& message, std::size_t atOffset) : Exception(message), offset(atOffset) {}
    std::size_t offset;
};

class Element {
public:
    Element() = default;

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    // The element's name; empty for the document's top and for a null element.
    std::string_view name() const;

    // The child elements, in document order.
    std::vector<Element> children() const;
    // The child elements with this name (exact, case-sensitive), in document order; empty when
    // there is none.
    std::vector<Element> children(std::string_view name) const;
    // The last child element with this name, or none.
    std::optional<Element> lastChild(std::string_view name) const;
    // The distinct names of the child elements, in the order of their first occurrence.
    std::vector<std::string> childNames() const;

    // Walking the child elements without building lists; each gives a null element at the end.
    //   for (Element c = e.lastChildElement(); c; c = c.previousSiblingElement()) ...
    Element firstChildElement() const;
    Element lastChildElement() const;
    Element nextSiblingElement() const;
    Element previousSiblingElement() const;

    // The attribute's decoded value, or none when the element has no such attribute. When an
    // attribute is written twice, the first one counts.
    std::optional<std::string> attribute(std::string_view name) const;
    // The names of the element's attributes, in document order.
    std::vector<std::string> attributeNames() const;

    // The element's own character content, verbatim: its text and CDATA children joined in order
    // (the text of child elements is not included). Empty for an empty element.
    std::string text() const;

private:
    friend class Document;
    explicit Element(pugi::xml_node_struct* node) : node_(node) {}

    pugi::xml_node_struct* node_ = nullptr;
};

class Document {
public:
    // Parses UTF-8 text. Throws ParseError when the text is not well-formed.
    static Document parse(std::string_view text);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // The document as an element without a name: its children are the top-level elements.
    Element top() const;

private:
    Document();
    std::unique_ptr<pugi::xml_document> doc_;
};

// Replaces the predefined entities and numeric character references of XML in `text` by the
// characters they stand for; anything else (an unknown entity, a bare "&") stays as written.
std::string decodeReferences(std::string_view text);

}  // namespace engine::xml
