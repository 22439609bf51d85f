#include "VLWidgetPresenters.h"

#include "VLLibraryPicker.h"

#include "platform/VLAlert.h"
#include "platform/VLHelp.h"
#include "platform/VLCredentialsRequest.h"
#include "servers/ui/VLAuthenticationPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Paths and error texts come from files and servers: shown as plain text, they can never turn into links
// or markup. Answers the buttons in the order of the alert's titles.
QList<QPushButton *> fillAlertBox(QMessageBox &box, const VLAlert &alert)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    // The box's text format reaches only its message: the label it makes for the informative text would
    // still read markup, and open links.
    if (auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QList<QPushButton *> buttons;
    for (const QString &title : alert.buttonTitles)
        buttons.append(box.addButton(title, QMessageBox::ActionRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.first());
    // Escape answers the way out: the alert's own choice, else "Cancel" when there is one, else "Quit".
    if (alert.escapeButton >= 0 && alert.escapeButton < buttons.size())
        box.setEscapeButton(buttons.at(alert.escapeButton));
    for (const QString &escapeTitle : {QStringLiteral("Cancel"), QStringLiteral("Quit")}) {
        if (alert.escapeButton >= 0)
            break;
        const qsizetype index = alert.buttonTitles.indexOf(escapeTitle);
        if (index >= 0) {
            box.setEscapeButton(buttons.at(index));
            break;
        }
    }
    if (!alert.checkboxTitle.isEmpty()) {
        auto *checkBox = new QCheckBox(alert.checkboxTitle, &box);
        checkBox->setChecked(alert.checkboxState);
        box.setCheckBox(checkBox);
    }
    // A button of the box's own would end the question; the help button sits beside the answers instead.
    if (!alert.helpAnchor.isEmpty()) {
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
            auto *helpButton = new QPushButton(QMessageBox::tr("Help"), &box);
            helpButton->setAutoDefault(false);
            QObject::connect(helpButton, &QPushButton::clicked, &box,
                             [anchor = alert.helpAnchor] { VLHelp::openHelpAnchor(anchor); });
            grid->addWidget(helpButton, grid->rowCount(), 0, Qt::AlignLeft);
        }
    }
    return buttons;
}

VLAlert::Response alertBoxResponse(const QMessageBox &box, const QList<QPushButton *> &buttons)
{
    const qsizetype index = buttons.indexOf(static_cast<QPushButton *>(box.clickedButton()));
    return {index >= 0 ? int(index) : VLAlert::NoAnswer, box.checkBox() && box.checkBox()->isChecked()};
}

int presentAlert(const VLAlert &alert)
{
    QMessageBox box(QApplication::activeWindow());
    const QList<QPushButton *> buttons = fillAlertBox(box, alert);
    box.exec();
    return alertBoxResponse(box, buttons).button;
}

// The box is window-modal on the asking window and answers once it is closed, however it is closed.
void presentAlertSheet(const VLAlert &alert, QObject *window, VLAlert::CompletionHandler handler)
{
    auto *parent = qobject_cast<QWidget *>(window);
    auto *box = new QMessageBox(parent ? parent->window() : QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    const QList<QPushButton *> buttons = fillAlertBox(*box, alert);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, buttons, handler = std::move(handler)] { handler(alertBoxResponse(*box, buttons)); });
    box->open();
}

// Qt's own dialog: a native one cannot take a ".vllib" folder and a ".vllibrary" file in one panel. A package
// is a folder here: choosing it, or opening it, takes it rather than showing what lies inside.
class LibraryPickerDialog : public QFileDialog
{
public:
    LibraryPickerDialog(const QString &title, const QString &startFolder)
        : QFileDialog(QApplication::activeWindow(), title, startFolder,
                      QFileDialog::tr("Velmor Library (*.vllib *.vllibrary)"))
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        connect(this, &QFileDialog::directoryEntered, this, &LibraryPickerDialog::takeIfPackage);
    }

    QString chosenPath() const
    {
        if (!m_package.isEmpty())
            return m_package;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() != 1 || !takeIfPackage(files.first()))
            QFileDialog::accept();
    }

private:
    bool takeIfPackage(const QString &folder)
    {
        if (!folder.endsWith(QLatin1String(".vllib")) || !QFileInfo(folder).isDir())
            return false;
        m_package = folder;
        done(QDialog::Accepted);
        return true;
    }

    QString m_package;
};

QString presentLibraryPicker(const QString &title, const QString &prompt, const QString &startFolder)
{
    LibraryPickerDialog dialog(title, startFolder);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    return dialog.exec() == QDialog::Accepted ? dialog.chosenPath() : QString();
}

} // namespace

void VLWidgetPresenters::install()
{
    VLAlert::setPresenter(presentAlert);
    VLAlert::setSheetPresenter(presentAlertSheet);
    VLLibraryPicker::setPresenter(presentLibraryPicker);
    VLCredentialsRequest::setPresenter(VLAuthenticationPanel::presentCredentialsRequest);
}
