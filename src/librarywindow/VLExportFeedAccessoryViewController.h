#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;

class QLabel;
class VLFeed;

// The format chooser inside the export dialog: an RSS XML file (0) or a feed document with the settings
// needed to publish it (1). A switch changes the allowed file types, and the proposed name as long as the
// user has not typed another. The format starts as last chosen ("LastUsedFeedExportFormat").
class VLExportFeedAccessoryViewController : public QWidget
{
    Q_OBJECT

public:
    static const QString LastUsedFeedExportFormatKey; // "LastUsedFeedExportFormat"

    explicit VLExportFeedAccessoryViewController(QWidget *parent = nullptr);

    quint64 exportFormat() const { return m_exportFormat; }
    void setExportFormat(quint64 format);
    const std::shared_ptr<VLFeed> &feed() const { return m_feed; }
    // Proposes the format's name for the feed in the dialog.
    void setFeed(const std::shared_ptr<VLFeed> &feed);
    QFileDialog *savePanel() const { return m_savePanel; }
    void setSavePanel(QFileDialog *panel) { m_savePanel = panel; }

    QString nameFieldStringValueForFormat() const;
    QStringList allowableFileTypesForExportFormat() const;
    QString formatDescription() const;
    QComboBox *formatPopUp() const { return m_formatPopUp; }

    // The name in the dialog's name field.
    static QString nameInSavePanel(const QFileDialog *panel);

private:
    void applyAllowedFileTypes();

    quint64 m_exportFormat = 0;
    std::shared_ptr<VLFeed> m_feed;
    QPointer<QFileDialog> m_savePanel;
    QComboBox *m_formatPopUp;
    QLabel *m_descriptionLabel;
};
