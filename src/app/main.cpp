#include "model/VLApplicationInfo.h"
#include "model/VLLibraryManager.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(VLApplicationInfo::applicationName());

    // Until the program has windows, starting it tells what it is and where its library lies.
    QTextStream out(stdout);
    out << VLApplicationInfo::applicationNameAndVersion() << '\n'
        << "Library: " << VLLibraryManager::sharedManager().libraryFilePath() << '\n';
    return 0;
}
