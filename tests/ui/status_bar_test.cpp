// The status bar: where the six service icons stand, which icon each shows, and the blink of a
// connecting service on the manual clock.
#include <QImage>
#include <QPainter>

#include "lang/resource_ids.h"
#include "platform/qt/program_icons.h"
#include "tests/ui/ui_fixture.h"
#include "ui/main_window/status_icon_layout.h"

namespace quillo::testing {
namespace {

struct LayoutCase {
    int width;
    int height;
    int xs[kServiceCount];
    int y;
};

TEST(StatusIconLayoutTest, IconsStandAtTheSeventhsOfTheWidthLessNinetySix) {
    const LayoutCase cases[] = {
        {320, 22, {32, 80, 128, 176, 224, 272}, 3},  // W = 224, W / 7 = 32
        {240, 27, {20, 56, 92, 128, 164, 200}, 5},   // W = 144, W / 7 = 20 (integer division)
        {103, 16, {1, 18, 35, 52, 69, 86}, 0},       // W = 7
    };
    for (const LayoutCase& c : cases) {
        for (int i = 0; i < kServiceCount; ++i) {
            EXPECT_EQ(ui::StatusIconRect(c.width, c.height, i), QRect(c.xs[i], c.y, 16, 16))
                << c.width << "x" << c.height << " icon " << i;
        }
    }
}

class StatusBarTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        app_->Start();
        DrainEvents();
    }

    ui::ServiceStatusBar& Bar() { return *app_->Window().ServiceBar(); }
    int ShownIcon(int32_t service) { return Bar().ShownIcons()[static_cast<size_t>(service - 1)]; }

    // Moves the clock on by whole system periods, ticking the timers after each.
    void AdvanceMs(int64_t ms) {
        for (int64_t t = 0; t < ms; t += platform::Timers::kSystemPeriodMs) {
            clock_.Advance(platform::Timers::kSystemPeriodMs);
            loop_.timers().Tick();
        }
    }

    // Whether the bar as painted shows icon at the place of the service.
    bool PaintedIconIs(int32_t service, int icon) {
        const QImage bar = Bar().grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect place = ui::StatusIconRect(Bar().width(), Bar().height(), service - 1);
        QImage expected(place.size(), QImage::Format_ARGB32);
        expected.fill(Bar().palette().color(Bar().backgroundRole()));
        QPainter painter(&expected);
        painter.drawPixmap(0, 0, platform::ProgramPixmap(icon));
        painter.end();
        return bar.copy(place) == expected;
    }
};

TEST_F(StatusBarTest, ShowsEachServicesOwnStatusWhileConnected) {
    Connect(kAol, kStatusAway);
    Connect(kYahoo, kStatusInvisible);
    Connect(kGoogleTalk, kStatusNotAvailable);  // no picture of its own: the ICQ one
    const std::array<int, kServiceCount> expected = {230, 239, 241, 253, 254, 234};
    EXPECT_EQ(Bar().ShownIcons(), expected);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        EXPECT_TRUE(PaintedIconIs(service, expected[static_cast<size_t>(service - 1)])) << service;
    }
    EXPECT_FALSE(PaintedIconIs(kAol, 238));
}

TEST_F(StatusBarTest, AConnectingServiceAlternatesEveryBlinkUntilItIsConnected) {
    CompleteAccounts({kMsn});
    app_->Requests().Request(kMsn, kStatusBusy);
    ASSERT_EQ(app_->States().StateOf(kMsn), ui::ConnectionState::kConnecting);

    // Offline first; the phase turns on the first tick after 300 ms.
    EXPECT_EQ(ShownIcon(kMsn), 241);
    AdvanceMs(300);
    EXPECT_EQ(ShownIcon(kMsn), 241);
    AdvanceMs(100);
    EXPECT_EQ(ShownIcon(kMsn), 243);
    EXPECT_TRUE(PaintedIconIs(kMsn, 243));
    AdvanceMs(400);
    EXPECT_EQ(ShownIcon(kMsn), 241);
    EXPECT_TRUE(PaintedIconIs(kMsn, 241));

    Raise(kMsn, ImEvent::SignedIn);
    EXPECT_FALSE(app_->States().Blinking());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ShownIcon(kMsn), 243);
        AdvanceMs(400);
    }
}

TEST_F(StatusBarTest, TheBlinkGoesOnWhileAnyServiceStillConnects) {
    CompleteAccounts({kIcq, kJabber});
    app_->Requests().Request(kIcq, kStatusOnline);
    app_->Requests().Request(kJabber, kStatusAway);
    Raise(kIcq, ImEvent::SignedIn);
    EXPECT_TRUE(app_->States().Blinking());
    AdvanceMs(400);
    EXPECT_EQ(ShownIcon(kJabber), 259);
    EXPECT_EQ(ShownIcon(kIcq), 231);

    // Going offline while connecting also settles the blink.
    Raise(kJabber, ImEvent::ServiceOffline);
    EXPECT_FALSE(app_->States().Blinking());
    EXPECT_EQ(ShownIcon(kJabber), 254);
}

}  // namespace
}  // namespace quillo::testing
