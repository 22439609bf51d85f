#pragma once

#include <QComboBox>

#include <functional>

// A popup whose list is built afresh just before it opens (from a folder, from the library's templates),
// so that it never shows a stale one.
class VLWillPopUpComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    std::function<void()> willPopUp;

    void showPopup() override
    {
        if (willPopUp)
            willPopUp();
        QComboBox::showPopup();
    }
};
