#pragma once

#include <QStringList>

// The genre names offered for media files, and the same names as the user reads them, index for index.
// Read from the "GenreList" resource on first use; names added later stay in memory. Main thread only.
class VLGenreList
{
public:
    static VLGenreList &sharedGenreList();

    const QStringList &genres() const { return m_genres; }
    const QStringList &localizedGenres() const { return m_localizedGenres; }

    qsizetype countOfGenres() const { return m_genres.size(); }
    QString objectInGenresAtIndex(qsizetype index) const { return m_genres.at(index); }
    void insertObjectInGenresAtIndex(const QString &genre, qsizetype index) { m_genres.insert(index, genre); }
    void removeObjectFromGenresAtIndex(qsizetype index) { m_genres.removeAt(index); }
    qsizetype countOfLocalizedGenres() const { return m_localizedGenres.size(); }
    QString objectInLocalizedGenresAtIndex(qsizetype index) const { return m_localizedGenres.at(index); }
    void insertObjectInLocalizedGenresAtIndex(const QString &genre, qsizetype index)
    {
        m_localizedGenres.insert(index, genre);
    }
    void removeObjectFromLocalizedGenresAtIndex(qsizetype index) { m_localizedGenres.removeAt(index); }

    // Whether the name is a genre or a localized genre.
    bool genreExists(const QString &genre) const;
    // Appends the name to both lists, even when it is there already.
    void addGenre(const QString &genre);
    // The genre whose localized name this is; a name not found comes back unchanged.
    QString genreForLocalizedGenre(const QString &localizedGenre) const;

private:
    VLGenreList();

    QStringList m_genres;
    QStringList m_localizedGenres;
};
