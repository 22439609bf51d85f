/*
 * Checks how an item editor's description field handles double clicks on tags, spelling marks,
 * Shift-Tab and dropped files. Each test starts from an empty description and a feed whose server
 * is a temporary folder, so an upload can be checked both as a file on disk and as markup in the
 * text. Most upload tests go through one helper that asks the editor whether it takes the drop,
 * performs it, confirms the settings and waits for the progress panel to go. The tests for a
 * vanished file and for cancelling make those calls themselves, because they must step in between
 * them.
 */
#include "VLItemEditorTestFixture.h"
#include "VLSpellingMarks.h"

#include "editing/ui/VLHTMLTextView.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "platform/VLUserDefaults.h"
#include "publishing/ui/VLFileUploadSettingsPanel.h"
#include "publishing/ui/VLUploadProgressPanel.h"
#include "servers/VLFileServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTest>

namespace {

// A feed published to a local folder with a web address, with images in a folder of their own, and an
// editor of its first item.
class VLItemEditorDescriptionTests : public VLItemEditorTestFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the library, the feed and its items used below
        // come from it.
        VLItemEditorTestFixture::SetUp();
        m_site = VLTest::makeTemporaryFolder();
        m_files = VLTest::makeTemporaryFolder();
        QDir(m_site).mkpath(u"pictures"_qs);
        QDir(m_site).mkpath(u"files"_qs);
        m_server = VLFileServer::fileServer();
        m_server->setName(u"Site"_qs);
        m_server->setPath(m_site);
        m_server->setWebAddress(QUrl(u"https://media.example.com/"_qs));
        m_library->addServer(m_server);
        m_feed->feedAttributes()->setServer(m_server);
        m_feed->feedAttributes()->setServerPath(u"files"_qs);
        m_feed->feedAttributes()->setImagesPath(u"pictures"_qs);
        // Emptied before the editor opens, so that later tests can compare the whole text with the
        // inserted markup alone.
        feedItem(u"one"_qs)->setDescriptionText(QString());
        m_editor = openEditor(feedItem(u"one"_qs));
    }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        return VLTest::writeFile(m_files, name, bytes);
    }

    QString writeImage(const QString &name, const QSize &size) const
    {
        const QString path = m_files + u'/' + name;
        QImage image(size, QImage::Format_RGB32);
        // A QImage built from a size starts with uninitialised pixels, so it is filled before
        // saving.
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // The caller owns the returned data, which has no parent; the tests hold it in a unique_ptr.
    static QMimeData *dropOf(const QStringList &paths)
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    // Drops the file on the description, confirms the settings sheet and waits for the upload's end.
    bool uploadThroughDrop(const QString &path)
    {
        std::unique_ptr<QMimeData> data(dropOf({path}));
        VLHTMLTextView *view = m_editor->descriptionView();
        // True means the text view should handle the drop itself, so the editor takes the file
        // only when this is false. The failure is recorded with ADD_FAILURE and a plain return,
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        if (m_editor->textViewShouldPerformDragOperation(view, data.get())) {
            ADD_FAILURE() << "left to the view";
            return false;
        }
        // The optional must hold true; an empty one would not compare equal.
        EXPECT_EQ(m_editor->textViewPerformDragOperation(view, data.get()), std::optional<bool>(true));
        if (!m_editor->uploadSettingsPanel() || !m_editor->uploadSettingsPanel()->isVisible()) {
            ADD_FAILURE() << "no settings sheet";
            return false;
        }
        m_editor->uploadSettingsPanel()->saveChanges();
        // The result tells only that the panel was gone within ten seconds, not that the upload
        // succeeded, so callers check the file and the text themselves. The wait ends at once if
        // the panel is hidden, so it relies on saveChanges having shown it already.
        return QTest::qWaitFor([this] { return !m_editor->uploadProgressPanel()->isVisible(); }, 10000);
    }

    QString text() const { return m_editor->descriptionView()->toPlainText(); }

    QString m_site;
    QString m_files;
    std::shared_ptr<VLFileServer> m_server;
    VLItemEditController *m_editor = nullptr;
};

