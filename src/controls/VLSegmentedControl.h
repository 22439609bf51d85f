#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of labelled segments of which one at a time is selected. A click selects its segment and is then
// reported; setting the selection in code reports nothing.
class VLSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit VLSegmentedControl(const QStringList &labels, QWidget *parent = nullptr);

    int segmentCount() const;
    QString labelForSegment(int segment) const;
    // -1 when none is selected.
    int selectedSegment() const;
    // A number out of range selects none.
    void setSelectedSegment(int segment);
    QAbstractButton *buttonForSegment(int segment) const;

signals:
    void segmentClicked(int segment);

private:
    QButtonGroup *m_buttons;
};
