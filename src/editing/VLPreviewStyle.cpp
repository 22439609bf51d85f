/*
 * Turns a feed item into an HTML preview page. The item's values are first gathered into one
 * structure, where the feed's extensions, the feed itself and weblog tags may replace or complete
 * the plain fields; that structure then fills either the style folder's template or the built-in
 * page. Text and link addresses are escaped where they are put into markup, while the description
 * goes in as HTML. The style list and the default style are made once and shared, but a folder's
 * template is read again for each page.
 */
#include "VLPreviewStyle.h"

#include "VLPlaceholderFill.h"
#include "VLPreviewScheme.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLStringHTMLParagraphs.h"
#include "platform/VLEngineResources.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace {

// Has to match a folder below StylesheetsFolder, or defaultStyle() finds nothing.
const QString DefaultStyleName = QStringLiteral("Default");
const QString StylesheetsFolder = QStringLiteral(":/Stylesheets");

QString previewText(const char *text)
{
    // The lookup goes by this context and the English text; when either has no match in the
    // translations, the English text is shown.
    return QCoreApplication::translate("VLPreviewStyle", text);
}

std::optional<QString> readTextFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives no value, which callers can tell apart from an empty
    // file.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString escapedAddress(const QUrl &url)
{
    // Percent-encoding keeps the "&" between query items, so the HTML escaping has to follow it
    // before the address can stand in an attribute.
    return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
}

// Both arguments have to be escaped already; they go into the markup as they are.
QString linked(const QString &address, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address, text);
}

QString previewSizeFileName()
{
    const QVariant stored =
        VLUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("VLPreviewSize"));
    // An unset size counts as 1, which has no file of its own. For 1 and for numbers outside 0 to
    // 4 the name is empty, and the template's size marker is left in place.
    switch (stored.isValid() ? stored.toLongLong() : 1) {
    case 0:
        return QStringLiteral("small.html");
    case 2:
        return QStringLiteral("large.html");
    case 3:
        return QStringLiteral("verylarge.html");
    case 4:
        return QStringLiteral("extralarge.html");
    default:
        return QString();
    }
}

QString dateSpan(const QDateTime &date)
{
    const QLocale locale;
    // Date and time are both taken from the local copy, so an item of 23:30 UTC shows 01:30 and
    // the next day's date two hours east of UTC.
    const QDateTime local = date.toLocalTime();
    return QStringLiteral("<span class=\"item_date\">%1 %2</span>")
        .arg(escaped(locale.toString(local.date(), QLocale::ShortFormat)),
             escaped(locale.toString(local.time(), QLocale::ShortFormat)));
}

QString categorySpan(const QList<std::shared_ptr<VLCategory>> &categories)
{
    QString span = QStringLiteral("<span class=\"item_category\">");
    bool first = true;
    for (const std::shared_ptr<VLCategory> &category : categories) {
        if (!first)
            span += QStringLiteral(", ");
        first = false;
        // Only web domains become links: a "javascript:" or "file:" domain stays text.
        const QUrl domain(category->domain());
        const QString scheme = domain.scheme().toLower();
        // The first test reads the domain as written, the second the parsed scheme: "httpx:a"
        // passes the first and fails the second.
        if (category->domain().startsWith(QLatin1String("http")) && (scheme == u"http" || scheme == u"https"))
            span += linked(escapedAddress(domain), escaped(category->name()));
        else
            span += escaped(category->name());
    }
    return span + QStringLiteral("</span>\n");
}

QString commentsSpan(const QUrl &comments)
{
    return QStringLiteral("<span class=\"item_comments\">") +
           linked(escapedAddress(comments), escaped(previewText("Comments"))) + QStringLiteral("</span>\n");
}

// The description in paragraph marks unless it brings its own.
QString wrappedDescription(const QString &description, const QString &lineEnd)
{
    QString text;
    // Start and end are tested separately, so a description that brings only one of the marks gets
    // the other. The line end goes between the description and an added closing mark.
    if (!description.startsWith(QLatin1String("<p>")))
        text += QStringLiteral("<p>");
    text += description + lineEnd;
    if (!description.endsWith(QLatin1String("</p>")))
        text += QStringLiteral("</p>");
    return text;
}

QString visibleTitle(const VLPreviewItemDict &dict)
{
    // A missing title and an empty one are treated alike here.
    const QString title = dict.title.value_or(QString());
    return title.isEmpty() ? previewText("No Title") : title;
}

} // namespace

