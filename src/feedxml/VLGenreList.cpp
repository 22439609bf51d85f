/*
 * Loads the genre names once into two parallel lists and translates between them by position.
 */
#include "VLGenreList.h"

#include "model/VLApplicationResources.h"
#include "platform/VLError.h"
#include "platform/VLLog.h"

#include <QCoreApplication>

VLGenreList &VLGenreList::sharedGenreList()
{
    // Built on the first call, so the translations are those installed at that moment.
    static VLGenreList list;
    return list;
}

VLGenreList::VLGenreList()
{
    VLError error;
    const QVariantList names =
        VLApplicationResources::propertyListResource(QStringLiteral("GenreList"), &error).toList();
    if (!error.isNull())
        VLLog::log("Unable to read the genre list: %@", error.toString());
    for (const QVariant &name : names) {
        const QString genre = name.toString();
        // Each name goes into both lists in the same pass, since genreForLocalizedGenre relies on
        // equal positions.
        m_genres.append(genre);
        m_localizedGenres.append(QCoreApplication::translate("Genres", genre.toUtf8().constData()));
    }
}

bool VLGenreList::genreExists(const QString &genre) const
{
    return m_genres.contains(genre) || m_localizedGenres.contains(genre);
}

void VLGenreList::addGenre(const QString &genre)
{
    m_genres.append(genre);
    m_localizedGenres.append(genre);
}

// Equal text finds the name, whichever string object holds it.
QString VLGenreList::genreForLocalizedGenre(const QString &localizedGenre) const
{
    // The first match wins when two genres share a translation; indexOf answers -1 for none.
    const qsizetype index = m_localizedGenres.indexOf(localizedGenre);
    return index >= 0 ? m_genres.at(index) : localizedGenre;
}
