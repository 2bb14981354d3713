// One top-level stanza of the stream as a small element tree, for the parts of the protocol that
// look at a whole stanza at once (iq requests, carbons, stream management). The builder takes
// the parser's events; a stanza that grows past its limits is not kept at all, so a hostile
// server cannot make the tree large.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text/str.h"
#include "protocols/xmpp/xml_attributes.h"

namespace quillo::xmpp {

class XmppNode {
  public:
    StrView8 Name() const { return name_; }
    // Character data directly inside the element, joined.
    StrView8 Text() const { return text_; }
    std::optional<StrView8> Attribute(StrView8 name) const;
    StrView8 AttributeOr(StrView8 name, StrView8 fallback = {}) const {
        return Attribute(name).value_or(fallback);
    }
    // The element's name matches (ASCII case ignored) and, when xmlns is given, its "xmlns".
    bool Is(StrView8 name, StrView8 xmlns = {}) const;
    // The first child that Is(name, xmlns); null when none.
    const XmppNode* Child(StrView8 name, StrView8 xmlns = {}) const;
    const std::vector<std::unique_ptr<XmppNode>>& Children() const { return children_; }

  private:
    friend class XmppNodeBuilder;

    std::string name_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::string text_;
    std::vector<std::unique_ptr<XmppNode>> children_;
};

class XmppNodeBuilder {
  public:
    // Names, attributes and text together; a message body may be 64 KiB on its own.
    static constexpr int64_t kMaxBytes = 160 * 1024;
    static constexpr int32_t kMaxNodes = 1024;

    // The start of the stanza element itself, or of an element inside it.
    void Start(StrView8 name, const XmlAttributes& attributes);
    void Text(StrView8 text);
    // Returns the finished stanza when this was the end of the stanza element and it stayed
    // within the limits; null otherwise.
    std::unique_ptr<XmppNode> End();
    bool Building() const { return root_ != nullptr; }

  private:
    bool Charge(int64_t bytes);

    std::unique_ptr<XmppNode> root_;
    std::vector<XmppNode*> open_;
    int64_t bytes_ = 0;
    int32_t nodes_ = 0;
    bool overflow_ = false;
};

}  // namespace quillo::xmpp
