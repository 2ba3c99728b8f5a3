// The controller program.

#include <QApplication>
#include <QStringList>
#include <clocale>

#include "platform/ui/QtString.h"
#include "quendrel/QuendrelApp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Qt takes the process locale from the environment; numbers in texts
    // and files must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    std::vector<std::wstring> arguments;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(ui::FromQString(given[i]));
    CQuendrelApp app;
    return app.Run(arguments);
}
