/*
 * Lays out an icon with either a title or a check box beside it, positioned by hand without a
 * QLayout. Whatever changes a text, the choice between the two or the widget's size must therefore
 * call layoutFields. The title and check box are registered with the base class and fetched back
 * from it.
 */
#include "VLTemplateHeaderView.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int HeaderIconSide = 24;
constexpr int HeaderMargin = 8;
// Between the icon and the check box, and between the title and the right edge.
constexpr int CheckboxIconGap = 3;
constexpr int TitleRightInset = 18;

} // namespace

VLTemplateHeaderView::VLTemplateHeaderView(QWidget *parent)
    : VLInfoHeaderView(parent), m_iconView(new QLabel(this))
{
    // Icon plus a margin above and below: 24 + 2 * 8 = 40.
    setMinimumHeight(HeaderIconSide + 2 * HeaderMargin);
    auto *title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    setTitleField(title);
    auto *box = new QCheckBox(this);
    setExtensionCheckbox(box);
    // clicked comes from the user only; setChecked does not emit it, so
    // setIsUsingSelectedExtension raises no signal.
    connect(box, &QCheckBox::clicked, this, &VLTemplateHeaderView::isUsingSelectedExtensionToggled);
    // Matches m_canEnableSelectedExtension, which starts as false.
    box->hide();
    layoutFields();
}

QCheckBox *VLTemplateHeaderView::checkbox() const
{
    // Holds because the constructor registered a QCheckBox; registering another button type would
    // break this cast.
    return static_cast<QCheckBox *>(extensionCheckbox());
}

void VLTemplateHeaderView::setDisplayName(const QString &displayName)
{
    m_displayName = displayName;
    titleField()->setText(tr("%1 Fields").arg(displayName));
    // A button title reads "&" as a mnemonic mark.
    checkbox()->setText(
        tr("Use %1 Extensions").arg(QString(displayName).replace(u'&', QStringLiteral("&&"))));
    layoutFields();
}

void VLTemplateHeaderView::setIconImage(const QIcon &iconImage)
{
    m_iconImage = iconImage;
    m_iconView->setPixmap(iconImage.pixmap(HeaderIconSide, HeaderIconSide));
}

void VLTemplateHeaderView::setCanEnableSelectedExtension(bool canEnable)
{
    m_canEnableSelectedExtension = canEnable;
    checkbox()->setVisible(canEnable);
    titleField()->setVisible(!canEnable);
    layoutFields();
}

bool VLTemplateHeaderView::isUsingSelectedExtension() const
{
    return checkbox()->isChecked();
}

void VLTemplateHeaderView::setIsUsingSelectedExtension(bool isUsing)
{
    checkbox()->setChecked(isUsing);
}

void VLTemplateHeaderView::resizeEvent(QResizeEvent *event)
{
    VLInfoHeaderView::resizeEvent(event);
    layoutFields();
}

void VLTemplateHeaderView::layoutFields()
{
    const int top = (height() - HeaderIconSide) / 2;
    m_iconView->setGeometry(HeaderMargin, top, HeaderIconSide, HeaderIconSide);
    // QRect::right() is x + width - 1, hence the + 1: 8 + 24 + 3 puts the field at 35.
    const int left = m_iconView->geometry().right() + 1 + CheckboxIconGap;
    if (m_canEnableSelectedExtension) {
        QCheckBox *box = checkbox();
        box->adjustSize();
        box->move(left, (height() - box->height()) / 2);
        return;
    }
    QLabel *title = titleField();
    const int titleHeight = title->sizeHint().height();
    // At a width of 300 the title gets 300 - 18 - 35 = 247; the lower bound of 0 prevents a
    // negative width in a very narrow header.
    title->setGeometry(left, (height() - titleHeight) / 2, std::max(0, width() - TitleRightInset - left),
                       titleHeight);
}