// The last part of the path becomes the name: ":/Stylesheets/Default" is the style "Default".
VLPreviewStyle::VLPreviewStyle(const QString &path)
    : m_name(QFileInfo(path).fileName()), m_path(path), m_previewKind(FolderKind),
      m_hasTemplate(QFileInfo(path + QStringLiteral("/template.html")).isFile())
{
}

// The path stays empty and the template flag false, so htmlForItem() gives such a style the
// built-in page.
VLPreviewStyle::VLPreviewStyle(const QString &name, qint32 kind) : m_name(name), m_previewKind(kind) {}

const QList<std::shared_ptr<VLPreviewStyle>> &VLPreviewStyle::allPreviewStyles()
{
    static const QList<std::shared_ptr<VLPreviewStyle>> styles = [] {
        // Has to come before the folders are listed: the list is kept for the whole process, so a
        // folder not found now never appears.
        VLEngineResources::ensureRegistered();
        QList<std::shared_ptr<VLPreviewStyle>> list;
        QDirIterator folders(StylesheetsFolder, QDir::Dirs | QDir::NoDotAndDotDot);
        while (folders.hasNext())
            list.append(std::make_shared<VLPreviewStyle>(folders.next()));
        list.append(std::make_shared<VLPreviewStyle>(QStringLiteral("iTunes"), ITunesKind));
        return list;
    }();
    return styles;
}

std::shared_ptr<VLPreviewStyle> VLPreviewStyle::defaultStyle()
{
    // A miss is kept as well as a hit: without a folder of that name this stays null until the
    // process ends.
    static const std::shared_ptr<VLPreviewStyle> style = [] {
        std::shared_ptr<VLPreviewStyle> found;
        for (const std::shared_ptr<VLPreviewStyle> &candidate : allPreviewStyles())
            if (candidate->previewKind() == FolderKind && candidate->name() == DefaultStyleName)
                found = candidate;
        return found;
    }();
    return style;
}

QString VLPreviewStyle::fileInFolder(const QString &fileName) const
{
    // Without a folder the result is empty, not a path such as "/template.html" at the root of the
    // file system.
    return m_path.isEmpty() ? QString() : m_path + QLatin1Char('/') + fileName;
}

QString VLPreviewStyle::stylesheetFilename() const
{
    return fileInFolder(QStringLiteral("stylesheet.css"));
}

QString VLPreviewStyle::templateFilename() const
{
    return fileInFolder(QStringLiteral("template.html"));
}

QString VLPreviewStyle::darkCSSFilename() const
{
    // Its content is pasted into the template in place of a marker, whereas the style sheet is
    // linked by its address.
    return fileInFolder(QStringLiteral("dark.html"));
}

QUrl VLPreviewStyle::resourceURL(const QString &fileName) const
{
    // A resource folder ":/Stylesheets/Default" is served as "/Stylesheets/Default".
    QString folder = m_path;
    // Drops the colon and the slash, since VLPreviewScheme::resourceURL() puts a leading slash
    // back itself.
    if (folder.startsWith(QLatin1String(":/")))
        folder = folder.mid(2);
    return VLPreviewScheme::resourceURL(folder + QLatin1Char('/') + fileName);
}

QString VLPreviewStyle::htmlForItem(const VLFeedItem &item, bool darkAppearance) const
{
    // The appearance reaches the template page only; the built-in page is the same in light and
    // dark.
    return m_hasTemplate ? templateHTMLForItem(item, darkAppearance) : defaultHTMLForItem(item);
}

