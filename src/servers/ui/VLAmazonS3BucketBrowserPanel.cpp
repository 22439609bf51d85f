/*
 * Runs a dialog that fetches an S3 account's buckets over a connection, shows them in a sortable
 * table and hands back the one picked. Requests go out through startListingBuckets and
 * startCreatingBucket; the answers come back through a small delegate object that forwards them to
 * the panel's private methods. m_buckets keeps the list in the order received while the table may
 * be sorted otherwise, so every row carries its index into m_buckets. The show methods set the
 * record and its connection before they ask for a listing. chooseBucket and cancel end the dialog
 * with done() and then call the completion handler, if a sheet left one.
 */
#include "VLAmazonS3BucketBrowserPanel.h"

#include "model/VLStringText.h"
#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3ConnectionDelegate.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/ui/VLAmazonS3BucketRules.h"
#include "servers/ui/VLNewS3BucketPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString BucketNameKey = QStringLiteral("name");
const QString BucketDateKey = QStringLiteral("dateCreated");
// Held by the name cells: the bucket's index in m_buckets. Qt::UserRole itself is taken by the
// date cells, and the item comparison tells the two columns apart by it.
constexpr int BucketIndexRole = Qt::UserRole + 1;

// A name cell ordered as file names are (numbers by value, case ignored); a date cell by its date.
class VLBucketTableItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(const QTableWidgetItem &other) const override
    {
        // A bucket without a date still stores a null QDateTime here, and that makes a valid
        // QVariant, so the date column compares as dates throughout. Name cells hold nothing under
        // this role and fall through to the text comparison.
        const QVariant date = data(Qt::UserRole);
        if (date.isValid() || other.data(Qt::UserRole).isValid())
            return date.toDateTime() < other.data(Qt::UserRole).toDateTime();
        return VLString::filenameCompare(text(), other.text()) < 0;
    }
};

} // namespace

const QString VLAmazonS3BucketBrowserPanel::SortDescriptorsDefaultsKey =
    QStringLiteral("VLAmazonS3BucketBrowserTableSortDescriptors");

// Hands the connection's messages to the panel; the connection holds its delegate weakly.
class VLAmazonS3BucketBrowserPanel::ConnectionDelegate : public VLAmazonS3ConnectionDelegate
{
public:
    // The panel owns this object through m_connectionDelegate; that member must stay, because the
    // connection's weak hold alone would not keep the delegate alive.
    explicit ConnectionDelegate(VLAmazonS3BucketBrowserPanel &panel) : m_panel(panel) {}

    void connectionDidOpen(VLServerConnection &) override { m_panel.connectionDidOpen(); }
    void connectionDidEncounterError(VLServerConnection &, const VLError &error) override
    {
        m_panel.connectionDidEncounterError(error);
    }
    void connectionDidCancel(VLServerConnection &) override { m_panel.connectionDidCancel(); }
    void amazonS3ConnectionDidGetBuckets(VLAmazonS3Connection &, const QList<QVariantMap> &buckets) override
    {
        m_panel.didGetBuckets(buckets);
    }
    void amazonS3ConnectionDidCreateBucketWithName(VLAmazonS3Connection &, const QString &name) override
    {
        m_panel.didCreateBucketWithName(name);
    }

private:
    VLAmazonS3BucketBrowserPanel &m_panel;
};

VLAmazonS3BucketBrowserPanel &VLAmazonS3BucketBrowserPanel::sharedPanel()
{
    // The sheet form lives on the editor's window while shown; should that window close first and take the
    // panel with it, the next call makes a new one.
    static QPointer<VLAmazonS3BucketBrowserPanel> panel;
    if (!panel)
        panel = new VLAmazonS3BucketBrowserPanel;
    return *panel;
}

