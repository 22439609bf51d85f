#pragma once

#include <QDialog>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QMenu;
class QToolButton;
class QVBoxLayout;
class VLActionButton;

// What the link and image sheets share: a window-modal dialog on the editor's window with its optional
// fields behind a disclosure button (the state kept in a user default), a menu of recent items, and a
// frame kept between showings.
class VLInsertionSheet : public QDialog
{
    Q_OBJECT

public:
    // Return codes besides Rejected (0): the main button, and the image sheet's Upload button.
    static constexpr int InsertReturnCode = 1;
    static constexpr int UploadReturnCode = 1000;

    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool isExpanded);
    // Shows or hides the optional fields; the window grows or shrinks by their height less 2, its top
    // edge kept.
    void toggleExpanded();
    VLActionButton *recentButton() const { return m_recentButton; }
    QWidget *moreOptionsView() const { return m_moreOptionsView; }

protected:
    VLInsertionSheet(const QString &frameName, const QString &expandedKey, const QString &recentItemsKey,
                     QWidget *parent);

    // Lays out the main fields, the optional ones and the buttons; called once by the sheet's constructor.
    void setUpLayout(QWidget *mainFields, QWidget *moreOptions, const QList<QWidget *> &extraButtons);
    // Puts the sheet on the parent's window and opens it; the handler gets the return code.
    void beginSheet(QWidget *parent, std::function<void(int)> completionHandler);
    // The recent menu: one item per entry, newest first, titled by the function; then Clear Recent Items.
    void rebuildRecentMenu(const std::function<QString(const QVariantMap &)> &itemTitle,
                           const std::function<QString(const QVariantMap &)> &itemToolTip);
    virtual void useRecentItem(const QVariantMap &item) = 0;
    // The main button: checks the fields and ends the sheet with InsertReturnCode, or says what is missing.
    virtual void insert() = 0;
    // The address typed into a field; empty when the text makes no URL.
    static QUrl typedURL(const QString &text);
    // Records the entry as the newest recent item.
    void recordRecentItem(const QVariantMap &item);

    void done(int returnCode) override;

private:
    const QString m_frameName;
    const QString m_expandedKey;
    const QString m_recentItemsKey;
    bool m_isExpanded = true;
    QWidget *m_moreOptionsView = nullptr;
    QToolButton *m_moreOptionsButton = nullptr;
    VLActionButton *m_recentButton = nullptr;
    QMenu *m_recentMenu = nullptr;
    std::function<void(int)> m_completionHandler;
    std::function<QString(const QVariantMap &)> m_itemTitle;
    std::function<QString(const QVariantMap &)> m_itemToolTip;
};
