#include "VLJobActivityItemView.h"

#include "publishing/ui/VLActivityLayout.h"
#include "publishing/ui/VLJobProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int JobRowErrorViewHeight = 84;

QLabel *makeJobRowLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Weblog names, post and item titles and error texts come from outside: never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton *makeJobRowToolButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &toolTip,
                                  const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

VLJobActivityItemView::VLJobActivityItemView(QWidget *parent)
    : VLActivityItemView(parent), m_progressView(new QWidget(this)), m_errorView(new QWidget(this)),
      m_progressMessageLabel(makeJobRowLabel(m_progressView)),
      m_progressInformativeLabel(makeJobRowLabel(m_progressView)), m_errorMessageLabel(makeJobRowLabel(m_errorView)),
      m_errorInformativeLabel(makeJobRowLabel(m_errorView)), m_progressIndicator(new VLJobProgressBar(m_progressView))
{
    m_progressView->setObjectName(QStringLiteral("progressView"));
    m_progressView->setFixedHeight(VLActivityLayout::RowHeight);
    QToolButton *cancel =
        makeJobRowToolButton(m_progressView, QStyle::SP_BrowserStop, tr("Cancel"), QStringLiteral("cancelButton"));
    connect(cancel, &QToolButton::clicked, this, &VLJobActivityItemView::cancelJob);
    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_progressIndicator, 1);
    barRow->addWidget(cancel);
    auto *progress = new QVBoxLayout(m_progressView);
    setRowLayoutMargins(progress);
    progress->addWidget(m_progressMessageLabel);
    progress->addLayout(barRow);
    progress->addWidget(m_progressInformativeLabel);

    m_errorView->setObjectName(QStringLiteral("errorView"));
    m_errorView->setFixedHeight(JobRowErrorViewHeight);
    QFont bold = m_errorMessageLabel->font();
    bold.setBold(true);
    m_errorMessageLabel->setFont(bold);
    m_errorInformativeLabel->setWordWrap(true);
    auto *rerun = new QPushButton(tr("Try Again"), m_errorView);
    rerun->setObjectName(QStringLiteral("rerunButton"));
    connect(rerun, &QPushButton::clicked, this, &VLJobActivityItemView::rerunJob);
    QToolButton *dismiss = makeJobRowToolButton(m_errorView, QStyle::SP_DialogCloseButton, tr("Dismiss"),
                                                QStringLiteral("dismissButton"));
    connect(dismiss, &QToolButton::clicked, this, &VLJobActivityItemView::cancelErrorJob);
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_errorMessageLabel);
    texts->addWidget(m_errorInformativeLabel, 1);
    auto *error = new QHBoxLayout(m_errorView);
    setRowLayoutMargins(error);
    error->addLayout(texts, 1);
    error->addWidget(rerun, 0, Qt::AlignTop);
    error->addWidget(dismiss, 0, Qt::AlignTop);
    m_errorView->hide();
    showView(m_progressView);
}

void VLJobActivityItemView::setMessageText(const QString &text)
{
    m_messageText = text;
    m_progressMessageLabel->setText(text);
    m_errorMessageLabel->setText(text);
    emit textsDidChange();
}

void VLJobActivityItemView::setInformativeText(const QString &text)
{
    m_informativeText = text;
    m_progressInformativeLabel->setText(text);
    m_errorInformativeLabel->setText(text);
    emit textsDidChange();
}

void VLJobActivityItemView::showError(const QString &message, const QString &description)
{
    setMessageText(message);
    setInformativeText(description);
    m_progressIndicator->stopAnimation();
    showView(m_errorView);
}

void VLJobActivityItemView::rerunJob()
{
    removeFromActivityView();
    rerunWithManager();
}

void VLJobActivityItemView::cancelErrorJob()
{
    removeFromActivityView();
}
