// The main of the GUI tests: one QApplication for the whole run on the
// headless platform (test discovery runs the programs at build time, outside
// scripts/test), the C locale, DejaVu Sans 9, and the Qt UI services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <clocale>
#include <cstdlib>

#include "platform/ui/QtUIServices.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Qt takes the process locale from the environment; numbers in texts
    // must not depend on it.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QApplication::setQuitOnLastWindowClosed(false);
    ui::QtUIServices services;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