TEST_F(VLItemEditorDescriptionTests, ADoubleClickOnTheOpeningBracketSelectsTheElement)
{
    VLHTMLTextView *view = m_editor->descriptionView();
    view->setPlainText(u"Intro <p>para <b>bold</b></p> end"_qs);
    view->setFocus();
    // Gives a point just right of the caret at a text position, so the click falls on the
    // character that follows. cursorRect is in viewport coordinates, which is why the clicks go to
    // the viewport and not to the view.
    const auto pointOf = [view](int position) {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        const QRect caret = view->cursorRect(cursor);
        return QPoint(caret.x() + 2, caret.center().y());
    };
    // Position 6 is the bracket of the opening p tag, after "Intro" and a space. The selection
    // must run past the nested b element to the matching closing tag.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(6));
    EXPECT_EQ(view->textCursor().selectedText(), u"<p>para <b>bold</b></p>"_qs);
    // Position 25 is the bracket of the closing p tag, where only the tag itself is selected.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(25));
    EXPECT_EQ(view->textCursor().selectedText(), u"</p>"_qs);

    // A single click, or a double click on a word, is the view's own.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(6));
    EXPECT_FALSE(view->textCursor().hasSelection());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pointOf(1));
    EXPECT_EQ(view->textCursor().selectedText(), u"Intro"_qs);
}

TEST_F(VLItemEditorDescriptionTests, SpellingMarksStayOutOfTagsAndShiftTabMovesToThePreviousField)
{
    // Copies the current default locale, so it must be taken before setDefault changes it.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(u"en_US"_qs));
    VLUserDefaults::standardUserDefaults().setObject(true, u"VLAutoCheckSpelling"_qs);
    VLHTMLTextView *view = m_editor->descriptionView();
    view->setPlainText(u"<p clas=\"wrnog\">Ths is fine</p>"_qs);
    view->updateSyntaxColoring();
    EXPECT_TRUE(view->isContinuousSpellCheckingEnabled());
    // Position 16 is the start of the misspelt "Ths" in the text. Positions 3 and 9 lie in the
    // attribute name and its value, both misspelt but inside the tag, and 23 starts the correct
    // word "fine".
    EXPECT_TRUE(VLTest::underlinedAt(*view, 16));
    EXPECT_FALSE(VLTest::underlinedAt(*view, 3));
    EXPECT_FALSE(VLTest::underlinedAt(*view, 9));
    EXPECT_FALSE(VLTest::underlinedAt(*view, 23));
    // The default and the locale are process-wide and would leak into other tests. The checks
    // above are EXPECTs, which do not return early, so this clean-up is reached even when one
    // fails.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(u"VLAutoCheckSpelling"_qs);
    QLocale::setDefault(previousLocale);

    view->setFocus();
    const QString before = view->toPlainText();
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->toPlainText(), before);
    // Asks the window for its focus widget, which does not depend on the window being active.
    QWidget *focused = m_editor->window()->focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, view);
    // Tests the TabFocus bit, so a widget with StrongFocus, which includes it, passes too.
    EXPECT_TRUE(focused->focusPolicy() & Qt::TabFocus);
}

TEST_F(VLItemEditorDescriptionTests, OnlyOneFileThatIsNoFolderIsTakenByTheEditor)
{
    const QString first = writeFile(u"a.pdf"_qs, "%PDF-1.4");
    const QString second = writeFile(u"b.pdf"_qs, "%PDF-1.4");
    VLHTMLTextView *view = m_editor->descriptionView();
    struct Case
    {
        const char *name;
        QStringList paths;
        bool leftToTheView;
    };
    for (const Case &testCase : {Case{"one file", {first}, false}, Case{"two files", {first, second}, true},
                                 Case{"a folder", {m_files}, true}}) {
        SCOPED_TRACE(testCase.name);
        std::unique_ptr<QMimeData> data(dropOf(testCase.paths));
        EXPECT_EQ(m_editor->textViewShouldPerformDragOperation(view, data.get()), testCase.leftToTheView);
    }
    // Data with text and no file URLs is left to the view as well.
    auto text = std::make_unique<QMimeData>();
    text->setText(u"words"_qs);
    EXPECT_TRUE(m_editor->textViewShouldPerformDragOperation(view, text.get()));
}

