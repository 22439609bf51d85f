/*
 * Extends the library window fixture with feeds built from a list of titles, a way to let queued
 * work run, and a count of feed saves. Stored list settings are cleared both before and after a
 * test, so none sees what another left. The save observer refers to this fixture, so it is added
 * after the base SetUp and removed before the base TearDown.
 */
#pragma once

#include "VLLibraryWindowTestFixture.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "librarywindow/VLItemsArrayController.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QCoreApplication>

// Feeds of items made in the library of the test, and counts of their file writes.
class VLItemsTestFixture : public VLLibraryWindowTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryWindowTestFixture::SetUp();
        forgetListDefaults();
        m_saveObserver = VLNotificationCenter::defaultCenter().addObserver(
            VLFeedDidSaveNotification, nullptr, [this](const VLNotification &) { ++m_feedWrites; });
    }

    void TearDown() override
    {
        VLNotificationCenter::defaultCenter().removeObserver(m_saveObserver);
        forgetListDefaults();
        VLLibraryWindowTestFixture::TearDown();
    }

    static void forgetListDefaults()
    {
        for (const char *key : {"PreviewOrientation", "ItemTableSortDescriptors", "VLAskBeforeRemovingItems",
                                "VLAlsoRemoveFromWeblog", "VLPortraitSplitView", "VLLandscapeSplitView",
                                "VLSeasonsSplitView", "LandscapeItemsTable", "ShowDatePublishedColumn",
                                "ShowAuthorColumn"})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    }

    // A loaded feed holding items titled by the list, in that order, each with a GUID of its title.
    std::shared_ptr<VLFeed> feedWithItems(const QStringList &titles, const QString &filename = QStringLiteral("list.xml"))
    {
        auto feed = placedFeed(*m_folder, filename, MinimalChannelFile);
        for (const QString &title : titles) {
            auto item = VLFeedItem::initWithFeed(feed);
            item->setTitle(title);
            // An untitled item still gets a GUID, but always the same one, so a list with two
            // empty titles would hold duplicate GUIDs.
            item->setGuid(title.isEmpty() ? QStringLiteral("untitled") : title);
            feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
        }
        feed->validate();
        // Building the feed must not be undoable in the test. Saves made while building do count
        // in m_feedWrites, so compare with its value after this call rather than with 0.
        undoManager().removeAllActions();
        settle();
        return feed;
    }

    // Lets queued saves, notifications and rearranging run.
    static void settle()
    {
        // Work run in one pass can queue more for the next, hence several passes.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }

    static QStringList titlesOf(const QList<std::shared_ptr<VLFeedItem>> &items)
    {
        QStringList titles;
        for (const std::shared_ptr<VLFeedItem> &item : items)
            titles.append(item->title());
        return titles;
    }

    int m_feedWrites = 0;

private:
    VLNotificationCenter::Token m_saveObserver = 0;
};
