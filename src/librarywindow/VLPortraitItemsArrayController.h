#pragma once

#include "VLItemsArrayController.h"
#include "VLPortraitTableHeaderView.h"

// The portrait list: one column of item rows under the sort header. Its order is kept under
// "PortraitItemsSortDescriptors" whenever the user picks one; its rows are tall enough for the preview text
// while the selected feed shows previews in the list. It reloads when the thumbnail cache was emptied.
class VLPortraitItemsArrayController : public VLItemsArrayController, public VLPortraitTableHeaderViewDelegate
{
    Q_OBJECT

public:
    static constexpr int PreviewRowHeight = 81;
    static constexpr int PlainRowHeight = 45;

    explicit VLPortraitItemsArrayController(QObject *parent = nullptr);
    ~VLPortraitItemsArrayController() override;

    // The stored order: its first descriptor when the key is one the list sorts by, else item number
    // ascending.
    static QList<SortDescriptor> storedSortDescriptors();

    VLPortraitTableHeaderView *portraitHeaderView() const { return m_portraitHeaderView; }
    // Becomes the header's delegate and hands it the current order.
    void setPortraitHeaderView(VLPortraitTableHeaderView *header);
    // The rows' height for the selected feed's list settings.
    int rowHeight() const;

    // Every row; the swiped item goes at once, its weblog post kept, whatever the defaults say.
    bool rowOffersRemoveAction(qsizetype row) const override;
    void removeRowItemBySwipe(qsizetype row) override;

    QString tableViewHeaderDisplayNameForSortDescriptorKey(const VLPortraitTableHeaderView &header,
                                                           const QString &key) const override;
    QStringList
    tableViewHeaderSortDescriptorKeyDisplayOrder(const VLPortraitTableHeaderView &header) const override;
    void tableViewHeaderSortDescriptorsDidChange(VLPortraitTableHeaderView &header) override;

private:
    void listSettingsDidChange(const VLNotification &notification);
    void applyRowHeight() const;
    // The rows ask for their thumbnails again.
    void thumbnailManagerDidResetCache();

    QPointer<VLPortraitTableHeaderView> m_portraitHeaderView;
    QList<VLNotificationCenter::Token> m_listObservers;
};
