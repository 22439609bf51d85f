#pragma once

#include "../model/VLLibraryTestFixture.h"

#include "VLPendingSheets.h"
#include "VLItemEditorCleanup.h"
#include "VLScriptedAlerts.h"

#include "controls/VLWindowCloseNotifications.h"
#include "editors/VLItemCategoriesController.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "model/VLFeedItem.h"

#include <QCoreApplication>
#include <QPointer>

// A library with a loaded feed of three items, the editor registry, and questions answered by the test:
// window-modal ones wait in `sheets`, modal ones are answered at once by `alerts`.
class VLItemEditorTestFixture : public VLLibraryTestFixture
{
protected:
    static inline const QByteArray ThreeItemFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Show</title><link>https://example.com/</link>
<description>Episodes</description>
<item><title>One</title><link>https://example.com/1</link><description>First</description><guid>one</guid></item>
<item><title>Two</title><link>https://example.com/2</link><description>Second</description><guid>two</guid></item>
<item><title>Three</title><link>https://example.com/3</link><description>Third</description><guid>three</guid></item>
</channel></rss>
)";

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        VLFeedItem::registerArchivedClasses();
        m_library = installNewLibrary(true);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*m_shows, QStringLiteral("show.xml"), ThreeItemFeed);
        VLUserDefaults::standardUserDefaults().setObject(true, VLItemEditController::SuppressWindowCascadeKey);
    }

    void TearDown() override
    {
        VLTest::closeAllItemEditors();
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLItemEditController::SuppressWindowCascadeKey);
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLItemEditController::AskWhenSavingKey);
        VLLibraryTestFixture::TearDown();
    }

    static VLItemEditManager &editManager() { return VLItemEditManager::sharedManager(); }
    std::shared_ptr<VLFeedItem> feedItem(const QString &guid) const { return m_feed->itemWithGUID(guid); }

    // An editor of the item with its window shown, as the library window opens one.
    VLItemEditController *openEditor(const std::shared_ptr<VLFeedItem> &item)
    {
        VLItemEditController *editor = editManager().editorForItem(item);
        editor->showWindow();
        return editor;
    }

    // One change group of the edited item, as typing into the title field makes it, with the group closed.
    static void editTitle(VLItemEditController &editor, const QString &title)
    {
        editor.item()->setTitle(title);
        QCoreApplication::processEvents();
        editor.waitForDraftWrites();
    }

    QString draftPath(const VLItemEditController &editor) const
    {
        return m_feed->draftsFolderURL().toLocalFile() + u'/' + editor.item()->draftFilename();
    }

    VLScriptedAlerts alerts{0};
    VLPendingSheets sheets;
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
    std::shared_ptr<VLFeed> m_feed;
};
