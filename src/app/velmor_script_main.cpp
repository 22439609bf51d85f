/*
 * Runs the script command without widgets, passing on the arguments without the program's name.
 */
#include "VLScriptCommand.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return VLScriptCommand::run(QCoreApplication::arguments().mid(1), out, err);
}
