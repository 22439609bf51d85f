#pragma once

#include "controls/VLToolbarController.h"

#include <memory>

class QActionGroup;
class QMenu;
class QToolButton;
class VLInfoSegmentedControl;
class VLToolbarItemGroup;

// The item editor's toolbar: the mode group (Edit, Preview, Template), buttons that insert a link, insert
// an image and upload a file into the description, and the Insert Tag pop-up. The buttons and the pop-up's
// elements go to whatever has the focus (the description editor); the modes go to the editor. Every
// editor window has its own controller; the arrangement, kept under "EditToolbar", is the same for all.
class VLItemToolbarController : public VLToolbarController
{
    Q_OBJECT

public:
    // The tag of the pop-up item that inserts a weblog's read-more break.
    static constexpr int ReadMoreBreakTag = 10001;

    explicit VLItemToolbarController(QObject *parent = nullptr);
    ~VLItemToolbarController() override;

    // Mode group, flexible space, Link, Image, Upload, space, Insert Tag.
    QStringList defaultItemIdentifiers() const override;
    // Only the modes can be the selected item.
    QStringList selectableItemIdentifiers() const;
    // The mode item shown selected; empty when none is.
    QString selectedItemIdentifier() const;
    // Anything but a selectable identifier selects none.
    void setSelectedItemIdentifier(const QString &itemIdentifier);

    // Sends changeEditMode to its target, which the editor sets.
    VLInfoSegmentedControl *modeControl() const { return m_modeControl; }
    QToolButton *insertLinkButton() const { return m_insertLinkButton; }
    QToolButton *insertImageButton() const { return m_insertImageButton; }
    QToolButton *uploadFileButton() const { return m_uploadFileButton; }
    QToolButton *insertHTMLPopup() const { return m_insertHTMLPopup; }
    // The elements the pop-up inserts, each carrying its tag code.
    QMenu *insertHTMLMenu() const { return m_insertHTMLMenu.get(); }

protected:
    VLToolbarItem *createToolbarItemWithIdentifier(const QString &itemIdentifier, QWidget *view,
                                                   const QString &label) override;

private:
    void createToolbar();
    void addModeGroup();
    QToolButton *makeInsertButton(const QString &templateImageName, const QByteArray &action);
    void fillInsertHTMLMenu();

    // Declared first: the pop-up and the menu form showing it go before it.
    std::unique_ptr<QMenu> m_insertHTMLMenu;
    VLInfoSegmentedControl *m_modeControl = nullptr;
    QActionGroup *m_modeActions = nullptr;
    QToolButton *m_insertLinkButton = nullptr;
    QToolButton *m_insertImageButton = nullptr;
    QToolButton *m_uploadFileButton = nullptr;
    QToolButton *m_insertHTMLPopup = nullptr;
};
