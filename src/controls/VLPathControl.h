#pragma once

#include <QList>
#include <QWidget>

// A file's path as a row of items, one per folder from the root down to the file, each with its icon and
// name. Too narrow a control shortens the folders' names from the root on; the file keeps its name. A
// double click on an item reports that item's path.
class VLPathControl : public QWidget
{
    Q_OBJECT

public:
    struct PathItem
    {
        QString title;
        QString path;
    };

    explicit VLPathControl(QWidget *parent = nullptr);

    // An absolute path; empty shows nothing.
    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    const QList<PathItem> &pathItems() const { return m_items; }
    // In the control's coordinates.
    QRect itemRect(int index) const;
    // The item under the point, or -1.
    int itemAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pathItemDoubleClicked(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int naturalItemWidth(int index) const;
    void layoutItems();

    QString m_path;
    QList<PathItem> m_items;
    QList<QRect> m_rects;
    // Whether the last item is a file rather than a folder, found when the path is set.
    bool m_lastItemIsFile = false;
};