VLPreviewItemDict VLPreviewStyle::itemDictForItem(const VLFeedItem &item)
{
    VLPreviewItemDict dict;
    // Only a null string makes a value absent. An empty one stays present, which is why the page
    // code tests the title and the description for emptiness as well, and why an empty source is
    // not replaced by the feed's title below.
    const auto nonEmpty = [](const QString &text) {
        return text.isNull() ? std::nullopt : std::optional(text);
    };
    dict.title = nonEmpty(item.title());
    if (item.link().isValid())
        dict.link = item.link();
    dict.author = nonEmpty(item.author());
    if (item.pubDate().isValid())
        dict.pubDate = item.pubDate();
    if (!item.categories().isEmpty())
        dict.categories = item.categories();
    dict.descriptionText = nonEmpty(item.descriptionText());
    if (item.comments().isValid())
        dict.comments = item.comments();
    dict.enclosure = item.enclosure();
    dict.source = nonEmpty(item.source());
    if (item.sourceURL().isValid())
        dict.sourceURL = item.sourceURL();

    const std::shared_ptr<VLFeed> feed = item.feed();
    // The feed's switch decides, not the presence of data: without a feed, or with the extension
    // off, the item's podcast values are ignored.
    if (feed && feed->useiTunesExtension()) {
        // The encoded content replaces the item's description. The podcast summary only stands in
        // when the description is still empty after that, so an item with a description and a
        // summary but no encoded content keeps its description.
        const auto &content = item.contentAttributes();
        if (content && !content->encoded().isEmpty())
            dict.descriptionText = content->encoded();
        const auto &podcast = item.iTunesAttributes();
        if (dict.descriptionText.value_or(QString()).isEmpty() && podcast && !podcast->summary().isEmpty())
            dict.descriptionText = VLString::stringByAddingHTMLParagraphsAndLineBreaks(podcast->summary());
        if (podcast && !podcast->title().isEmpty())
            dict.title = podcast->title();
    }
    if (feed && feed->useDublinCoreExtension()) {
        const auto &dublinCore = item.dublinCoreAttributes();
        if (dublinCore && !dublinCore->creator().isEmpty())
            dict.author = dublinCore->creator();
    }
    // The feed stands in only for an item that names no source. After this step the source is
    // present in every case, with "Untitled Feed" as the last resort, but its address may still be
    // absent.
    if (!dict.source) {
        const QString feedTitle = feed ? feed->title() : QString();
        dict.source = feedTitle.isEmpty() ? previewText("Untitled Feed") : feedTitle;
        if (feed && feed->link().isValid())
            dict.sourceURL = feed->link();
    }
    const auto &weblog = item.weblogAttributes();
    if (weblog && !weblog->tags().isEmpty()) {
        // Starts from the item's own categories, so the tags follow them. Nothing is merged: a tag
        // that repeats a category's name is listed twice.
        QList<std::shared_ptr<VLCategory>> categories = item.categories();
        for (const QString &tag : weblog->tags())
            categories.append(VLCategory::categoryWithName(tag, QString()));
        dict.categories = categories;
    }
    return dict;
}

QString VLPreviewStyle::templateHTMLForItem(const VLFeedItem &item, bool darkAppearance) const
{
    // The template flag dates from the making of the style, and this method can also be called
    // directly on a style without a template, so a failed read has to lead to the built-in page.
    const std::optional<QString> text = readTextFile(templateFilename());
    if (!text)
        return defaultHTMLForItem(item);
    return templateHTMLFromText(*text, itemDictForItem(item), darkAppearance);
}