TEST_F(VLItemEditorDescriptionTests, ADroppedImageIsUploadedToTheImagesFolderAndInsertedWithItsSize)
{
    const QString image = writeImage(u"Photo One.png"_qs, QSize(40, 30));
    ASSERT_TRUE(uploadThroughDrop(image));
    // The name is read back from the upload, so the test does not depend on how the space in
    // "Photo One.png" is treated on the server. The alt text, in contrast, must keep the space.
    const QString name = m_editor->uploadProgressPanel()->fileUpload()->serverFilename();
    EXPECT_TRUE(QFile::exists(m_site + u"/pictures/"_qs + name)) << name.toStdString();
    // The encoded name may hold sequences such as %20, which a further arg call would take for a
    // place marker, so everything but the name is written out in the pattern.
    EXPECT_EQ(text(), u"<img src=\"https://media.example.com/pictures/%1\" alt=\"Photo One\" width=\"40\" height=\"30\"/>"_qs
                          .arg(QString::fromUtf8(QUrl::toPercentEncoding(name))));
}

TEST_F(VLItemEditorDescriptionTests, OtherFilesAreLinkedAndAppcastPagesGoInAsTheirAddress)
{
    const QString pdf = writeFile(u"notes.pdf"_qs, "%PDF-1.4\n");
    ASSERT_TRUE(uploadThroughDrop(pdf));
    EXPECT_TRUE(QFile::exists(m_site + u"/files/notes.pdf"_qs));
    EXPECT_EQ(text(), u"<a href=\"https://media.example.com/files/notes.pdf\">notes.pdf</a>"_qs);

    m_feed->setUseSparkleExtension(true);
    const QString page = writeFile(u"release.html"_qs, "<html><body>Notes</body></html>");
    // Puts the cursor after the first link, so the description is not empty when the page is
    // dropped. In that case the page is linked like any other file, even with the Sparkle
    // extension on.
    m_editor->descriptionView()->moveCursor(QTextCursor::End);
    ASSERT_TRUE(uploadThroughDrop(page));
    EXPECT_TRUE(text().endsWith(u"<a href=\"https://media.example.com/files/release.html\">release.html</a>"_qs))
        << text().toStdString();
    // With an empty description, the same page goes in as its bare address without a link.
    m_editor->descriptionView()->clear();
    ASSERT_TRUE(uploadThroughDrop(page));
    EXPECT_EQ(text(), u"https://media.example.com/files/release.html"_qs);
}

TEST_F(VLItemEditorDescriptionTests, AnUnreadableImageHasNoSizeAndAGoneFileInsertsNothing)
{
    const QString broken = writeFile(u"broken.png"_qs, "not an image at all");
    ASSERT_TRUE(uploadThroughDrop(broken));
    // The .png file still goes to the images folder and becomes an img element though its bytes
    // are no image; only width and height are left out.
    EXPECT_EQ(text(), u"<img src=\"https://media.example.com/pictures/broken.png\" alt=\"broken\"/>"_qs);

    m_editor->descriptionView()->clear();
    const QString gone = writeFile(u"gone.pdf"_qs, "%PDF");
    std::unique_ptr<QMimeData> data(dropOf({gone}));
    EXPECT_FALSE(m_editor->textViewShouldPerformDragOperation(m_editor->descriptionView(), data.get()));
    // Removed after the editor has agreed to take the drop, so the failure comes in the later
    // steps and must end in an alert with the text unchanged.
    QFile::remove(gone);
    m_editor->textViewPerformDragOperation(m_editor->descriptionView(), data.get());
    m_editor->uploadSettingsPanel()->saveChanges();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_editor->uploadProgressPanel()->isVisible(); }, 10000));
    EXPECT_EQ(text(), QString());
    EXPECT_FALSE(alerts.alerts.isEmpty());

    // A cancelled settings sheet uploads and inserts nothing.
    const QString kept = writeFile(u"kept.pdf"_qs, "%PDF");
    data.reset(dropOf({kept}));
    m_editor->textViewPerformDragOperation(m_editor->descriptionView(), data.get());
    m_editor->uploadSettingsPanel()->cancel();
    // Lets events already queued run, so that an upload or insertion started through them would
    // show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(m_site + u"/files/kept.pdf"_qs));
    EXPECT_EQ(text(), QString());
}

} // namespace
