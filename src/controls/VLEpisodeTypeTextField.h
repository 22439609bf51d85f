#pragma once

#include <QLabel>

// The badge that shows an item's episode type: the text on a rounded dark plate.
class VLEpisodeTypeTextField : public QLabel
{
    Q_OBJECT

public:
    static constexpr int BadgeCornerRadius = 3;

    explicit VLEpisodeTypeTextField(QWidget *parent = nullptr);

    // The label's own width plus room for the rounded ends.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
