#pragma once

#include <QScrollArea>
#include <QString>

// Posted with the scroll view as object after each scroll step of its content.
inline const QString VLScrollViewDidReflectClipViewNotification =
    QStringLiteral("VLScrollViewDidReflectClipViewNotification");

// A scroll area that tells, through the default notification centre, each time its content has scrolled,
// so that views inside it can find where they now lie.
class VLScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit VLScrollView(QWidget *parent = nullptr);

protected:
    void scrollContentsBy(int dx, int dy) override;
};