QString VLPreviewStyle::templateHTMLFromText(const QString &text, const VLPreviewItemDict &dict,
                                             bool darkAppearance) const
{
    // A marker missing from this list stays in the page as it stands, while one listed with an
    // empty value disappears. Values are inserted unchanged, so whatever needs escaping is escaped
    // before it is appended.
    VLPlaceholderFill::Replacements replacements;
    if (QFileInfo(stylesheetFilename()).isFile())
        replacements.append({QStringLiteral("[[stylesheet]]"),
                             resourceURL(QStringLiteral("stylesheet.css")).toString(QUrl::FullyEncoded)});
    const QString sizeFile = previewSizeFileName();
    if (!sizeFile.isEmpty())
        if (const std::optional<QString> sizeCSS = readTextFile(fileInFolder(sizeFile)))
            replacements.append({QStringLiteral("<!-- VL_SIZE_CSS -->"), *sizeCSS});
    // The marker's spelling is the one the style folders use.
    const QString darkMarker = QStringLiteral("<!-- VL_ADDITONAL_CSS -->");
    // Light appearance removes the marker. In dark appearance a style without a readable dark file
    // keeps it, which shows nothing because the marker is an HTML comment.
    if (!darkAppearance)
        replacements.append({darkMarker, QString()});
    else if (const std::optional<QString> darkCSS = readTextFile(darkCSSFilename()))
        replacements.append({darkMarker, *darkCSS});

    const QString title = escaped(visibleTitle(dict));
    replacements.append({QStringLiteral("[[item_title]]"),
                         dict.link ? linked(escapedAddress(*dict.link), title) + QLatin1Char('\n') : title});
    replacements.append(
        {QStringLiteral("[[item_author]]"),
         dict.author ? QStringLiteral("<span class=\"item_author\">%1</span>").arg(escaped(*dict.author))
                     : QString()});
    replacements.append(
        {QStringLiteral("[[item_date]]"), dict.pubDate ? dateSpan(*dict.pubDate) : QString()});
    replacements.append({QStringLiteral("[[item_category]]"), dict.categories && !dict.categories->isEmpty()
                                                                  ? categorySpan(*dict.categories)
                                                                  : QString()});
    const QString description = dict.descriptionText.value_or(QString());
    // An empty description still puts an empty paragraph into the template; the built-in page
    // leaves the whole element out instead.
    replacements.append({QStringLiteral("[[item_description]]"),
                         description.isEmpty() ? QStringLiteral("<p></p>")
                                               : QStringLiteral("<div class=\"item_description\">\n") +
                                                     wrappedDescription(description, QStringLiteral("\n")) +
                                                     QStringLiteral("</div>\n")});
    replacements.append(
        {QStringLiteral("[[item_comments]]"), dict.comments ? commentsSpan(*dict.comments) : QString()});
    // The template chooses the form by its marker: [[item_source]] links the name when there is an
    // address, [[item_sourceText]] never does.
    QString source;
    QString sourceText;
    if (dict.source) {
        const QString name = escaped(*dict.source);
        source = QStringLiteral("<span class=\"item_source\">") +
                 (dict.sourceURL ? linked(escapedAddress(*dict.sourceURL), name) : name) +
                 QStringLiteral("</span>");
        sourceText = QStringLiteral("<span class=\"item_source\">") + name + QStringLiteral("</span>");
    }
    // The order of these two does not matter: the closing brackets keep either marker from being
    // the beginning of the other.
    replacements.append({QStringLiteral("[[item_sourceText]]"), sourceText});
    replacements.append({QStringLiteral("[[item_source]]"), source});
    return VLPlaceholderFill::fill(text, replacements);
}

QString VLPreviewStyle::defaultHTMLForItem(const VLFeedItem &item) const
{
    const VLPreviewItemDict dict = itemDictForItem(item);
    QString page =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                       "<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n");
    // The head takes the title as it is, even empty; only the body falls back to "No Title".
    page += QStringLiteral("<title>%1</title>\n").arg(escaped(dict.title.value_or(QString())));
    // The link is written without a look at whether the file exists, whereas the template code
    // tests for it first.
    page +=
        QStringLiteral("<link href=\"%1\" type=\"text/css\" rel=\"stylesheet\">\n")
            .arg(resourceURL(QStringLiteral("stylesheet.css")).toString(QUrl::FullyEncoded).toHtmlEscaped());
    page += QStringLiteral("</head>\n<body>\n<div class=\"item_title\">");
    const QString title = escaped(visibleTitle(dict));
    page += (dict.link ? linked(escapedAddress(*dict.link), title) : title) + QLatin1Char('\n');
    page += QStringLiteral("</div>\n");
    const QString description = dict.descriptionText.value_or(QString());
    if (!description.isEmpty())
        page += QStringLiteral("<div class=\"item_description\">") +
                wrappedDescription(description, QString()) + QStringLiteral("</div>\n");
    // An empty author counts as none here, whereas a template gets an empty span for it.
    const QString author = dict.author.value_or(QString());
    const bool hasCategories = dict.categories && !dict.categories->isEmpty();
    // The comments link alone does not open the byline: an item with a comments address but no
    // date, author or category shows no link to them.
    if (dict.pubDate || !author.isEmpty() || hasCategories) {
        page += QStringLiteral("<div class=\"item_byline\">");
        if (dict.pubDate)
            page += dateSpan(*dict.pubDate);
        if (!author.isEmpty())
            page += QStringLiteral("<span class=\"item_author\">%1</span>").arg(escaped(author));
        if (hasCategories)
            page += categorySpan(*dict.categories);
        if (dict.comments)
            page += commentsSpan(*dict.comments);
        page += QStringLiteral("</div>\n");
    }
    // The item's source and enclosure are not shown on this page.
    page += QStringLiteral("</body>\n</html>\n");
    return page;
}
