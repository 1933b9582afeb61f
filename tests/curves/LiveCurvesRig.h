#pragma once
// The live curves window on a stand-in for the poll loop: a small board model
// that serves the day table and the history pages.

#include <QPushButton>
#include <QTimer>
#include <memory>
#include <vector>

#include "curves/frmRunTimeCourbes.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/RequestWaiter.h"

namespace tarn::testing {

// A poll loop stand-in: serves raised day-table and page flags from a small
// board model every millisecond, unless told to hold the pages back.
struct Board {
  Shared shared;
  RequestEvents events;
  QTimer poll;
  bool servePages = true;
  bool live = true;    // the link serves requests
  int pageLimit = -1;  // pages served at most; -1: all
  int pages = 0;
  std::vector<bool> synoptic;  // every switch of the synoptic's refresh
  Board() {
    shared.ControllerVersion = 2;
    shared.ControllerAddress = 12;
    events.setLinkLive([this] { return live; });
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [this] {
      if (shared.DayTableRequest == kPending) {
        const int i = shared.DayTableIndex;
        shared.DayTableReply = i == 1 ? DayEntry{4, 15, 12, 26, 0} : DayEntry{0, 99, 99, 99, 0};
        shared.DayTableRequest = kIdle;
        emit events.served(Request::DayTable, Outcome::Ok);
      }
      if (shared.LogPageRequest == kPending && servePages && pages != pageLimit) {
        for (int j = 0; j < 10; ++j) {
          LogSample& s = shared.LogSamples[static_cast<std::size_t>(j)];
          s = LogSample{};
          s.S1 = static_cast<std::int16_t>((shared.LogSampleIndex + j) % 100);
          s.Day = 15;
        }
        ++pages;
        shared.LogPageRequest = kIdle;
        emit events.served(Request::LogPage, Outcome::Ok);
      }
    });
    poll.start();
  }
};

struct Live : Board {
  ClockReading clock{2026, 12, 15, 0, 40, 0};
  std::unique_ptr<frmRunTimeCourbes> w;
  Live() {
    w = std::make_unique<frmRunTimeCourbes>(
        shared, events, [this](bool on) { synoptic.push_back(on); }, [this] { return clock; });
  }
  plot::PlotModel& model() { return w->graph().model(); }
  QPushButton* hold() { return w->findChild<QPushButton*>(QStringLiteral("CWButton5")); }
};

}  // namespace tarn::testing
