#pragma once

#include <QSplitter>

// A split view whose divider takes no room and draws nothing: its panes touch.
class VLZeroPixelSplitView : public QSplitter
{
    Q_OBJECT

public:
    explicit VLZeroPixelSplitView(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};
