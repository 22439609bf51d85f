#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;

// A small window that previews one local file: its large thumbnail, else its icon, and its name, with a
// button that opens it in the desktop's default application. One shared panel serves the program.
class VLFilePreviewPanel : public QWidget
{
    Q_OBJECT

public:
    static VLFilePreviewPanel &sharedPanel();
    static bool sharedPanelExists();

    const QUrl &fileURL() const { return m_fileURL; }
    void setFileURL(const QUrl &fileURL);
    // Who the panel shows for; the view that opened it closes it when it leaves its window.
    const void *dataSource() const { return m_dataSource; }
    void setDataSource(const void *source) { m_dataSource = source; }

    QLabel *imageField() const { return m_imageField; }
    QLabel *nameField() const { return m_nameField; }
    void openFile();

private:
    explicit VLFilePreviewPanel(QWidget *parent = nullptr);
    void showThumbnail(const QImage &image);

    QUrl m_fileURL;
    const void *m_dataSource = nullptr;
    QLabel *m_imageField = nullptr;
    QLabel *m_nameField = nullptr;
    QPushButton *m_openButton = nullptr;
};
