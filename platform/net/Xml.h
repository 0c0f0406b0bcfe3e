#pragma once
// Reading XML documents (the remote configuration). Node handles stay valid while
// their document lives; an empty handle answers every question with "nothing".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class XmlNode {
public:
    XmlNode() = default;
    bool valid() const { return m_node != nullptr; }
    explicit operator bool() const { return valid(); }

    /// Element name; empty for an empty handle.
    std::string name() const;
    /// First child element with this name (case-sensitive); empty when none.
    XmlNode child(std::string_view name) const;
    /// Every child element with this name, in document order (all of them for an empty name).
    std::vector<XmlNode> children(std::string_view name = {}) const;
    /// The attribute's value; empty when absent.
    std::string attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    /// Names of the attributes, in document order.
    std::vector<std::string> attributeNames() const;
    /// The text inside the element (its first text or CDATA child).
    std::string text() const;
    XmlNode parent() const;

    bool operator==(const XmlNode& o) const { return m_node == o.m_node; }

private:
    friend class XmlDocument;
    explicit XmlNode(void* n) : m_node(n) {}
    void* m_node = nullptr;  // the library's node record, owned by the document
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    /// Parses `text`. On a syntax error the document is empty (no partial tree) and
    /// error() says what and where.
    static XmlDocument parse(std::string_view text);

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    /// The document element; empty when parsing failed.
    XmlNode root() const;
    /// The document element if it has this name, else an empty handle.
    XmlNode root(std::string_view name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_ok = false;
    std::string m_error = "no document";
};

}  // namespace rl