VLAmazonS3BucketBrowserPanel::VLAmazonS3BucketBrowserPanel(QWidget *parent)
    : QDialog(parent), m_connectionDelegate(std::make_shared<ConnectionDelegate>(*this)),
      m_bucketsTable(new QTableWidget(0, 2, this)), m_statusLabel(new QLabel(this)),
      m_progressIndicator(new QProgressBar(this))
{
    setWindowTitle(tr("Amazon S3 Buckets"));
    resize(460, 360);
    m_bucketsTable->setHorizontalHeaderLabels({tr("Name"), tr("Created")});
    m_bucketsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // currentBucket() reads the row of the first selected cell, which relies on there being at
    // most one selected row.
    m_bucketsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bucketsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bucketsTable->verticalHeader()->hide();
    m_bucketsTable->horizontalHeader()->setStretchLastSection(true);
    m_bucketsTable->setColumnWidth(0, 240);
    m_bucketsTable->setSortingEnabled(true);
    m_statusLabel->setTextFormat(Qt::PlainText);
    // An equal minimum and maximum turns the bar into a busy indicator without a percentage.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setMaximumWidth(120);
    m_progressIndicator->hide();

    auto *newButton = new QPushButton(tr("New Bucket..."), this);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    auto *chooseButton = new QPushButton(tr("Choose"), this);
    chooseButton->setDefault(true);
    auto *status = new QHBoxLayout;
    status->addWidget(m_progressIndicator);
    status->addWidget(m_statusLabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(chooseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bucketsTable);
    layout->addLayout(status);
    layout->addLayout(buttons);

    restoreSortOrder();
    // Connected only after restoreSortOrder(), so that applying the stored order does not write it
    // straight back to the defaults.
    connect(m_bucketsTable->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &VLAmazonS3BucketBrowserPanel::saveSortOrder);
    connect(m_bucketsTable, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { tableDoubleClicked(row); });
    connect(chooseButton, &QPushButton::clicked, this, &VLAmazonS3BucketBrowserPanel::choose);
    connect(cancelButton, &QPushButton::clicked, this, &VLAmazonS3BucketBrowserPanel::cancel);
    connect(newButton, &QPushButton::clicked, this, &VLAmazonS3BucketBrowserPanel::newBucket);
}

// Only the first descriptor counts, and of it only "key" and "ascending".
// [{"key":"dateCreated","ascending":false}] sorts column 1 descending; any other key means column
// 0, and a missing "ascending" means ascending. Absent or unreadable JSON gives an empty array,
// which is replaced by name ascending and stored.
void VLAmazonS3BucketBrowserPanel::restoreSortOrder()
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    QJsonArray descriptors = QJsonDocument::fromJson(defaults.stringForKey(SortDescriptorsDefaultsKey).toUtf8()).array();
    if (descriptors.isEmpty()) {
        descriptors.append(QJsonObject{{QStringLiteral("key"), BucketNameKey},
                                       {QStringLiteral("ascending"), true},
                                       {QStringLiteral("comparison"), QStringLiteral("filenameCompare")}});
        defaults.setObject(QString::fromUtf8(QJsonDocument(descriptors).toJson(QJsonDocument::Compact)),
                           SortDescriptorsDefaultsKey);
    }
    const QJsonObject first = descriptors.first().toObject();
    m_bucketsTable->sortByColumn(first.value(QStringLiteral("key")).toString() == BucketDateKey ? 1 : 0,
                                 first.value(QStringLiteral("ascending")).toBool(true) ? Qt::AscendingOrder
                                                                                       : Qt::DescendingOrder);
}

// Replaces the whole stored array with one descriptor for the clicked column, so no earlier
// secondary order survives. The column numbers must match those restoreSortOrder() maps the keys
// to.
void VLAmazonS3BucketBrowserPanel::saveSortOrder(int column, Qt::SortOrder order)
{
    QJsonObject descriptor{{QStringLiteral("key"), column == 1 ? BucketDateKey : BucketNameKey},
                           {QStringLiteral("ascending"), order == Qt::AscendingOrder}};
    if (column != 1)
        descriptor.insert(QStringLiteral("comparison"), QStringLiteral("filenameCompare"));
    VLUserDefaults::standardUserDefaults().setObject(
        QString::fromUtf8(QJsonDocument(QJsonArray{descriptor}).toJson(QJsonDocument::Compact)),
        SortDescriptorsDefaultsKey);
}

VLNewS3BucketPanel &VLAmazonS3BucketBrowserPanel::newBucketPanel()
{
    // Made on first use and parented to this panel, so it is deleted along with it.
    if (!m_newBucketPanel)
        m_newBucketPanel = new VLNewS3BucketPanel(this);
    return *m_newBucketPanel;
}

void VLAmazonS3BucketBrowserPanel::setServer(const std::shared_ptr<VLAmazonS3Server> &server)
{
    m_server = server;
    // The old connection is cancelled before it is replaced, so that a request still running for
    // the previous record is not left to answer into this panel.
    if (m_connection)
        m_connection->cancel();
    // A connection of another class casts to null; the start methods test for that and then send
    // nothing.
    m_connection = std::dynamic_pointer_cast<VLAmazonS3Connection>(VLServerConnection::initWithServer(server));
    if (m_connection)
        m_connection->setDelegate(m_connectionDelegate);
}

