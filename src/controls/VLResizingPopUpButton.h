#pragma once

#include <QComboBox>

// A pop-up button as wide as its selected title plus room for its arrows, sized again whenever another
// item is selected.
class VLResizingPopUpButton : public QComboBox
{
    Q_OBJECT

public:
    // The room beside the title.
    static constexpr int TitleMargin = 24;

    explicit VLResizingPopUpButton(QWidget *parent = nullptr);

    // The width becomes the selected title's width in the button's font plus TitleMargin.
    void sizeToFit();
};
