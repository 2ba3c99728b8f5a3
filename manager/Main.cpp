// The manager program.

#include <QApplication>
#include <QStringList>
#include <clocale>

#include "manager/VostraneApp.h"
#include "platform/ui/QtString.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Numbers in texts and files must not follow the environment's locale.
    std::setlocale(LC_NUMERIC, "C");
    std::vector<std::wstring> arguments;
    const QStringList given = QCoreApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(ui::FromQString(given[i]));
    CVostraneApp app;
    return app.Run(arguments);
}
