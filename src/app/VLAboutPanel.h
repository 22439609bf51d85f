#pragma once

#include <QDialog>

// The program's name, version and build, with its icon when the desktop has one.
class VLAboutPanel : public QDialog
{
    Q_OBJECT

public:
    // The one panel while it is open; closing it frees it, so the next call makes a fresh one.
    static VLAboutPanel &sharedAboutPanel();

    // Shows the panel and brings it to the front.
    void showWindow();

private:
    VLAboutPanel();
};
