/*
 * Runs the Insert Link sheet, whose values live in m_fields while the controls show them. Opening
 * resets the fields and fills them from the selected text or, with none, from the clipboard;
 * showFields then copies them into the controls. insert commits the controls back, checks the
 * address, records the link as recent and ends the sheet. The target field and the new-window box
 * express the same value and are kept in step by signals.
 */
#include "VLHTMLLinkPanel.h"

#include "editing/VLWebLinkDragData.h"
#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QLineEdit>
#include <QMimeData>

namespace {

const QString OpenInNewWindowKey = QStringLiteral("VLHTMLLinkPanelOpenInNewWindow");
const QString NewWindowTarget = QStringLiteral("_blank");

// The first value that is not empty wins: an item with an empty text and the title "News" is
// listed as "News", and one with neither is listed by its address.
QString recentLinkTitle(const QVariantMap &item)
{
    for (const char *key : {"text", "title", "urlString"}) {
        if (const QString value = item.value(QLatin1String(key)).toString(); !value.isEmpty())
            return value;
    }
    return QString();
}

QString recentLinkToolTip(const QVariantMap &item)
{
    return item.value(QStringLiteral("urlString")).toString();
}

} // namespace

VLHTMLLinkPanel::VLHTMLLinkPanel(QWidget *parent)
    : VLInsertionSheet(QStringLiteral("InsertHTMLLinkPanel"), QStringLiteral("VLHTMLLinkPanelExpanded"),
                       QStringLiteral("VLHTMLLinkPanelRecentItems"), parent)
{
    setWindowTitle(tr("Insert Link"));
    m_textField = new QLineEdit;
    m_urlField = new QLineEdit;
    m_urlField->setPlaceholderText(QStringLiteral("https://"));
    auto *mainFields = new QWidget;
    auto *mainLayout = new QFormLayout(mainFields);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addRow(tr("Link text:"), m_textField);
    mainLayout->addRow(tr("URL:"), m_urlField);

    m_titleField = new QLineEdit;
    m_targetField = new QLineEdit;
    m_relField = new QLineEdit;
    m_openInNewWindowBox = new QCheckBox(tr("Open link in new window"));
    auto *moreOptions = new QWidget;
    auto *moreLayout = new QFormLayout(moreOptions);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->addRow(tr("Title:"), m_titleField);
    moreLayout->addRow(tr("Target:"), m_targetField);
    moreLayout->addRow(QString(), m_openInNewWindowBox);
    moreLayout->addRow(tr("Rel:"), m_relField);

    // The box shows whether the target is "_blank", whichever of the two the user changes.
    connect(m_targetField, &QLineEdit::textChanged, this, [this](const QString &target) {
        m_openInNewWindowBox->setChecked(target == NewWindowTarget);
    });
    // clicked comes only from the user, unlike toggled. With toggled, editing "_blank" to "_blan"
    // would uncheck the box through the handler above, and that would then clear the field being
    // typed in.
    connect(m_openInNewWindowBox, &QCheckBox::clicked, this, &VLHTMLLinkPanel::setOpenLinkInNewWindow);

    setUpLayout(mainFields, moreOptions, {});
}

void VLHTMLLinkPanel::setShowOpenLinkInNewWindow(bool show)
{
    m_showOpenLinkInNewWindow = show;
    m_openInNewWindowBox->setVisible(show);
}

// Unchecking clears whatever target was entered. Setting the field text also updates the box
// through textChanged.
void VLHTMLLinkPanel::setOpenLinkInNewWindow(bool openInNewWindow)
{
    m_fields.target = openInNewWindow ? NewWindowTarget : QString();
    m_targetField->setText(m_fields.target);
    VLUserDefaults::standardUserDefaults().setObject(openInNewWindow, OpenInNewWindowKey);
}

void VLHTMLLinkPanel::showSheetOnWindow(QWidget *parent, const QString &text,
                                        std::function<void(int)> completionHandler)
{
    m_fields.reset();
    if (!text.isEmpty())
        parseText(text);
    else
        takeLinkFromClipboard();
    rebuildRecentMenu(recentLinkTitle, recentLinkToolTip);
    showFields();
    beginSheet(parent, std::move(completionHandler));
    m_textField->setFocus();
}

// Tries the richest form first: web links with a title, then plain URLs, then text. Only the first
// link or URL is used, and text counts only when it starts with lower-case "http", so other copied
// text leaves the fields empty.
void VLHTMLLinkPanel::takeLinkFromClipboard()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (const QVector<VLWebLinkDragData::WebLink> links = VLWebLinkDragData::webLinks(*data); !links.isEmpty()) {
        m_fields.text = links.first().title;
        m_fields.url = typedURL(links.first().url);
    } else if (data->hasUrls() && !data->urls().isEmpty()) {
        m_fields.url = data->urls().first();
    } else if (const QString string = data->text(); string.startsWith(QLatin1String("http"))) {
        m_fields.url = typedURL(string);
    }
}

void VLHTMLLinkPanel::showFields()
{
    m_textField->setText(m_fields.text);
    m_urlField->setText(m_fields.url.toString());
    m_titleField->setText(m_fields.title);
    m_targetField->setText(m_fields.target);
    m_relField->setText(m_fields.rel);
    // setText emits no textChanged when the target is the same as before, so the box is set here
    // as well.
    m_openInNewWindowBox->setChecked(m_fields.openLinkInNewWindow());
}

void VLHTMLLinkPanel::commitEditing()
{
    m_fields.text = m_textField->text();
    m_fields.url = typedURL(m_urlField->text());
    m_fields.title = m_titleField->text();
    m_fields.target = m_targetField->text();
    m_fields.rel = m_relField->text();
}

// With an empty address the sheet stays open and nothing is recorded; otherwise the link is
// recorded before the sheet ends.
void VLHTMLLinkPanel::insert()
{
    commitEditing();
    if (m_fields.url.isEmpty()) {
        VLAlert{tr("No URL entered!"), tr("Enter a valid URL and try again."), {tr("OK")}}.runModal();
        return;
    }
    recordRecentItem(m_fields.recentItem());
    done(InsertReturnCode);
}

void VLHTMLLinkPanel::useRecentItem(const QVariantMap &item)
{
    // Keeps the typed values in those fields that the recent item does not replace.
    commitEditing();
    m_fields.useRecentItem(item);
    showFields();
}
