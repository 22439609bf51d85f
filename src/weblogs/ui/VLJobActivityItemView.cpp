/*
 * Builds the two faces of a job's row, a progress view and an error view, and switches between
 * them with showView. The text setters write to both, so the texts are right whichever is shown,
 * and then emit textsDidChange. Subclasses supply cancelJob and rerunWithManager, which the
 * buttons reach through the connections made in the constructor.
 */
#include "VLJobActivityItemView.h"

#include "publishing/ui/VLActivityLayout.h"
#include "publishing/ui/VLJobProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

VLJobActivityItemView::VLJobActivityItemView(QWidget *parent)
    : VLActivityItemView(parent), m_progressView(new QWidget(this)),
      m_progressMessageLabel(makeRowLabel(m_progressView)), m_progressInformativeLabel(makeRowLabel(m_progressView)),
      m_progressIndicator(new VLJobProgressBar(m_progressView))
{
    m_progressView->setObjectName(QStringLiteral("progressView"));
    m_progressView->setFixedHeight(VLActivityLayout::RowHeight);
    QToolButton *cancel =
        makeRowToolButton(m_progressView, QStyle::SP_BrowserStop, tr("Cancel"), QStringLiteral("cancelButton"));
    // cancelJob is pure virtual here; the call is resolved at the click, when the subclass is
    // fully built.
    connect(cancel, &QToolButton::clicked, this, &VLJobActivityItemView::cancelJob);
    auto *barRow = new QHBoxLayout;
    // The stretch gives the bar the spare width and leaves the button its own size.
    barRow->addWidget(m_progressIndicator, 1);
    barRow->addWidget(cancel);
    auto *progress = new QVBoxLayout(m_progressView);
    setRowLayoutMargins(progress);
    progress->addWidget(m_progressMessageLabel);
    progress->addLayout(barRow);
    progress->addWidget(m_progressInformativeLabel);

    m_error = makeRowErrorView(this, QStringLiteral("errorView"), tr("Try Again"), QStringLiteral("rerunButton"));
    connect(m_error.retryButton, &QPushButton::clicked, this, &VLJobActivityItemView::rerunJob);
    connect(m_error.dismissButton, &QToolButton::clicked, this, &VLJobActivityItemView::cancelErrorJob);
    showView(m_progressView);
}

void VLJobActivityItemView::setMessageText(const QString &text)
{
    m_messageText = text;
    m_progressMessageLabel->setText(text);
    m_error.messageLabel->setText(text);
    emit textsDidChange();
}

void VLJobActivityItemView::setInformativeText(const QString &text)
{
    m_informativeText = text;
    m_progressInformativeLabel->setText(text);
    m_error.informativeLabel->setText(text);
    emit textsDidChange();
}

void VLJobActivityItemView::showError(const QString &message, const QString &description)
{
    // Both texts are in place before the error view appears; textsDidChange is emitted twice on
    // the way.
    setMessageText(message);
    setInformativeText(description);
    m_progressIndicator->stopAnimation();
    showView(m_error.view);
}

void VLJobActivityItemView::rerunJob()
{
    // The row is still needed for rerunWithManager, so taking it away must not destroy it at once.
    removeFromActivityView();
    rerunWithManager();
}

void VLJobActivityItemView::cancelErrorJob()
{
    // The job has already failed, so unlike cancelJob this stops nothing and only takes the row
    // away.
    removeFromActivityView();
}
