/*
 * Keeps a save dialog in step with the chosen export format. Each choice goes through
 * setExportFormat, which stores the number here and in the user defaults, then refreshes the combo
 * box and the description. With a dialog attached it goes on to the filter, the suffix and the
 * proposed name. The constructor takes the same path with the stored number, when there is no
 * dialog or feed yet. Call setSavePanel before setFeed: setFeed proposes a name only to a dialog
 * that is already attached.
 */
#include "VLExportFeedAccessoryViewController.h"

#include "model/VLFeed.h"
#include "model/VLStringFileNames.h"
#include "platform/VLUserDefaults.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

const QString VLExportFeedAccessoryViewController::LastUsedFeedExportFormatKey =
    QStringLiteral("LastUsedFeedExportFormat");

namespace {

// Cuts at the last dot, so "news.old.xml" gives "news.old". A dot in first place does not count:
// ".xml" stays whole instead of becoming empty.
QString exportNameWithoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

VLExportFeedAccessoryViewController::VLExportFeedAccessoryViewController(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QFormLayout(this);
    m_formatPopUp = new QComboBox(this);
    m_formatPopUp->setObjectName(QStringLiteral("exportFormat"));
    m_formatPopUp->addItem(tr("RSS Feed"), 0);
    m_formatPopUp->addItem(tr("Velmor Feed Document"), 1);
    layout->addRow(tr("Format:"), m_formatPopUp);
    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setWordWrap(true);
    layout->addRow(m_descriptionLabel);
    // activated comes from the user's choice alone, so the setCurrentIndex call in setExportFormat
    // does not lead back here.
    connect(m_formatPopUp, &QComboBox::activated, this,
            [this](int index) { setExportFormat(m_formatPopUp->itemData(index).toULongLong()); });

    const QVariant stored =
        VLUserDefaults::standardUserDefaults().objectForKey(LastUsedFeedExportFormatKey);
    // Without a stored value the format is 0, and this call writes that 0 to the defaults.
    setExportFormat(stored.isValid() ? stored.toULongLong() : 0);
}

void VLExportFeedAccessoryViewController::setExportFormat(quint64 format)
{
    // Must run before m_exportFormat changes, since the proposal is built from it. The comparison
    // below needs the old format's name to tell an untouched field from a typed one.
    const QString previousProposal = exportNameWithoutExtension(nameFieldStringValueForFormat());
    m_exportFormat = format;
    VLUserDefaults::standardUserDefaults().setObject(qint64(format), LastUsedFeedExportFormatKey);
    // For a number the list lacks, findData gives -1 and the combo box keeps its selection.
    const int index = m_formatPopUp->findData(format);
    if (index >= 0)
        m_formatPopUp->setCurrentIndex(index);
    m_descriptionLabel->setText(formatDescription());
    if (!m_savePanel)
        return;
    // Taken before the filter changes, which may change the name field's text.
    const QString current = exportNameWithoutExtension(nameInSavePanel(m_savePanel));
    applyAllowedFileTypes();
    // A name the user typed stays; only the untouched proposal follows the format.
    if (current == previousProposal)
        m_savePanel->selectFile(nameFieldStringValueForFormat());
}

void VLExportFeedAccessoryViewController::setFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_feed = feed;
    if (feed && m_savePanel) {
        applyAllowedFileTypes();
        m_savePanel->selectFile(nameFieldStringValueForFormat());
    }
}

QString VLExportFeedAccessoryViewController::nameFieldStringValueForFormat() const
{
    if (!m_feed)
        return {};
    switch (m_exportFormat) {
    case 0:
        return QFileInfo(m_feed->filename()).fileName();
    case 1:
        // The name is the user's display name: "AC/DC News" must not become "DC News".
        return VLString::stringSanitizedForFileName(m_feed->name()) + QStringLiteral(".vlfeed");
    default:
        return {};
    }
}

QStringList VLExportFeedAccessoryViewController::allowableFileTypesForExportFormat() const
{
    switch (m_exportFormat) {
    case 0:
        return VLFeed::XMLFileTypes();
    case 1:
        return {QStringLiteral("vlfeed")};
    default:
        return {};
    }
}

QString VLExportFeedAccessoryViewController::formatDescription() const
{
    switch (m_exportFormat) {
    case 0:
        return tr("Exports an RSS feed as a single XML file with all content, whether or not items are due to be "
                  "published.");
    case 1:
        return tr("Exports a file containing the XML feed and all settings required to publish the feed.");
    default:
        return {};
    }
}

QString VLExportFeedAccessoryViewController::nameInSavePanel(const QFileDialog *panel)
{
    // Qt's own dialog names its line edit "fileNameEdit". A native dialog has no such child, so
    // the name then comes from the first selected file, or is empty without one.
    if (const auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        return field->text();
    return QFileInfo(panel->selectedFiles().value(0)).fileName();
}

void VLExportFeedAccessoryViewController::applyAllowedFileTypes()
{
    const QStringList types = allowableFileTypesForExportFormat();
    QStringList patterns;
    for (const QString &type : types)
        patterns << QStringLiteral("*.") + type;
    m_savePanel->setNameFilter(m_exportFormat == 1 ? tr("Velmor Feed Document (%1)").arg(patterns.join(u' '))
                                                   : tr("RSS Feed (%1)").arg(patterns.join(u' ')));
    // The first type doubles as the suffix for names typed without one: "vlfeed" for format 1,
    // whose pattern is "*.vlfeed".
    m_savePanel->setDefaultSuffix(types.value(0));
}
