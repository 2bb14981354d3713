/*
 * Builds a stanza tree from parser events and looks up names in it. open_ is the path from the
 * root to the current element: Start attaches a child to its back, Text appends there and End pops
 * it. Past a limit, null entries keep the depth right, so End still recognises the stanza's end
 * and returns null for it.
 */
#include "protocols/xmpp/xmpp_node.h"

namespace quillo::xmpp {

std::optional<StrView8> XmppNode::Attribute(StrView8 name) const {
    for (const auto& [key, value] : attributes_)
        if (StrView8(key).EqualsNoCase(name)) return StrView8(value);
    return std::nullopt;
}

bool XmppNode::Is(StrView8 name, StrView8 xmlns) const {
    // The namespace is read from the element's own attributes, so one declared only on a parent
    // does not match.
    return StrView8(name_).EqualsNoCase(name) && (xmlns.IsEmpty() || AttributeOr("xmlns") == xmlns);
}

const XmppNode* XmppNode::Child(StrView8 name, StrView8 xmlns) const {
    for (const auto& child : children_)
        if (child->Is(name, xmlns)) return child.get();
    return nullptr;
}

bool XmppNodeBuilder::Charge(int64_t bytes) {
    bytes_ += bytes;
    // The overflow lasts: a small piece after an oversized one is refused too, until the next root
    // resets it.
    if (bytes_ > kMaxBytes || nodes_ > kMaxNodes) overflow_ = true;
    return !overflow_;
}

void XmppNodeBuilder::Start(StrView8 name, const XmlAttributes& attributes) {
    if (!root_) {
        root_ = std::make_unique<XmppNode>();
        open_.clear();
        bytes_ = 0;
        nodes_ = 0;
        overflow_ = false;
        open_.push_back(root_.get());
    } else {
        // Past the limits only the nesting is followed, to find the stanza's end.
        ++nodes_;
        if (overflow_ || !Charge(name.Length())) {
            open_.push_back(nullptr);
            return;
        }
        XmppNode* parent = open_.back();
        if (parent == nullptr) {
            open_.push_back(nullptr);
            return;
        }
        parent->children_.push_back(std::make_unique<XmppNode>());
        open_.push_back(parent->children_.back().get());
    }
    XmppNode* node = open_.back();
    node->name_.assign(name.Sv());
    attributes.ForEach([&](StrView8 key, StrView8 value) {
        if (Charge(key.Length() + value.Length()))
            node->attributes_.emplace_back(std::string(key.Sv()), std::string(value.Sv()));
    });
}

void XmppNodeBuilder::Text(StrView8 text) {
    if (open_.empty() || open_.back() == nullptr || !Charge(text.Length())) return;
    open_.back()->text_.append(text.Sv());
}

std::unique_ptr<XmppNode> XmppNodeBuilder::End() {
    if (open_.empty()) return nullptr;
    open_.pop_back();
    if (!open_.empty()) return nullptr;
    // Moved out even after an overflow, so root_ is null again and the next Start begins a new
    // stanza.
    std::unique_ptr<XmppNode> done = std::move(root_);
    return overflow_ ? nullptr : std::move(done);
}

}  // namespace quillo::xmpp
