/*
 * Puts a small tool button inside the right end of a completing text field and ties its pressed
 * look to the field's menu. Pressing the button pops the menu up, and the menu's aboutToHide
 * signal raises the button again. The text margin and the button's geometry come from the same two
 * constants, so typed text stays clear of the button.
 */
#include "VLActionTextField.h"

#include "VLTemplateImage.h"

#include <QMenu>
#include <QToolButton>

namespace {

constexpr int actionImageSize = 16;
constexpr int actionButtonMargin = 3;

} // namespace

VLActionTextField::VLActionTextField(QWidget *parent)
    : VLAutoCompleteField(parent)
    , m_actionButton(new QToolButton(this))
{
    m_actionButton->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it is, so editing in the field is not
    // interrupted.
    m_actionButton->setFocusPolicy(Qt::NoFocus);
    // Without a cursor of its own the button would take over the field's text cursor.
    m_actionButton->setCursor(Qt::ArrowCursor);
    m_actionButton->setIconSize(QSize(actionImageSize, actionImageSize));
    m_actionButton->setIcon(VLTemplateImage::pixmap(QStringLiteral("ActionTemplate"),
                                                   QSizeF(actionImageSize, actionImageSize),
                                                   palette().color(QPalette::Text), devicePixelRatioF()));
    m_actionButton->setAccessibleName(tr("Actions"));
    connect(m_actionButton, &QToolButton::pressed, this, &VLActionTextField::popUpMenu);
    // The release of the click that opened the menu must not raise the button while the menu is up.
    connect(m_actionButton, &QToolButton::released, this, [this] {
        if (m_menu && m_menu->isVisible())
            m_actionButton->setDown(true);
    });
    // Reserves 16 + 3 = 19 pixels at the right, the strip in which resizeEvent() places the
    // button.
    setTextMargins(0, 0, actionImageSize + actionButtonMargin, 0);
}

void VLActionTextField::setMenu(QMenu *menu)
{
    if (m_menu)
        disconnect(m_menu, &QMenu::aboutToHide, this, &VLActionTextField::menuDidClose);
    m_menu = menu;
    if (m_menu)
        connect(m_menu, &QMenu::aboutToHide, this, &VLActionTextField::menuDidClose);
}

void VLActionTextField::resizeEvent(QResizeEvent *event)
{
    VLAutoCompleteField::resizeEvent(event);
    // In a field 200 wide and 22 high the button lies at x = 200 - 19 = 181 and y = (22 - 16) / 2
    // = 3.
    m_actionButton->setGeometry(width() - (actionImageSize + actionButtonMargin), (height() - actionImageSize) / 2,
                                actionImageSize, actionImageSize);
}

void VLActionTextField::changeEvent(QEvent *event)
{
    VLAutoCompleteField::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && parentWidget())
        parentWidget()->update();
}

void VLActionTextField::popUpMenu()
{
    if (!m_menu)
        return;
    // The button stays pressed until the menu closes, whatever the mouse does meanwhile.
    m_actionButton->setDown(true);
    // The menu's left edge lines up with the button, its top with the field's lower edge.
    m_menu->popup(mapToGlobal(QPoint(m_actionButton->x(), height())));
}

void VLActionTextField::menuDidClose()
{
    m_actionButton->setDown(false);
    update();
}
