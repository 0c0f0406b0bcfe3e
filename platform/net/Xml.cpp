/*
 * Wraps pugixml so that callers see only light node handles and a document that holds either one
 * root element or nothing but an error. XmlDocument::parse fills the document, root() hands out
 * the first handle, and the XmlNode methods rebuild a pugixml node from the stored pointer to read
 * the document's own tree. Strings are returned as copies and may outlive the document; handles
 * may not.
 */
#include "platform/net/Xml.h"

#include <pugixml.hpp>

#include "platform/core/Log.h"

namespace rl {

namespace {
pugi::xml_node node(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
// pugixml wants NUL-terminated names.
std::string z(std::string_view s) { return std::string(s); }
}  // namespace

std::string XmlNode::name() const { return m_node ? node(m_node).name() : std::string(); }

XmlNode XmlNode::child(std::string_view name) const {
    if (!m_node) return {};
    pugi::xml_node c = node(m_node).child(z(name).c_str());
    return c.type() == pugi::node_element ? XmlNode(c.internal_object()) : XmlNode();
}

std::vector<XmlNode> XmlNode::children(std::string_view name) const {
    std::vector<XmlNode> out;
    if (!m_node) return out;
    for (pugi::xml_node c : node(m_node).children())
        if (c.type() == pugi::node_element && (name.empty() || name == c.name()))
            out.push_back(XmlNode(c.internal_object()));
    return out;
}

std::string XmlNode::attribute(std::string_view name) const {
    if (!m_node) return {};
    return node(m_node).attribute(z(name).c_str()).value();
}

// Tells an attribute that is present but empty from a missing one; attribute() returns an empty
// string for both.
bool XmlNode::hasAttribute(std::string_view name) const { return m_node && node(m_node).attribute(z(name).c_str()); }

std::vector<std::string> XmlNode::attributeNames() const {
    std::vector<std::string> out;
    if (!m_node) return out;
    for (pugi::xml_attribute a : node(m_node).attributes()) out.emplace_back(a.name());
    return out;
}

std::string XmlNode::text() const { return m_node ? node(m_node).text().get() : std::string(); }

XmlNode XmlNode::parent() const {
    if (!m_node) return {};
    // The root element's parent is pugixml's document node, which is not an element, so walking up
    // ends there with an empty handle.
    pugi::xml_node p = node(m_node).parent();
    return p.type() == pugi::node_element ? XmlNode(p.internal_object()) : XmlNode();
}

struct XmlDocument::Impl {
    pugi::xml_document doc;
};

XmlDocument::XmlDocument() = default;
XmlDocument::~XmlDocument() = default;
// Moving passes on the heap-held Impl, so node handles taken earlier stay valid under the new
// owner.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::parse(std::string_view text) {
    XmlDocument d;
    d.m_impl = std::make_unique<Impl>();
    // Entity expansion in pugixml is limited to the predefined ones, so hostile
    // documents cannot blow up in size; DOCTYPE declarations are skipped.
    pugi::xml_parse_result r =
        d.m_impl->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!r) {
        d.m_error = cat(r.description(), " at offset ", r.offset);
        d.m_impl->doc.reset();  // drop the partial tree so nobody reads half a document
        d.m_ok = false;
        return d;
    }
    int elements = 0;
    bool strayText = false;
    // A clean parse is not enough: pugixml accepts several elements at the top level. Two of them
    // make elements 2 here, and the document is rejected.
    for (pugi::xml_node n : d.m_impl->doc.children()) {
        if (n.type() == pugi::node_element) ++elements;
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) strayText = true;
    }
    if (elements != 1 || strayText) {
        d.m_error = elements == 0  ? "no root element"
                    : elements > 1 ? "more than one root element"
                                   : "text outside the root element";
        d.m_impl->doc.reset();
        d.m_ok = false;
        return d;
    }
    d.m_ok = true;
    d.m_error.clear();
    return d;
}

XmlNode XmlDocument::root() const {
    // A moved-from document keeps m_ok as it was but has lost m_impl, so both are tested.
    if (!m_ok || !m_impl) return {};
    return XmlNode(m_impl->doc.document_element().internal_object());
}

XmlNode XmlDocument::root(std::string_view name) const {
    XmlNode r = root();
    return r.valid() && r.name() == name ? r : XmlNode();
}

}  // namespace rl
