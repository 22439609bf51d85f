#include "VLPreviewContainerView.h"

#include "VLPreviewView.h"

#include <QVBoxLayout>

VLPreviewContainerView::VLPreviewContainerView(QWidget *enclosureView, QWidget *parent)
    : QWidget(parent), m_previewView(new VLPreviewView(this)), m_enclosureView(enclosureView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_previewView, 1);
    layout->addWidget(m_enclosureView);
}

void VLPreviewContainerView::showEnclosureViewWithAnimation(bool)
{
    m_enclosureShown = true;
    m_enclosureView->setVisible(true);
}

void VLPreviewContainerView::hideEnclosureViewWithAnimation(bool)
{
    m_enclosureShown = false;
    m_enclosureView->setVisible(false);
}
