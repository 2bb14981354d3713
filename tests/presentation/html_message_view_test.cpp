/*
 * Drives the message view against a display that writes down the calls it receives, so both the
 * calls and their order can be compared. Appended messages collect in the view's document and
 * reach the display on a refresh, either as a full rebuild or as the new tail if the display
 * accepts one. Much of the testing concerns when the two are in step, since a tail is right only
 * if the display already shows everything before it. The rest covers text styles, emoticon tables,
 * scrolling and image lookup.
 */
#include "presentation/html_message_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "tests/presentation/test_text.h"

namespace quillo {
namespace {

using testing::Str;

// Records what the view asks of the display, one line per call.
class RecordingControl : public DisplayControl {
  public:
    // The flag decides whether this display accepts tails; by default it refuses, which forces the
    // full rebuild.
    explicit RecordingControl(bool appends = false) : appends_(appends) {}

    void ClearContent() override { calls.push_back(u"clear"); }
    void AddHtml(StrView16 html) override { calls.push_back(u"add:" + Str(html)); }
    void EndOfSource() override { calls.push_back(u"end"); }
    void ScrollToBottom() override { calls.push_back(u"bottom"); }
    void ScrollPage(bool up) override { calls.push_back(up ? u"page up" : u"page down"); }
    // A refusal returns false and leaves no record, so the call lists of a refusing display show
    // only the rebuild.
    bool AppendHtml(StrView16 tail) override {
        if (appends_) calls.push_back(u"append:" + Str(tail));
        return appends_;
    }

    // Takes the calls and leaves the list empty, so the next check sees only what happened since.
    std::vector<std::u16string> TakeCalls() { return std::exchange(calls, {}); }

    std::vector<std::u16string> calls;

