/*
 * Wraps a pugixml tree in small value-type handles. Document::parse builds the tree or throws, and
 * Document::top gives the root handle, from which the Element methods walk the tree and return
 * further handles, views or copied strings. The handles share the one tree their Document owns,
 * and nothing here changes it after parsing. Since parsing leaves references undecoded, attribute
 * values pass through decodeReferences on each read, while element text is returned raw.
 */
#include "platform/xml/Xml.h"
#include "platform/text/Ascii.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace engine::xml {

namespace {

// No escape decoding and no end-of-line normalisation, so that text nodes hold the bytes as
// written; white-space-only text is kept; CDATA sections become nodes of their own. Comments,
// declarations, processing instructions and the doctype are parsed but not kept.
constexpr unsigned int kParseOptions = pugi::parse_minimal | pugi::parse_ws_pcdata | pugi::parse_cdata;

// Rewraps the stored pointer without copying the node, so the header needs only a forward
// declaration of the pugixml type.
pugi::xml_node nodeOf(pugi::xml_node_struct* node) { return pugi::xml_node(node); }


// The code point of a numeric reference body ("#65", "#x41"), or none when it is not one of a
// character XML allows.
std::optional<std::uint32_t> numericReference(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    // Only a lowercase x marks hexadecimal; in "#X41" the X is taken as a decimal digit and
    // rejected in the loop.
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits, leading zeros included, reach at most 0xFFFFFFFF, so the 32-bit sum below
    // cannot wrap.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t code = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        // For "#x41" the sum is 4, then 4 * 16 + 1 = 65, the letter A.
        code = code * (hex ? 16 : 10) + digit;
    }
    // This leaves out most control characters, the surrogates 0xD800 to 0xDFFF, and 0xFFFE and
    // 0xFFFF; "#0" therefore gives none.
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed) return std::nullopt;
    return code;
}

}  // namespace

// Makes one pass and never rescans its output: "&amp;lt;" becomes "&lt;", not "<". Decoding a
// value twice would therefore change its meaning.
std::string decodeReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t semicolon = text.find(';', i + 1);
        // The longest numeric body accepted is "#x" plus eight digits, which puts the semicolon 11
        // places after the ampersand. Anything beyond 12 cannot be a known reference, so the
        // ampersand is copied alone and scanning resumes at the next character.
        if (semicolon == std::string_view::npos || semicolon - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view body = text.substr(i + 1, semicolon - i - 1);
        const char* named = body == "lt" ? "<" : body == "gt" ? ">" : body == "amp" ? "&"
                          : body == "apos" ? "'" : body == "quot" ? "\"" : nullptr;
        if (named) {
            out += named;
        } else if (const auto code = numericReference(body)) {
            text::appendUtf8(out, *code);
        } else {
            out += text.substr(i, semicolon - i + 1);
        }
        i = semicolon + 1;
    }
    return out;
}

// --- Element ---

std::string_view Element::name() const {
    if (!node_) return {};
    // The view points into the document's storage and must not outlive the Document.
    return nodeOf(node_).name();
}

std::vector<Element> Element::children() const {
    std::vector<Element> result;
    if (!node_) return result;
    for (pugi::xml_node child = nodeOf(node_).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) result.push_back(Element(child.internal_object()));
    return result;
}

std::vector<Element> Element::children(std::string_view name) const {
    std::vector<Element> result;
    if (!node_) return result;
    for (pugi::xml_node child = nodeOf(node_).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && name == child.name()) result.push_back(Element(child.internal_object()));
    return result;
}

// Searches backwards, so the first match is the last one in document order and the scan can stop
// there.
std::optional<Element> Element::lastChild(std::string_view name) const {
    if (!node_) return std::nullopt;
    for (pugi::xml_node child = nodeOf(node_).last_child(); child; child = child.previous_sibling())
        if (child.type() == pugi::node_element && name == child.name()) return Element(child.internal_object());
    return std::nullopt;
}

std::vector<std::string> Element::childNames() const {
    std::vector<std::string> names;
    if (!node_) return names;
    // The set holds views of names stored in the tree, which stay put during the loop; the result
    // gets copies. Children a, b, a give a, b.
    std::unordered_set<std::string_view> seen;
    for (pugi::xml_node child = nodeOf(node_).first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (seen.insert(child.name()).second) names.emplace_back(child.name());
    }
    return names;
}

// White-space text is kept as nodes, so even indentation between tags has to be stepped over to
// reach an element.
Element Element::firstChildElement() const {
    if (!node_) return {};
    pugi::xml_node child = nodeOf(node_).first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    // When the loop runs out, the null pugixml node yields a null pointer and thus a null Element,
    // which ends a caller's walk.
    return Element(child.internal_object());
}

Element Element::lastChildElement() const {
    if (!node_) return {};
    pugi::xml_node child = nodeOf(node_).last_child();
    while (child && child.type() != pugi::node_element) child = child.previous_sibling();
    return Element(child.internal_object());
}

Element Element::nextSiblingElement() const {
    if (!node_) return {};
    pugi::xml_node sibling = nodeOf(node_).next_sibling();
    while (sibling && sibling.type() != pugi::node_element) sibling = sibling.next_sibling();
    return Element(sibling.internal_object());
}

Element Element::previousSiblingElement() const {
    if (!node_) return {};
    pugi::xml_node sibling = nodeOf(node_).previous_sibling();
    while (sibling && sibling.type() != pugi::node_element) sibling = sibling.previous_sibling();
    return Element(sibling.internal_object());
}

// An attribute written with an empty value gives an empty string, not none, so callers can tell it
// from a missing one.
std::optional<std::string> Element::attribute(std::string_view name) const {
    if (!node_) return std::nullopt;
    for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return decodeReferences(a.value());
    return std::nullopt;
}

std::vector<std::string> Element::attributeNames() const {
    std::vector<std::string> names;
    if (!node_) return names;
    for (pugi::xml_attribute a = nodeOf(node_).first_attribute(); a; a = a.next_attribute()) names.emplace_back(a.name());
    return names;
}

// Looks at direct children only: "a<b>x</b>c" gives "ac", and "a<![CDATA[b]]>c" gives "abc".
std::string Element::text() const {
    std::string result;
    if (!node_) return result;
    for (pugi::xml_node child = nodeOf(node_).first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) result += child.value();
    return result;
}

// --- Document ---

Document::Document() : doc_(std::make_unique<pugi::xml_document>()) {}
// Moving hands over the pointer while the pugixml document stays at its address, so existing
// Elements remain valid. These members are defined here because the header sees xml_document only
// as an incomplete type.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// load_buffer works on its own copy, so the caller's text may go away once this returns.
Document Document::parse(std::string_view text) {
    Document document;
    const pugi::xml_parse_result result =
        document.doc_->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        const auto offset = static_cast<std::size_t>(result.offset);
        throw ParseError("XML parse error at byte " + std::to_string(offset) + ": " + result.description(), offset);
    }
    return document;
}

// Needs a Document that has not been moved from, since doc_ is null afterwards.
Element Document::top() const { return Element(doc_->internal_object()); }

}  // namespace engine::xml
