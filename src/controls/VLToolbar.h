#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

class VLToolbarController;
class VLToolbarItem;

// A window toolbar showing its controller's items in an arrangement the user may change (the customise
// dialog, from the context menu). With autosaving on, the arrangement and the display mode are kept in the
// user defaults under the toolbar's identifier, read back when autosaving is turned on and whenever another
// toolbar of the same identifier stores a new one, so that all of them show the same.
class VLToolbar : public QToolBar
{
    Q_OBJECT

public:
    // The stored values; they must not change.
    enum DisplayMode {
        DisplayModeIconAndLabel = 1,
        DisplayModeIconOnly = 2,
        DisplayModeLabelOnly = 3,
    };

    // Identifiers of the items the toolbar makes itself, each time one is shown; they may appear more than
    // once in an arrangement.
    inline static const QString SpaceItemIdentifier = QStringLiteral("Space");
    inline static const QString FlexibleSpaceItemIdentifier = QStringLiteral("FlexibleSpace");

    VLToolbar(const QString &identifier, VLToolbarController *delegate, QWidget *parent = nullptr);
    ~VLToolbar() override;

    QString identifier() const { return m_identifier; }
    VLToolbarController *delegate() const { return m_delegate; }

    // The arrangement shown; the delegate's defaults until one is set or read back.
    QStringList itemIdentifiers() const { return m_itemIdentifiers; }
    // Identifiers the delegate does not allow, and second copies of an item, are left out.
    void setItemIdentifiers(const QStringList &itemIdentifiers);
    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode displayMode);
    // The delegate's items in the arrangement (spaces are not items).
    QList<VLToolbarItem *> visibleItems() const;

    bool allowsUserCustomization() const { return m_allowsUserCustomization; }
    void setAllowsUserCustomization(bool allows) { m_allowsUserCustomization = allows; }
    bool autosavesConfiguration() const { return m_autosavesConfiguration; }
    // Turning it on reads back the stored arrangement and mode, if any.
    void setAutosavesConfiguration(bool autosaves);

    // Opens the customise dialog over the toolbar's window.
    void runCustomizationPalette();

    // The display mode read from a stored value; the default one for anything unknown.
    static DisplayMode displayModeFromValue(const QVariant &value);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QStringList allowedIdentifiers(const QStringList &itemIdentifiers) const;
    void rebuild();
    QAction *addSpace(bool flexible);
    void addItem(VLToolbarItem *item);
    void saveConfiguration() const;
    void restoreConfiguration();

    QString m_identifier;
    QPointer<VLToolbarController> m_delegate;
    QStringList m_itemIdentifiers;
    DisplayMode m_displayMode = DisplayModeIconAndLabel;
    bool m_allowsUserCustomization = false;
    bool m_autosavesConfiguration = false;
    // The spaces shown now; made afresh for each arrangement.
    QList<QAction *> m_spaces;
    quint64 m_defaultsObserver = 0;
};
