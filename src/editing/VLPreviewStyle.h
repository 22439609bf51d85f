#pragma once

#include "VLPreviewItemDict.h"

#include <QList>
#include <QString>

#include <memory>

class VLFeedItem;

// A look in which items are previewed: a folder of template files among the program's resources
// (":/Stylesheets/<name>"), or the built-in entry "iTunes", which has none. The styles are process-wide
// objects made once; a feed that chose none previews in the default style, "Default".
class VLPreviewStyle
{
public:
    enum PreviewKind : qint32 { FolderKind = 0, ITunesKind = 1 };

    // A folder style; whether it has a template is decided here, once.
    explicit VLPreviewStyle(const QString &path);
    // An entry without a folder.
    VLPreviewStyle(const QString &name, qint32 kind);

    // Every style, made on first use and kept for the life of the process: the folders, then "iTunes".
    static const QList<std::shared_ptr<VLPreviewStyle>> &allPreviewStyles();
    // The style named "Default"; none when no folder has that name.
    static std::shared_ptr<VLPreviewStyle> defaultStyle();

    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    qint32 previewKind() const { return m_previewKind; }
    bool hasTemplate() const { return m_hasTemplate; }

    QString stylesheetFilename() const;
    QString templateFilename() const;
    QString darkCSSFilename() const;
    // The address the pages use for a file of this style's folder.
    QUrl resourceURL(const QString &fileName) const;

    // The item's page: the filled template, or the built-in page when there is no template or it cannot be
    // read. Text values are escaped; the description is the item's own HTML.
    QString htmlForItem(const VLFeedItem &item, bool darkAppearance) const;
    QString templateHTMLForItem(const VLFeedItem &item, bool darkAppearance) const;
    QString defaultHTMLForItem(const VLFeedItem &item) const;

    static VLPreviewItemDict itemDictForItem(const VLFeedItem &item);

private:
    QString fileInFolder(const QString &fileName) const;
    QString templateHTMLFromText(const QString &text, const VLPreviewItemDict &dict,
                                 bool darkAppearance) const;

    QString m_name;
    QString m_path;
    qint32 m_previewKind = FolderKind;
    bool m_hasTemplate = false;
};
