#pragma once

#include <QMenu>
#include <QPointer>
#include <QPushButton>


// A button whose plain click opens its menu at once (the action buttons of sheets and lists). The button
// stays pressed while the menu is open; Space opens it too.
class VLActionButton : public QPushButton
{
    Q_OBJECT

public:
    // How far below the button's lower left corner the menu opens.
    static constexpr int MenuOffset = 3;

    explicit VLActionButton(QWidget *parent = nullptr);

    // The button's own menu; it is not owned and may be replaced at any time. Hides QPushButton::setMenu,
    // whose menu opens in a place and way of its own.
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }

    // Opens the menu below the button, the button pressed until the menu closes.
    void showMenu();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void menuDidEnd();

    QPointer<QMenu> m_menu;
};
