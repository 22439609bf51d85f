/*
 * Gives the base class something concrete to store, find and read. The key table ties each stored
 * name to a getter and a setter, and the file address is made from a shared folder and the
 * object's identifier. Reads are counted on the way to the base class. A test must set the folder
 * before it asks for an address.
 */
#pragma once

#include "model/VLLibraryObject.h"

#include <QThread>

#include <atomic>

// A library object with a file of its own and a property of every kind, for the tests of the base class.
class VLTestRecord : public VLLibraryObject
{
public:
    static constexpr const char *Extension = ".vltest";
    // Folder of the records' files; each test sets its own.
    static inline QString folder;

    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    qint64 count() const { return m_count; }
    void setCount(qint64 count) { m_count = count; }
    bool flag() const { return m_flag; }
    void setFlag(bool flag) { m_flag = flag; }
    QUrl link() const { return m_link; }
    void setLink(const QUrl &link) { m_link = link; }
    QVariantMap info() const { return m_info; }
    void setInfo(const QVariantMap &info) { m_info = info; }

    QUrl libraryFileURL() const override
    {
        // The identifier serves as the file name, so two records in one folder do not share a
        // file.
        return QUrl::fromLocalFile(folder + QLatin1Char('/') + libraryObjectIdentifier() +
                                   QLatin1String(Extension));
    }

    bool readFromURL(const QUrl &url, VLError *error) override
    {
        // Noted before the base class reads, so a read that fails is counted too.
        lastReadThread = QThread::currentThread();
        ++readCount;
        return VLLibraryObject::readFromURL(url, error);
    }

    // Atomic because a read may happen on another thread while the test looks at the values.
    std::atomic<int> readCount{0};
    std::atomic<QThread *> lastReadThread{nullptr};

protected:
    const VLPropertyKeyTable &propertyKeys() const override
    {
        // Static, so the table is built once, at first use, and the returned reference stays
        // valid. The base table is passed in so that its keys are handled too.
        static const VLPropertyKeyTable table(
            &baseKeyTable(), {
                                 vlProperty("title", &VLTestRecord::title, &VLTestRecord::setTitle),
                                 vlProperty("count", &VLTestRecord::count, &VLTestRecord::setCount),
                                 vlProperty("flag", &VLTestRecord::flag, &VLTestRecord::setFlag),
                                 vlProperty("link", &VLTestRecord::link, &VLTestRecord::setLink),
                                 vlProperty("info", &VLTestRecord::info, &VLTestRecord::setInfo),
                             });
        return table;
    }

private:
    QString m_title;
    qint64 m_count = 0;
    bool m_flag = false;
    QUrl m_link;
    QVariantMap m_info;
};
