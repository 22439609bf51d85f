#pragma once

#include "controls/VLSheetDialog.h"

class QButtonGroup;

// The sheet that chooses how to sort all items of a feed: by title (tag 0) or publication date (tag 1),
// ascending or descending. One shared panel, so the choice holds from one use to the next while the
// program runs.
class VLReorderItemsPanel : public VLSheetDialog
{
    Q_OBJECT

public:
    static VLReorderItemsPanel &sharedPanel();

    quint64 tag() const;
    void setTag(quint64 tag);
    bool ascending() const;
    void setAscending(bool ascending);

    void showSheetOnWindow(QWidget *window, CompletionHandler handler);
    // Reorder ends with 1, Cancel with 0.
    void reorderItems() { endSheet(1); }
    void cancel() { endSheet(0); }

private:
    explicit VLReorderItemsPanel(QWidget *parent = nullptr);

    QButtonGroup *m_keyButtons;
    QButtonGroup *m_directionButtons;
};
