#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QPushButton;
class QRadioButton;
class VLFeed;

// The sheet that brings a linked feed's file into the library: copy it (the outside file stays) or move it,
// leaving a link at the old place when asked. One panel per program, window-modal on the window it is
// shown on; the work is VLFeedUnlinker's.
class VLUnlinkFeedPanel : public QDialog
{
    Q_OBJECT

public:
    // Receives 1 after the feed was unlinked, 0 after Cancel; once per showing.
    using CompletionHandler = std::function<void(int returnCode)>;

    static VLUnlinkFeedPanel &sharedPanel();

    // 0 copies the file into the library; any other value moves it.
    qint64 unlinkFeedAction() const { return m_unlinkFeedAction; }
    void setUnlinkFeedAction(qint64 action);
    // After a move, leave a link at the old place that leads to the moved file.
    bool createAlias() const { return m_createAlias; }
    void setCreateAlias(bool createAlias);
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    QWidget *parentWindow() const { return m_parentWindow; }

    void showSheetToUnlinkFeed(const std::shared_ptr<VLFeed> &feed, QWidget *window,
                               CompletionHandler completionHandler = {});

    // The Unlink button: unlinks and closes the sheet, or keeps it open after an alert.
    void unlinkFeed();
    // The Cancel button (also Escape): closes the sheet with 0.
    void cancel();

    QRadioButton *copyButton() const { return m_copyButton; }
    QRadioButton *moveButton() const { return m_moveButton; }
    QCheckBox *createAliasCheckBox() const { return m_createAliasCheckBox; }
    QPushButton *unlinkButton() const { return m_unlinkButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void reject() override;

private:
    VLUnlinkFeedPanel();
    void endSheet(int returnCode);
    void updateControls();

    qint64 m_unlinkFeedAction = 0;
    bool m_createAlias = true;
    std::shared_ptr<VLFeed> m_feed;
    QPointer<QWidget> m_parentWindow;
    CompletionHandler m_completionHandler;
    QRadioButton *m_copyButton;
    QRadioButton *m_moveButton;
    QCheckBox *m_createAliasCheckBox;
    QPushButton *m_unlinkButton;
    QPushButton *m_cancelButton;
};
