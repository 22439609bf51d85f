/*
 * Builds a small dialog of centred labels on demand and hands out the same one until it is closed.
 * The accessor creates it, the constructor fills it, and a caller then shows it. Closing deletes
 * the object, which turns the accessor's guarded pointer null, and that is how the next call knows
 * to build another.
 */
#include "VLAboutPanel.h"

#include "VLBuildSettings.h"
#include "model/VLApplicationInfo.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Plain text keeps Qt from guessing at markup in the string.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

VLAboutPanel &VLAboutPanel::sharedAboutPanel()
{
    static QPointer<VLAboutPanel> panel;
    if (!panel)
        panel = new VLAboutPanel;
    return *panel;
}

VLAboutPanel::VLAboutPanel()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("About %1").arg(VLApplicationInfo::applicationName()));
    auto *layout = new QVBoxLayout(this);

    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        auto *image = new QLabel;
        image->setPixmap(icon.pixmap(64, 64));
        image->setAlignment(Qt::AlignHCenter);
        layout->addWidget(image);
    }
    QLabel *name = plainLabel(VLApplicationInfo::applicationName());
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    name->setFont(nameFont);
    layout->addWidget(name);
    layout->addWidget(
        plainLabel(tr("Version %1 (%2)")
                       .arg(QStringLiteral(VELMOR_SHORT_VERSION), QStringLiteral(VELMOR_BUILD_NUMBER))));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // A Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

void VLAboutPanel::showWindow()
{
    // For a panel already open, show changes nothing; the other two calls bring it forward.
    show();
    raise();
    activateWindow();
}
