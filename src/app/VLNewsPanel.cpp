/*
 * Offers a news subscription and posts the e-mail address given to the address kept in the user
 * defaults. The first-run entry point records the product code and then joins the ordinary one,
 * which checks the news address, asks through the current presenter, checks the answer and sends
 * it. A failure after the user has answered is shown in an alert, while an unusable news address
 * is only logged.
 */
#include "VLNewsPanel.h"

#include "VLHTTPSRequest.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

const QString VLNewsPanel::NewsURLKey = QStringLiteral("VLNewsSubscribeURL");
const QString VLNewsPanel::FirstRunProductCodesKey = QStringLiteral("VLNewsFirstRunProductCodes");

namespace {

QString newsPanelTr(const char *text)
{
    return QCoreApplication::translate("VLNewsPanel", text);
}

// The product code is not needed to ask, so the parameter is unnamed. An empty optional means the
// user declined; otherwise the trimmed address is answered.
std::optional<QString> runSubscribeDialog(const QString &)
{
    QDialog dialog;
    dialog.setWindowTitle(newsPanelTr("Velmor News"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *label =
        new QLabel(newsPanelTr("Hear about new versions of Velmor: enter your e-mail address to subscribe "
                               "to its news."));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    // Created without a parent: adding a widget to the layout makes the dialog its parent, and the
    // dialog on the stack deletes it on return.
    auto *field = new QLineEdit;
    field->setPlaceholderText(newsPanelTr("name@example.com"));
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox;
    QPushButton *subscribe = buttons->addButton(newsPanelTr("Subscribe"), QDialogButtonBox::AcceptRole);
    buttons->addButton(newsPanelTr("Not Now"), QDialogButtonBox::RejectRole);
    subscribe->setDefault(true);
    // The field starts empty and textChanged has not fired yet, so the button must be disabled by
    // hand. From then on each change of the text decides.
    subscribe->setEnabled(false);
    QObject::connect(field, &QLineEdit::textChanged, subscribe, [subscribe](const QString &text) {
        subscribe->setEnabled(VLNewsPanel::isPlausibleEmailAddress(text.trimmed()));
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text().trimmed();
}

VLNewsPanel::Presenter &presenter()
{
    // Starts with the real dialog, so the panel works without setPresenter() having been called.
    static VLNewsPanel::Presenter current = runSubscribeDialog;
    return current;
}

// Form encoding by hand: QUrlQuery leaves "+" as it is, which a form decoder reads as a blank, and "+" is
// common in e-mail addresses.
QByteArray formBody(const QString &address, const QString &productCode)
{
    // Both values are encoded, so a "&" or "=" inside them cannot be taken for a separator: "a+b"
    // is sent as "a%2Bb".
    return "email=" + QUrl::toPercentEncoding(address) + "&product=" + QUrl::toPercentEncoding(productCode);
}

void presentFailure(const VLError &error)
{
    VLAlert alert;
    alert.messageText = newsPanelTr("Velmor could not subscribe you to its news.");
    alert.informativeText = error.toString();
    alert.buttonTitles = {newsPanelTr("OK")};
    alert.runModal();
}

} // namespace

void VLNewsPanel::showSubscribePanelIfFirstRunForProductCode(const QString &productCode)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    QStringList seen = defaults.objectForKey(FirstRunProductCodesKey).toStringList();
    if (seen.contains(productCode))
        return;
    // The code is stored before the panel is shown, so a user who declines is not asked again at
    // the next launch.
    seen.append(productCode);
    defaults.setObject(seen, FirstRunProductCodesKey);
    showSubscribePanelForProductCode(productCode);
}

void VLNewsPanel::showSubscribePanelForProductCode(const QString &productCode)
{
    // An empty news address turns the panel off without a word.
    const QString addressText = VLUserDefaults::standardUserDefaults().stringForKey(NewsURLKey).trimmed();
    if (addressText.isEmpty())
        return;
    const QUrl address(addressText);
    // Tested before the presenter runs, so nobody types an address that could not be sent.
    if (!VLHTTPSRequest::isHTTPSAddress(address)) {
        VLLog::log("The news address is not an https: address: %@", addressText);
        return;
    }
    const std::optional<QString> emailAddress = presenter()(productCode);
    if (!emailAddress)
        return;
    // The dialog has already checked this, but another presenter may answer with any text.
    if (!isPlausibleEmailAddress(*emailAddress)) {
        presentFailure(
            VLError::withDescription(QStringLiteral("VLNewsPanelErrorDomain"), 1,
                                     newsPanelTr("\"%1\" is not an e-mail address.").arg(*emailAddress)));
        return;
    }
    // The callback captures nothing, so it does not depend on any local still being alive when the
    // reply comes.
    VLHTTPSRequest::post(address, formBody(*emailAddress, productCode), "application/x-www-form-urlencoded",
                         [](const QByteArray &, const VLError &error) {
                             // A null error means success, which is logged without telling the
                             // user.
                             if (error.isNull()) {
                                 VLLog::log("Subscribed to the news.");
                             } else {
                                 VLLog::log("Subscribing to the news failed: %@", error);
                                 presentFailure(error);
                             }
                         });
}

VLNewsPanel::Presenter VLNewsPanel::setPresenter(Presenter newPresenter)
{
    // The installed presenter is called without a test for emptiness, so it must be callable.
    return std::exchange(presenter(), std::move(newPresenter));
}

bool VLNewsPanel::isPlausibleEmailAddress(const QString &address)
{
    // One "@" with something on both sides and no blanks is enough: "a@b" passes, while "a@b@c"
    // and "a b@c" fail.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+$"));
    return pattern.match(address).hasMatch();
}
