#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class QMimeData;
class VLFileDropView;

// What a file drop view asks of the pane that owns it.
class VLFileDropViewDelegate
{
public:
    virtual ~VLFileDropViewDelegate() = default;
    // Whether the files may be dropped; no opinion accepts them.
    virtual std::optional<bool> fileDropViewShouldAcceptFiles(VLFileDropView *, const QStringList &)
    {
        return {};
    }
    // The files were dropped; answers whether it took them (the drop fails otherwise).
    virtual bool fileDropViewDidAcceptFiles(VLFileDropView *, const QStringList &) { return false; }
};

// A container that takes local files dragged anywhere on it (a text/uri-list) and hands them to its
// delegate; it draws nothing of its own.
class VLFileDropView : public QWidget
{
    Q_OBJECT

public:
    explicit VLFileDropView(QWidget *parent = nullptr);

    VLFileDropViewDelegate *delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(VLFileDropViewDelegate *delegate) { m_delegate = delegate; }
    bool allowsMultipleFiles() const { return m_allowsMultipleFiles; }
    void setAllowsMultipleFiles(bool allows) { m_allowsMultipleFiles = allows; }

    // One file, or several when several are allowed, and the delegate does not object.
    static bool acceptsFiles(const QStringList &files, bool allowsMultipleFiles,
                             std::optional<bool> delegateAnswer);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptsDrag(const QMimeData *data);

    VLFileDropViewDelegate *m_delegate = nullptr;
    bool m_allowsMultipleFiles = false;
};
