/*
 * Rebuilds the text in slices: the scan stops at each "<", and where a form name follows, the
 * stretch since the last replacement goes to the result with "div" behind it, so the rest of the
 * tag is copied as it stands.
 */
#include "VLFormTagReplacement.h"

namespace {

// "form" in any ASCII case: setting the 0x20 bit lowers an ASCII capital and maps nothing else onto
// these letters.
bool isFormTagNameAt(const QString &html, qsizetype at)
{
    static constexpr char16_t name[] = u"form";
    // Keeps the four reads below inside the text.
    if (html.size() - at < 4)
        return false;
    for (int n = 0; n < 4; ++n)
        if ((html.at(at + n).unicode() | 0x20) != name[n])
            return false;
    return true;
}

bool endsFormTagName(const QString &html, qsizetype at)
{
    if (at == html.size())
        return true;
    switch (html.at(at).unicode()) {
    case u'\t':
    case u'\n':
    case u'\f':
    case u'\r':
    case u' ':
    case u'/':
    case u'>':
        return true;
    default:
        return false;
    }
}

} // namespace

namespace VLFormTagReplacement {

QString stringByReplacingFormTags(const QString &html)
{
    // Spares text without the word the scan and the copy.
    if (!html.contains(QLatin1String("form"), Qt::CaseInsensitive))
        return html;
    QString result;
    qsizetype copied = 0;
    for (qsizetype open = html.indexOf(u'<'); open >= 0; open = html.indexOf(u'<', open + 1)) {
        qsizetype name = open + 1;
        if (name < html.size() && html.at(name) == u'/')
            ++name;
        if (!isFormTagNameAt(html, name) || !endsFormTagName(html, name + 4))
            continue;
        // For "</FORM>" the name starts at 2: "</" is copied, "div" added, and copying resumes at
        // 6 with ">".
        result += QStringView(html).mid(copied, name - copied);
        result += QLatin1String("div");
        copied = name + 4;
    }
    // A replacement leaves this at 5 or more, so 0 means that none was made.
    if (copied == 0)
        return html;
    result += QStringView(html).mid(copied);
    return result;
}

} // namespace VLFormTagReplacement
