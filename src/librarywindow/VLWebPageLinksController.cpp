/*
 * Builds two HTML snippets for a feed and shows each in a read-only view with its own Copy button.
 * updateWebPageCode is the centre: it takes title and address from the stored feed, keeps the
 * finished snippets as strings and pushes them into the views. The Copy buttons read those
 * strings, not the views. The two static builders depend on their arguments alone and do all the
 * escaping, so callers pass raw titles and addresses.
 */
#include "VLWebPageLinksController.h"

#include "editing/ui/VLHTMLTextView.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Titles come from anyone who wrote the feed: a quote or an angle bracket must stay text in the page.
QString webPageLinksEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

VLWebPageLinksController::VLWebPageLinksController(QWidget *parent) : VLSheetDialog(parent)
{
    setWindowTitle(tr("Web Page HTML"));
    auto *layout = new QVBoxLayout(this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(12);
    // Builds one label, view and button row and returns the view. The font is captured by
    // reference, which holds because the lambda is called only within this constructor.
    auto addSnippet = [this, layout, &font](const QString &label, const QString &objectName,
                                            void (VLWebPageLinksController::*copy)()) {
        auto *title = new QLabel(label, this);
        title->setWordWrap(true);
        layout->addWidget(title);
        auto *row = new QHBoxLayout;
        auto *view = new VLHTMLTextView(this);
        view->setObjectName(objectName);
        view->setReadOnly(true);
        view->setFont(font);
        view->setFixedHeight(72);
        row->addWidget(view, 1);
        auto *copyButton = new QPushButton(tr("Copy"), this);
        // The button's name derives from its view's: "detectTextView" gets "detectTextViewCopy".
        copyButton->setObjectName(objectName + QStringLiteral("Copy"));
        connect(copyButton, &QPushButton::clicked, this, copy);
        row->addWidget(copyButton, 0, Qt::AlignTop);
        layout->addLayout(row);
        return view;
    };
    m_detectTextView = addSnippet(tr("Put this in the head of your web page, so that browsers and feed readers "
                                     "find the feed:"),
                                  QStringLiteral("detectTextView"), &VLWebPageLinksController::copyAutoDetectCode);
    m_linkTextView = addSnippet(tr("Put this link where readers should subscribe:"),
                                QStringLiteral("linkTextView"), &VLWebPageLinksController::copyLinkCode);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *closeButton = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &VLWebPageLinksController::close);
    layout->addWidget(buttons);
    resize(560, height());
}

void VLWebPageLinksController::showSheetOnWindow(QWidget *window, const std::shared_ptr<VLFeed> &feed,
                                                 CompletionHandler handler)
{
    // The feed must be set before the update, which reads it, and the update comes before the
    // sheet opens so that it appears already filled.
    m_feed = feed;
    updateWebPageCode();
    beginSheet(window, std::move(handler));
}

QString VLWebPageLinksController::autoDetectCodeFor(const QString &title, const QUrl &address)
{
    // Both values go into one arg() call, which replaces the markers in a single pass: a title
    // containing "%2" stays as written, where chained calls would put the address into it. The
    // attributes must keep their double quotes, since toHtmlEscaped leaves single quotes alone.
    return QStringLiteral("<link rel=\"alternate\" type=\"application/rss+xml\" title=\"%1\" href=\"%2\" />")
        .arg(webPageLinksEscaped(title), webPageLinksEscaped(address.toString(QUrl::FullyEncoded)));
}

QString VLWebPageLinksController::linkCodeFor(const QString &title, const QUrl &address)
{
    // The raw title joins the sentence first and the whole is escaped once below; escaping the
    // title here as well would turn its & into &amp;amp;.
    const QString subscribeText = QStringLiteral("Subscribe to %1").arg(title);
    // The address is percent-encoded first and HTML-escaped second, so a query "a=1&b=2" is
    // written "a=1&amp;b=2" in the attribute.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(webPageLinksEscaped(address.toString(QUrl::FullyEncoded)), webPageLinksEscaped(subscribeText));
}

void VLWebPageLinksController::updateWebPageCode()
{
    if (!m_feed) {
        m_autoDetectCode.clear();
        m_linkCode.clear();
        return;
    }
    // A feed without a title is known by its name in the sidebar.
    const QString title = m_feed->title().isEmpty() ? m_feed->name() : m_feed->title();
    const QUrl address = m_feed->feedAttributes()->sourceURL();
    m_autoDetectCode = autoDetectCodeFor(title, address);
    m_linkCode = linkCodeFor(title, address);
    showCode(m_detectTextView, m_autoDetectCode);
    showCode(m_linkTextView, m_linkCode);
}

void VLWebPageLinksController::showCode(VLHTMLTextView *view, const QString &code)
{
    view->setPlainText(code);
    view->updateSyntaxColoring();
    // The snippets can be wider than the view; going back to the start shows the opening of the
    // new code.
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
}

void VLWebPageLinksController::copyAutoDetectCode()
{
    QApplication::clipboard()->setText(m_autoDetectCode);
}

void VLWebPageLinksController::copyLinkCode()
{
    QApplication::clipboard()->setText(m_linkCode);
}

void VLWebPageLinksController::close()
{
    // Ends the sheet through endSheet. This hides QWidget::close, which is not virtual, so a call
    // through a QWidget pointer does not come here.
    endSheet(1);
}
