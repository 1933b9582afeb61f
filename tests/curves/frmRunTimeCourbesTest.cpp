#include "curves/frmRunTimeCourbes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include "CurvesTestSupport.h"
#include "LiveCurvesRig.h"
#include "curves/CurveWindows.h"
#include "curves/GraphToolbar.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/RequestWaiter.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using testing::Board;
using testing::Live;

TEST(frmRunTimeCourbes, PreloadsTodayAfterTheFirstShowThenRuns) {
  Live t;
  EXPECT_EQ(t.model().title, "VELMOR -  Tarn Control n\xC2\xB0" "0012  -  15/12/2026");
  EXPECT_TRUE(t.model().curve(0).points.empty());  // nothing before the show
  t.w->show();
  ASSERT_TRUE(testing::WaitFor([&] { return t.w->preloadOver(); }, std::chrono::seconds(10)));
  // 00:40: samples 0..19 of the entry's slot (4), two pages.
  ASSERT_EQ(t.model().curve(0).points.size(), 20u);
  EXPECT_EQ(t.pages, 3);  // the third is asked before the count passes now
  EXPECT_EQ(t.model().curve(0).points[5].y, (4 * 720 + 5) % 100);
  EXPECT_EQ(t.synoptic, (std::vector<bool>{false, true}));
  EXPECT_TRUE(t.w->timer().isActive());
  EXPECT_TRUE(t.hold()->isEnabled());
  EXPECT_FALSE(t.w->findChild<QLabel*>(QStringLiteral("Text1"))->isVisible());
  EXPECT_TRUE(t.w->toolbar().isVisible());
  EXPECT_GE(t.model().max(plot::AxisId::X), 40.0 / 1440 + 10.0 / 1440 - 1e-12);

  // A live tick at the clock's time.
  t.clock.second = 30;
  t.shared.LiveValues.S1 = 55;
  t.shared.LiveValues.Flow = 1.25;
  t.shared.LiveValuesNew = true;
  t.w->Timer1_Timer();
  ASSERT_EQ(t.model().curve(0).points.size(), 21u);
  EXPECT_DOUBLE_EQ(t.model().curve(0).points.back().x, (40 * 60 + 30) / 86400.0);
  EXPECT_EQ(t.w->findChild<QLabel*>(QStringLiteral("lblMisura_0"))->text(), QStringLiteral(" 55\u00B0C"));

  // Hold by a click: samples kept, then appended on release.
  QTest::mouseClick(t.hold(), Qt::LeftButton);
  EXPECT_TRUE(t.w->engine().held());
  EXPECT_EQ(t.hold()->text(), QStringLiteral("Partir"));
  t.shared.LiveValuesNew = true;
  t.w->Timer1_Timer();
  EXPECT_EQ(t.model().curve(0).points.size(), 21u);
  QTest::mouseClick(t.hold(), Qt::LeftButton);
  EXPECT_FALSE(t.w->engine().held());
  EXPECT_EQ(t.model().curve(0).points.size(), 22u);

  // Closing: the synoptic runs again, the timer stops.
  t.w->close();
  EXPECT_FALSE(t.w->timer().isActive());
  EXPECT_EQ(t.synoptic.back(), true);
  EXPECT_TRUE(t.w->engine().finished());
}

TEST(frmRunTimeCourbes, TheTickThatReleasesAFullHoldShowsTheButtonReleased) {
  Live t;
  t.w->show();
  ASSERT_TRUE(testing::WaitFor([&] { return t.w->preloadOver(); }, std::chrono::seconds(10)));
  QTest::mouseClick(t.hold(), Qt::LeftButton);
  for (int i = 0; i < 722; ++i) {
    t.shared.LiveValuesNew = true;
    t.w->Timer1_Timer();
  }
  EXPECT_FALSE(t.w->engine().held());
  EXPECT_FALSE(t.hold()->isChecked());
  EXPECT_EQ(t.model().curve(0).points.size(), 20u + 722u);
  // Showing it released was no click: the next sample is appended.
  t.shared.LiveValuesNew = true;
  t.w->Timer1_Timer();
  EXPECT_EQ(t.model().curve(0).points.size(), 20u + 723u);
}

