#pragma once

#include <QDialog>
#include <QList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class VLAmazonS3Connection;
class VLAmazonS3Server;
class VLError;
class VLNewS3BucketPanel;

// Lists the buckets of an S3 record's account to choose one, and makes new ones through the new-bucket
// panel. Shown window-modal on the record editor's window, or application-modal when that window is itself
// modal. Only lower-case bucket names can be chosen. Main thread.
class VLAmazonS3BucketBrowserPanel : public QDialog
{
    Q_OBJECT

public:
    // User default holding the table's order: a JSON array of {"key", "ascending", "comparison"} objects.
    static const QString SortDescriptorsDefaultsKey; // "VLAmazonS3BucketBrowserTableSortDescriptors"

    static VLAmazonS3BucketBrowserPanel &sharedPanel();

    // Empties the list, lists the account's buckets and shows the panel window-modal on the window; the
    // handler gets 1 when a bucket was chosen (selectedBucket()), 0 otherwise.
    void showSheetForServer(const std::shared_ptr<VLAmazonS3Server> &server, QWidget *parentWindow,
                            std::function<void(int)> completionHandler);
    // Lists the buckets (the last list stays shown meanwhile) and runs the panel application-modal; YES when
    // a bucket was chosen.
    bool showPanelForServer(const std::shared_ptr<VLAmazonS3Server> &server);

    // Makes a new connection for the record.
    void setServer(const std::shared_ptr<VLAmazonS3Server> &server);
    QVariantMap selectedBucket() const { return m_selectedBucket; }
    const QList<QVariantMap> &buckets() const { return m_buckets; }
    QString statusText() const;
    // The bucket of the selected row, in the table's order; empty without a selection.
    QVariantMap currentBucket() const;

    void choose();
    void newBucket();
    void tableDoubleClicked(int row);
    void cancel();

    QTableWidget *bucketsTable() const { return m_bucketsTable; }
    VLNewS3BucketPanel &newBucketPanel();

private:
    class ConnectionDelegate;

    explicit VLAmazonS3BucketBrowserPanel(QWidget *parent = nullptr);
    void startListingBuckets();
    void startCreatingBucket(const QString &name, quint64 location);
    void setBuckets(const QList<QVariantMap> &buckets);
    void selectBucketNamed(const QString &name);
    // Ends with the bucket chosen, or refuses a name that cannot be used.
    void chooseBucket(const QVariantMap &bucket);
    void setBusy(const QString &status);
    void restoreSortOrder();
    void saveSortOrder(int column, Qt::SortOrder order);

    void connectionDidOpen();
    void connectionDidEncounterError(const VLError &error);
    void connectionDidCancel();
    void didGetBuckets(const QList<QVariantMap> &buckets);
    void didCreateBucketWithName(const QString &name);

    std::shared_ptr<VLAmazonS3Server> m_server;
    std::shared_ptr<VLAmazonS3Connection> m_connection;
    std::shared_ptr<ConnectionDelegate> m_connectionDelegate;
    QList<QVariantMap> m_buckets;
    QVariantMap m_selectedBucket;
    std::function<void(int)> m_completionHandler;
    VLNewS3BucketPanel *m_newBucketPanel = nullptr;
    QTableWidget *m_bucketsTable;
    QLabel *m_statusLabel;
    QProgressBar *m_progressIndicator;
};
