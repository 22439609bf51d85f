#include "VLWidgetPresenters.h"

#include "VLLibraryPicker.h"

#include "platform/VLAlert.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Paths and error texts come from files and servers: shown as plain text, they can never turn into links
// or markup.
int presentAlert(const VLAlert &alert)
{
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    QList<QPushButton *> buttons;
    for (const QString &title : alert.buttonTitles)
        buttons.append(box.addButton(title, QMessageBox::ActionRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.first());
    // Escape answers the way out: "Cancel" when there is one, else "Quit".
    for (const QString &escapeTitle : {QStringLiteral("Cancel"), QStringLiteral("Quit")}) {
        const qsizetype index = alert.buttonTitles.indexOf(escapeTitle);
        if (index >= 0) {
            box.setEscapeButton(buttons.at(index));
            break;
        }
    }
    box.exec();
    const qsizetype index = buttons.indexOf(static_cast<QPushButton *>(box.clickedButton()));
    return index >= 0 ? int(index) : VLAlert::NoAnswer;
}

QString presentLibraryPicker(const QString &title, const QString &prompt, const QString &startFolder)
{
    // Qt's own dialog: a native one cannot take a ".vllib" folder and a ".vllibrary" file in one panel.
    QFileDialog dialog(QApplication::activeWindow(), title, startFolder,
                       QFileDialog::tr("Velmor Library (*.vllib *.vllibrary)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    QString chosenPackage;
    // A package is a folder here: opening it chooses it rather than showing what lies inside.
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString &folder) {
        if (folder.endsWith(QLatin1String(".vllib"))) {
            chosenPackage = folder;
            static_cast<QDialog &>(dialog).done(QDialog::Accepted);
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (!chosenPackage.isEmpty())
        return chosenPackage;
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

void VLWidgetPresenters::install()
{
    VLAlert::setPresenter(presentAlert);
    VLLibraryPicker::setPresenter(presentLibraryPicker);
}