  private:
    bool appends_;
};

using Calls = std::vector<std::u16string>;

// The markup expected around a message appended with 0 as its second argument.
std::u16string Black(std::u16string_view inner) {
    return u"<font color=#000000>" + std::u16string(inner) + u"</font>";
}

TEST(HtmlMessageView, RefreshHandsTheWholeDocumentToTheDisplay) {
    RecordingControl control;
    HtmlMessageView view(control);
    view.append(u"one", 0, kMsn, false);
    view.append(u"two", 0, kMsn, false);
    EXPECT_TRUE(control.calls.empty());  // nothing is shown before a refresh
    view.refresh();
    const std::u16string both = Black(u"one") + Black(u"two");
    EXPECT_EQ(control.TakeCalls(), (Calls{u"clear", u"add:" + both, u"end", u"bottom"}));
    // Refreshing does not use up the document; the next one sends these messages again along with
    // the new one.
    EXPECT_EQ(Str(view.Document()), both);

    // With true as the last argument, append refreshes by itself.
    view.append(u"three", 0, kMsn, true);
    EXPECT_EQ(control.TakeCalls(),
              (Calls{u"clear", u"add:" + both + Black(u"three"), u"end", u"bottom"}));
}

// The display must still be cleared, or it would go on showing earlier content.
TEST(HtmlMessageView, AnEmptyDocumentIsHandedOverAsEmptyText) {
    RecordingControl control;
    HtmlMessageView view(control);
    view.refresh();
    EXPECT_EQ(control.TakeCalls(), (Calls{u"clear", u"add:", u"end", u"bottom"}));
}

TEST(HtmlMessageView, ScrollsOnceMoreAfterTheDisplayLaidOutARefresh) {
    RecordingControl control;
    HtmlMessageView view(control);
    // No refresh came before, so a finished layout must not move the display.
    view.LayoutDone();
    EXPECT_TRUE(control.calls.empty());
    view.refresh();
    // Drops the scroll made by the refresh itself, so that the one found below can only come from
    // LayoutDone.
    control.TakeCalls();
    view.LayoutDone();
    EXPECT_EQ(control.TakeCalls(), Calls{u"bottom"});
    view.LayoutDone();  // only once per refresh
    EXPECT_TRUE(control.calls.empty());
}

TEST(HtmlMessageView, ClearEmptiesTheDocumentAndOnRequestTheDisplay) {
    RecordingControl control;
    HtmlMessageView view(control);
    view.append(u"old", 0, kMsn, false);
    // With false the display keeps showing the old text although the document is empty, so the two
    // are now out of step.
    view.clear(false);
    EXPECT_TRUE(view.Document().IsEmpty());
    EXPECT_TRUE(control.calls.empty());
    view.append(u"x", 0, kMsn, false);
    view.clear(true);
    EXPECT_TRUE(view.Document().IsEmpty());
    // The open source is ended before the content is cleared, unlike a refresh, which clears
    // first.
    EXPECT_EQ(control.TakeCalls(), (Calls{u"end", u"clear"}));
}

// Bold encloses italic, and switching italic off leaves bold in force. Tags are opened and closed
// within each message, so a style never runs over into the next one.
TEST(HtmlMessageView, BoldAndItalicStayInForceUntilReset) {
    RecordingControl control;
    HtmlMessageView view(control);
    view.setBold(true);
    view.setItalic(true);
    view.append(u"a", 0, kMsn, false);
    view.append(u"b", 0, kMsn, false);
    view.setItalic(false);
    view.append(u"c", 0, kMsn, false);
    view.setBold(false);
    view.append(u"d", 0, kMsn, false);
    EXPECT_EQ(Str(view.Document()), Black(u"<b><i>a</i></b>") + Black(u"<b><i>b</i></b>") +
                                        Black(u"<b>c</b>") + Black(u"d"));
}

TEST(HtmlMessageView, ProtocolChoosesTheEmoticonTable) {
    RecordingControl control;
    HtmlMessageView view(control);
    view.append(u"(h)", 0, kIcq, false);  // common table: HelloSmile
    view.append(u":O", 0, kIcq, false);   // a Jabber code only
    // The same text as the line before gives a picture here, so the table is chosen for each
    // message and not once for the view.
    view.append(u":O", 0, kJabber, false);
    EXPECT_EQ(Str(view.Document()), Black(u"<img src = HelloSmile>") + Black(u":O") +
                                        Black(u"<img src = SurprisedSmile>"));
}

TEST(HtmlMessageView, ADisplayThatAppendsGetsOnlyTheNewTail) {
    RecordingControl control(/*appends=*/true);
    HtmlMessageView view(control);
    view.append(u"a", 0, kMsn, true);
    EXPECT_EQ(control.TakeCalls(), (Calls{u"append:" + Black(u"a"), u"end", u"bottom"}));
    // Neither of these two calls refreshes, so both messages wait and go out as a single tail. "a"
    // was sent before and must not appear again.
    view.append(u"b", 0, kMsn, false);
    view.append(u"c", 0, kMsn, false);
    view.refresh();
    EXPECT_EQ(control.TakeCalls(),
              (Calls{u"append:" + Black(u"b") + Black(u"c"), u"end", u"bottom"}));
    EXPECT_EQ(Str(view.Document()), Black(u"a") + Black(u"b") + Black(u"c"));
}

TEST(HtmlMessageView, AfterAClearThatLeftTheDisplayAloneTheDisplayIsRebuilt) {
    RecordingControl control(/*appends=*/true);
    HtmlMessageView view(control);
    view.append(u"a", 0, kMsn, true);
    // The display still shows "a". A tail with "b" would be added below text that is no longer in
    // the document, so the next refresh has to rebuild even though this display accepts tails.
    view.clear(false);
    view.append(u"b", 0, kMsn, true);
    // Discards the calls of the first round; the checks start with the second.
    control.TakeCalls();
    view.clear(false);
    view.append(u"c", 0, kMsn, true);
    EXPECT_EQ(control.TakeCalls(), (Calls{u"clear", u"add:" + Black(u"c"), u"end", u"bottom"}));
    view.append(u"d", 0, kMsn, true);  // in step again: appending resumes
    EXPECT_EQ(control.TakeCalls(), (Calls{u"append:" + Black(u"d"), u"end", u"bottom"}));
    // This clear empties the display as well, so both are empty and in step, and "e" can go out as
    // a tail without a rebuild.
    view.clear(true);
    view.append(u"e", 0, kMsn, true);
    EXPECT_EQ(control.TakeCalls(),
              (Calls{u"end", u"clear", u"append:" + Black(u"e"), u"end", u"bottom"}));
}

TEST(HtmlMessageView, ScrollPageUpForPositiveDirectionsOnly) {
    RecordingControl control;
    HtmlMessageView view(control);
    view.scrollPage(1);
    // Zero counts as down, and the size of the number has no effect: -3 still moves a single page.
    view.scrollPage(0);
    view.scrollPage(-3);
    EXPECT_EQ(control.TakeCalls(), (Calls{u"page up", u"page down", u"page down"}));
}

TEST(HtmlMessageView, AnswersImageRequestsByExactName) {
    RecordingControl control;
    HtmlMessageView view(control);
    const EmoticonPicture* wink = view.FindImage(u"WinkSmile");
    ASSERT_NE(wink, nullptr);
    EXPECT_EQ(Str(wink->name), u"WinkSmile");
    EXPECT_EQ(wink->width, 16);
    // Names are case-sensitive, and an unknown one gives null, so the caller has to check before
    // using the picture.
    EXPECT_EQ(view.FindImage(u"winksmile"), nullptr);
    EXPECT_EQ(view.FindImage(u"NoSuchSmile"), nullptr);
}

}  // namespace
}  // namespace quillo
