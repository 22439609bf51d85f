#include "VLPreviewView.h"

#include "model/VLFeedItem.h"

#include <QLabel>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBrowser>

VLPreviewView::VLPreviewView(QWidget *parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setEnabled(false);
    m_itemView = new QTextBrowser(this);
    m_itemView->setOpenLinks(false);
    m_stack->addWidget(m_messageLabel);
    m_stack->addWidget(m_itemView);
}

void VLPreviewView::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    setStatusMessage(QString());
    m_item = item;
    refreshPreview();
}

void VLPreviewView::refreshPreview()
{
    if (!m_item) {
        m_itemView->clear();
        return;
    }
    // Feed data is shown as text: a title never becomes markup.
    m_itemView->setPlainText(m_item->title());
    m_stack->setCurrentWidget(m_itemView);
}

void VLPreviewView::showMessage(const QString &message)
{
    m_messageLabel->setText(message);
    m_stack->setCurrentWidget(m_messageLabel);
}

void VLPreviewView::showNoFeedSelectedView()
{
    showMessage(tr("No Feed Selected"));
}

void VLPreviewView::showEmptyFeedView()
{
    showMessage(tr("Empty Feed"));
}

void VLPreviewView::showFileNotFoundView()
{
    showMessage(tr("File Not Found"));
}

void VLPreviewView::showMultipleView()
{
    showMessage(tr("Multiple Items Selected"));
}

void VLPreviewView::showNoItemSelectedView()
{
    showMessage(tr("No Item Selected"));
}

QString VLPreviewView::message() const
{
    return m_stack->currentWidget() == m_messageLabel ? m_messageLabel->text() : QString();
}

void VLPreviewView::setStatusMessage(const QString &statusMessage)
{
    if (statusMessage == m_statusMessage)
        return;
    m_statusMessage = statusMessage;
    emit statusMessageChanged(m_statusMessage);
}

QWidget *VLPreviewView::webView() const
{
    return m_itemView;
}

void VLPreviewView::scrollPreviewDown()
{
    m_itemView->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

void VLPreviewView::scrollPreviewUp()
{
    m_itemView->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
}
