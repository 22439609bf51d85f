/*
 * Asks for an image address, either as an application-modal dialog that returns its answer or as a
 * window-modal sheet that reports through a handler. Both ways pass through prepare, which fills
 * the field, and both end in open or cancel, where m_isRunningAsSheet decides how the answer is
 * given. Open stores the typed address in m_url before it answers; Cancel leaves m_url as it was.
 */
#include "VLOpenImageURLPanel.h"

#include "VLStringToURLTransformer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VLOpenImageURLPanel::VLOpenImageURLPanel(QWidget *parent) : QDialog(parent), m_urlField(new QLineEdit(this))
{
    setWindowTitle(tr("Open Image Address"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *openButton = buttons->addButton(tr("Open"), QDialogButtonBox::AcceptRole);
    openButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &VLOpenImageURLPanel::open);
    connect(buttons, &QDialogButtonBox::rejected, this, &VLOpenImageURLPanel::cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Image address:"), this));
    layout->addWidget(m_urlField);
    layout->addWidget(buttons);
    m_urlField->setMinimumWidth(360);
}

void VLOpenImageURLPanel::prepare(const QUrl &url)
{
    // An empty argument keeps the address from the last use, so the panel comes up with it again.
    if (!url.isEmpty())
        m_url = url;
    m_urlField->setText(VLStringToURLTransformer::transformedValue(m_url).toString());
}

bool VLOpenImageURLPanel::showOpenImageURLPanelWithURL(const QUrl &url)
{
    m_isRunningAsSheet = false;
    // Drops a handler left from an earlier sheet.
    m_completionHandler = nullptr;
    prepare(url);
    setWindowModality(Qt::ApplicationModal);
    // exec returns the number given to done: 1 from Open, 0 from Cancel.
    return exec() == 1;
}

void VLOpenImageURLPanel::showOpenImageURLSheetWithURL(const QUrl &url, QWidget *modalWindow,
                                                       std::function<void(int)> completionHandler)
{
    m_isRunningAsSheet = true;
    m_completionHandler = std::move(completionHandler);
    prepare(url);
    // Window modality blocks the parent's window, so the panel must belong to the one given.
    // setParent with only a parent would reset the window flags and embed the panel; it also hides
    // it, so show has to come later.
    if (modalWindow && parentWidget() != modalWindow)
        setParent(modalWindow, windowFlags());
    setWindowModality(Qt::WindowModal);
    show();
}

void VLOpenImageURLPanel::open()
{
    // Must come before the answer, so that the new address is in place when the handler runs or
    // exec returns.
    m_url = VLStringToURLTransformer::reverseTransformedValue(m_urlField->text()).toUrl();
    hide();
    if (m_isRunningAsSheet) {
        // The member is emptied before the call, so the handler runs once at most and may itself
        // show the sheet again with a new handler.
        if (auto handler = std::exchange(m_completionHandler, nullptr))
            handler(1);
    } else {
        done(1);
    }
}

void VLOpenImageURLPanel::cancel()
{
    hide();
    if (m_isRunningAsSheet) {
        if (auto handler = std::exchange(m_completionHandler, nullptr))
            handler(0);
    } else {
        done(0);
    }
}
