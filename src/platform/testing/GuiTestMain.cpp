// main() of test programs that need a QApplication (widgets, event loops):
// link tarn_gui_test_main and it takes the place of GoogleTest's own main.

#include <gtest/gtest.h>

#include <QApplication>
#include "platform/WindowRules.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The build lists the tests without a display; the tests run offscreen anyway.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  tarn::PanelApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("TarnScope"));
  return RUN_ALL_TESTS();
}