TEST(frmRunTimeCourbes, CloseOrQuitDuringAPageWaitEndsItAndResumesTheSynoptic) {
  for (bool quit : {false, true}) {
    Live t;
    t.clock.hour = 10;
    t.servePages = false;
    // The user acts from inside the wait (the preload's nested event loop).
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (t.shared.LogPageRequest != kPending || !t.w->isVisible()) return;
      user.stop();
      if (quit) t.w->findChild<QAction*>(QStringLiteral("mnuUscita"))->trigger();
      else t.w->close();
    });
    user.start();
    t.w->show();
    ASSERT_TRUE(testing::WaitFor([&] { return !t.w->isVisible(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(t.w->preloadOver());
    EXPECT_EQ(t.shared.LogPageRequest, kIdle);
    EXPECT_EQ(t.synoptic, (std::vector<bool>{false, true}));
    EXPECT_FALSE(t.w->timer().isActive());
    EXPECT_TRUE(t.model().curve(0).points.empty());
  }
}

// The port lost (or "&Stop") while a page is awaited, then while running: the
// wait ends at once, the window keeps its points, shows its tools, says once
// that the link was lost and asks nothing more.
TEST(frmRunTimeCourbes, ALostLinkEndsTheWaitAndTheWindowShowsWhatItHas) {
  Live t;
  t.clock.hour = 10;
  t.pageLimit = 2;
  QTimer link;
  link.setInterval(5);
  QObject::connect(&link, &QTimer::timeout, [&] {
    if (t.shared.LogPageRequest != kPending || t.pages != 2) return;
    link.stop();
    // What the poll machine does when the port goes: pending requests cancelled.
    t.live = false;
    t.shared.LogPageRequest = kIdle;
    emit t.events.served(Request::LogPage, Outcome::Cancelled);
  });
  link.start();
  t.w->show();
  ASSERT_TRUE(testing::WaitFor([&] { return t.w->preloadOver(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(t.w->isVisible());
  EXPECT_TRUE(t.w->linkLostShown());
  EXPECT_EQ(t.w->findChild<QLabel*>(QStringLiteral("Text1"))->text(), QStringLiteral("LIAISON PERDUE"));
  // The whole text, not "IAISON PERDU": the label is as wide as the font's width of it.
  EXPECT_TRUE(testing::TextFits(*t.w->findChild<QLabel*>(QStringLiteral("Text1"))));
  EXPECT_TRUE(t.w->toolbar().isVisible());
  EXPECT_TRUE(t.w->findChild<QFrame*>(QStringLiteral("Frame2"))->isVisible());
  EXPECT_FALSE(t.hold()->isEnabled());
  EXPECT_FALSE(t.w->timer().isActive());
  EXPECT_EQ(t.synoptic, (std::vector<bool>{false, true}));
  QTest::qWait(50);
  EXPECT_EQ(t.shared.LogPageRequest, kIdle);
  EXPECT_EQ(t.shared.DayTableRequest, kIdle);
  EXPECT_EQ(t.model().curve(0).points.size(), 20u);  // the two pages served

  Live r;
  r.w->show();
  ASSERT_TRUE(testing::WaitFor([&] { return r.w->preloadOver(); }, std::chrono::seconds(10)));
  const std::size_t points = r.model().curve(0).points.size();
  r.live = false;
  r.shared.LiveValuesNew = true;
  r.w->Timer1_Timer();
  r.w->Timer1_Timer();
  EXPECT_TRUE(r.w->linkLostShown());
  EXPECT_FALSE(r.w->timer().isActive());
  EXPECT_EQ(r.model().curve(0).points.size(), points);
  EXPECT_TRUE(r.w->findChild<QLabel*>(QStringLiteral("Text1"))->isVisible());
  EXPECT_TRUE(testing::TextFits(*r.w->findChild<QLabel*>(QStringLiteral("Text1"))));
}

TEST(frmRunTimeCourbes, TimeLimitsAndGenerationOne) {
  Board b;
  b.shared.ControllerVersion = 1;
  ClockReading clock{2026, 12, 15, 6, 0, 0};
  frmRunTimeCourbes w(b.shared, b.events, [](bool) {}, [&] { return clock; });
  w.show();
  ASSERT_TRUE(testing::WaitFor([&] { return w.preloadOver(); }, std::chrono::seconds(10)));
  EXPECT_FALSE(w.toolbar().lamp(6)->isVisibleTo(&w));
  EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("lblMisura_6"))->isVisibleTo(&w));
  EXPECT_EQ(w.graph().model().axis(plot::AxisId::Right).caption, "D\xC3\xA9" "bit (m3/h)");
  EXPECT_FALSE(w.graph().model().curve(6).visible);
  // Left edit = minimum, right edit = maximum; a minimum at or past the maximum is ignored.
  auto* minEdit = w.findChild<QTimeEdit*>(QStringLiteral("CWNumEdit2"));
  auto* maxEdit = w.findChild<QTimeEdit*>(QStringLiteral("CWNumEdit1"));
  maxEdit->setTime(QTime(5, 0));
  EXPECT_DOUBLE_EQ(w.graph().model().max(plot::AxisId::X), 5.0 / 24);
  minEdit->setTime(QTime(2, 30));
  EXPECT_DOUBLE_EQ(w.graph().model().min(plot::AxisId::X), 2.5 / 24);
  minEdit->setTime(QTime(6, 0));
  EXPECT_DOUBLE_EQ(w.graph().model().min(plot::AxisId::X), 2.5 / 24);
  // Releasing a pad button keeps its mode here.
  QTest::mouseClick(w.toolbar().pad(3), Qt::LeftButton);
  QTest::mouseClick(w.toolbar().pad(3), Qt::LeftButton);
  EXPECT_EQ(w.graph().mouseMode(), plot::MouseMode::ZoomY);
}

TEST(frmRunTimeCourbes, LegendLampsShowTheKeyboardFocus) {
  Live t;
  t.w->show();
  ASSERT_TRUE(testing::WaitFor([&] { return t.w->preloadOver(); }, std::chrono::seconds(10)));
  for (int i = 0; i < 7; ++i) {
    ColourButton* lamp = t.w->toolbar().lamp(i);
    EXPECT_TRUE(testing::FocusIsShown(*t.w, *lamp)) << i;
    // Space toggles the lamp with the focus on it; a dark lamp shows it too.
    lamp->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lamp, Qt::Key_Space);
    EXPECT_FALSE(lamp->isChecked()) << i;
    EXPECT_TRUE(testing::FocusIsShown(*t.w, *lamp)) << i;
  }
}

// Flow and consumption in the "0.0" pattern: the locale's decimal separator,
// never a thousands separator ("1 200,0m3" under fr_FR, "1,200.0m3" under C
// was QLocale's grouping).
TEST(frmRunTimeCourbes, ValuesHaveTheDecimalSeparatorAndNoGrouping) {
  struct Case {
    QLocale locale;
    const char* flow;
    const char* consumption;
  };
  const Case cases[] = {
      {QLocale::c(), "1200.0m3/h", "1200.0m3"},
      {QLocale(QLocale::French, QLocale::France), "1200,0m3/h", "1200,0m3"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "1200.0m3/h", "1200.0m3"},
  };
  for (const Case& c : cases) {
    QLocale::setDefault(c.locale);
    Live t;
    t.w->show();
    ASSERT_TRUE(testing::WaitFor([&] { return t.w->preloadOver(); }, std::chrono::seconds(10)));
    t.shared.LiveValues = {52, 61, -5, 0, 0, 1200, 1200};
    t.shared.LiveValuesNew = true;
    t.w->Timer1_Timer();
    const QString name = c.locale.name();
    EXPECT_EQ(t.w->findChild<QLabel*>(QStringLiteral("lblMisura_5"))->text(), QString::fromUtf8(c.flow))
        << name.toStdString();
    EXPECT_EQ(t.w->findChild<QLabel*>(QStringLiteral("lblMisura_6"))->text(), QString::fromUtf8(c.consumption))
        << name.toStdString();
    EXPECT_EQ(t.w->findChild<QLabel*>(QStringLiteral("lblMisura_2"))->text(), QStringLiteral("-5\u00B0C"));
  }
  QLocale::setDefault(QLocale::c());
}

TEST(frmRunTimeCourbes, WaitTextCaptionsAndValuesShowWhole) {
  QLocale::setDefault(QLocale::c());
  Live t;
  t.servePages = false;
  t.w->show();
  // While it waits: "ATTENDRE ....." whole, centred on its design place.
  auto* wait = t.w->findChild<QLabel*>(QStringLiteral("Text1"));
  ASSERT_TRUE(testing::WaitFor([&] { return wait->isVisible(); }, std::chrono::seconds(5)));
  EXPECT_TRUE(testing::TextFits(*wait));
  t.servePages = true;
  ASSERT_TRUE(testing::WaitFor([&] { return t.w->preloadOver(); }, std::chrono::seconds(10)));
  // The widest values of each label.
  t.shared.LiveValues = {990, 990, 990, 990, 990, 3276.7, 3276.7};
  t.shared.LiveValuesNew = true;
  t.w->Timer1_Timer();
  QWidget& bar = t.w->toolbar();
  std::vector<QRect> placed;
  for (int i = 0; i < 7; ++i) {
    auto* value = t.w->findChild<QLabel*>(QStringLiteral("lblMisura_%1").arg(i));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(testing::TextFits(*value)) << value->text().toStdString();
    EXPECT_LE(value->geometry().right(), bar.width()) << i;
    QLabel* caption = t.w->toolbar().caption(i);
    EXPECT_TRUE(testing::TextFits(*caption)) << i;
    placed.push_back(value->geometry());
    placed.push_back(caption->geometry());
    placed.push_back(t.w->toolbar().lamp(i)->geometry());
  }
  // The "0.0" pattern: no thousands separator.
  EXPECT_EQ(t.w->findChild<QLabel*>(QStringLiteral("lblMisura_5"))->text(), QStringLiteral("3276.7m3/h"));
  // No two of the lamps, captions and values overlap ("12.0m3/h" beside "123.4m3").
  for (std::size_t a = 0; a < placed.size(); ++a)
    for (std::size_t b = a + 1; b < placed.size(); ++b)
      EXPECT_FALSE(placed[a].intersects(placed[b])) << a << " " << b;
}

}  // namespace
}  // namespace tarn