void VLAmazonS3BucketBrowserPanel::showSheetForServer(const std::shared_ptr<VLAmazonS3Server> &server,
                                                      QWidget *parentWindow, std::function<void(int)> completionHandler)
{
    // Records are compared by pointer: showing the same record again keeps its connection, another
    // one gets a new connection.
    if (m_server != server || !m_connection)
        setServer(server);
    setBuckets({});
    // Stored before the listing starts, because a failed listing ends in cancel(), which calls it.
    m_completionHandler = std::move(completionHandler);
    // The flags have to be passed along: setParent() with the parent alone would drop the window
    // type and embed the dialog in the editor's window as a plain child.
    setParent(parentWindow, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    // Taking the panel off the window once it finishes keeps the shared panel from being deleted
    // with that window. The connection is single-shot because each showing makes its own; they
    // would pile up otherwise.
    connect(
        this, &QDialog::finished, this, [this] { setParent(nullptr, windowFlags() & ~Qt::Sheet); },
        Qt::SingleShotConnection);
    startListingBuckets();
    open();
}

bool VLAmazonS3BucketBrowserPanel::showPanelForServer(const std::shared_ptr<VLAmazonS3Server> &server)
{
    if (m_server != server || !m_connection)
        setServer(server);
    // The result goes back through exec() here, so a handler kept from an earlier sheet must not
    // run as well.
    m_completionHandler = nullptr;
    setWindowModality(Qt::ApplicationModal);
    startListingBuckets();
    return exec() == QDialog::Accepted;
}

QString VLAmazonS3BucketBrowserPanel::statusText() const
{
    return m_statusLabel->text();
}

// An empty status means idle: it clears the text and hides the progress bar. Each message that
// ends a request passes one.
void VLAmazonS3BucketBrowserPanel::setBusy(const QString &status)
{
    m_statusLabel->setText(status);
    m_progressIndicator->setVisible(!status.isEmpty());
}

void VLAmazonS3BucketBrowserPanel::startListingBuckets()
{
    setBusy(tr("Connecting..."));
    if (m_connection)
        m_connection->getBuckets();
}

void VLAmazonS3BucketBrowserPanel::startCreatingBucket(const QString &name, quint64 location)
{
    setBusy(tr("Creating bucket..."));
    if (m_connection)
        m_connection->createBucket(name, location);
}

void VLAmazonS3BucketBrowserPanel::setBuckets(const QList<QVariantMap> &buckets)
{
    m_buckets = buckets;
    // With sorting on, setting the name cell could move the row at once, and the date would then
    // land in another bucket's row. Turning sorting back on below sorts the filled table by the
    // header's current column and order.
    m_bucketsTable->setSortingEnabled(false);
    m_bucketsTable->setRowCount(int(buckets.size()));
    for (int row = 0; row < buckets.size(); ++row) {
        const QVariantMap &bucket = buckets.at(row);
        auto *name = new VLBucketTableItem(bucket.value(BucketNameKey).toString());
        // Taken before sorting, so it stays right wherever the row moves. With "b10" and "b2"
        // received in that order, sorting by name puts "b2" in row 0, still carrying index 1.
        name->setData(BucketIndexRole, row);
        const QDateTime created = bucket.value(BucketDateKey).toDateTime();
        auto *date = new VLBucketTableItem(created.isValid()
                                               ? QLocale().toString(created.toLocalTime(), QLocale::ShortFormat)
                                               : QString());
        date->setData(Qt::UserRole, created);
        m_bucketsTable->setItem(row, 0, name);
        m_bucketsTable->setItem(row, 1, date);
    }
    m_bucketsTable->setSortingEnabled(true);
}

void VLAmazonS3BucketBrowserPanel::selectBucketNamed(const QString &name)
{
    const qsizetype index = VLAmazonS3BucketRules::indexOfBucketNamed(m_buckets, name);
    if (index < 0)
        return;
    // The index found is a position in m_buckets, not a table row, so the row is searched for by
    // the index its name cell carries.
    for (int row = 0; row < m_bucketsTable->rowCount(); ++row)
        if (m_bucketsTable->item(row, 0)->data(BucketIndexRole).toInt() == index)
            m_bucketsTable->selectRow(row);
}

QVariantMap VLAmazonS3BucketBrowserPanel::currentBucket() const
{
    const QList<QTableWidgetItem *> selected = m_bucketsTable->selectedItems();
    if (selected.isEmpty())
        return {};
    // A selected cell may be in either column, but only column 0 carries the index, hence the
    // detour through the row.
    return m_buckets.value(m_bucketsTable->item(selected.first()->row(), 0)->data(BucketIndexRole).toInt());
}

// "Logs" differs from its lower-case form "logs" and is refused; the alert then leaves the panel
// open for another choice.
void VLAmazonS3BucketBrowserPanel::chooseBucket(const QVariantMap &bucket)
{
    if (!VLAmazonS3BucketRules::isChoosableBucketName(bucket.value(BucketNameKey).toString())) {
        VLAlert{tr("Velmor cannot use buckets with uppercase characters in their names."),
                tr("Choose or create another bucket with a lowercase name and try again."),
                {tr("OK")}}
            .runModal();
        return;
    }
    // Set before done(), because the caller of exec() and the completion handler both read
    // selectedBucket().
    m_selectedBucket = bucket;
    done(QDialog::Accepted);
    // done() comes first, so a sheet is already off the editor's window when the handler runs. The
    // exchange empties the member before the call: the handler runs once, and one stored by a new
    // showing from inside it is not wiped.
    if (m_completionHandler)
        std::exchange(m_completionHandler, nullptr)(QDialog::Accepted);
}

void VLAmazonS3BucketBrowserPanel::choose()
{
    chooseBucket(currentBucket());
}

void VLAmazonS3BucketBrowserPanel::tableDoubleClicked(int row)
{
    if (row < 0 || row >= m_bucketsTable->rowCount())
        return;
    // Held to the same rule as Choose: the connection cannot address a bucket with capitals.
    chooseBucket(m_buckets.value(m_bucketsTable->item(row, 0)->data(BucketIndexRole).toInt()));
}

void VLAmazonS3BucketBrowserPanel::cancel()
{
    // Stops a running request before the panel closes. Should the connection answer with
    // connectionDidCancel(), that only clears the status and does not lead back here.
    if (m_connection)
        m_connection->cancel();
    done(QDialog::Rejected);
    if (m_completionHandler)
        std::exchange(m_completionHandler, nullptr)(QDialog::Rejected);
}

void VLAmazonS3BucketBrowserPanel::newBucket()
{
    VLNewS3BucketPanel &panel = newBucketPanel();
    if (!panel.showNewBucketPanelForServer(m_server))
        return;
    const QString name = panel.defaultBucketName();
    // A name already in the list is selected instead of being sent to the server. The comparison
    // is exact, so it minds upper and lower case.
    if (VLAmazonS3BucketRules::indexOfBucketNamed(m_buckets, name) >= 0) {
        selectBucketNamed(name);
        return;
    }
    startCreatingBucket(name, panel.bucketLocation());
}

void VLAmazonS3BucketBrowserPanel::connectionDidOpen()
{
    setBusy(m_connection && m_connection->listingAllBuckets() ? tr("Fetching list of buckets...")
                                                              : tr("Creating bucket..."));
}

void VLAmazonS3BucketBrowserPanel::connectionDidEncounterError(const VLError &error)
{
    // Noted before the alert, since it both words the alert and decides what follows: a failed
    // listing closes the panel as cancelled, while a failed creation leaves it open with its list.
    const bool listing = m_connection && m_connection->listingAllBuckets();
    setBusy({});
    VLAlert{listing ? tr("An error occurred fetching the list of buckets.") : tr("The bucket could not be created."),
            error.localizedDescription(),
            {tr("OK")}}
        .runModal();
    if (listing)
        cancel();
}

void VLAmazonS3BucketBrowserPanel::connectionDidCancel()
{
    setBusy({});
}

void VLAmazonS3BucketBrowserPanel::didGetBuckets(const QList<QVariantMap> &buckets)
{
    setBusy({});
    // The table must be filled first: selectBucketNamed() looks in m_buckets and the rows. A
    // record whose bucket is not in the list leaves the table without a new selection.
    setBuckets(buckets);
    if (m_server)
        selectBucketNamed(m_server->bucket());
}

void VLAmazonS3BucketBrowserPanel::didCreateBucketWithName(const QString &)
{
    setBusy({});
    // The new bucket enters the table through a fresh listing, which replaces m_buckets and the
    // rows together, so the indexes in the rows keep matching.
    startListingBuckets();
}
