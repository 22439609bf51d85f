/*
 * Follows an image from text to typed fields and back. XML events fill the fields, the fields
 * write HTML or Markdown, and the sheets move them between a text view, the stored recent items
 * and a web server. The parser and field tests need no window. The panel tests show a view, call
 * insertImage() and find the sheet as the view's child. Alerts, log-in prompts and the file
 * chooser are answered by scripted code installed before the panel asks. User defaults outlive a
 * test, so those that depend on stored values remove them before the sheet opens.
 */
#include "controls/VLActionButton.h"
#include "controls/VLOpenPanel.h"
#include "editing/VLHTMLImageAlignmentTransformer.h"
#include "editing/VLRecentItems.h"
#include "editing/ui/VLHTMLImagePanel.h"
#include "editing/ui/VLHTMLTextView.h"
#include "editing/ui/VLHTMLTextViewDelegate.h"
#include "editing/ui/VLMarkdownImagePanel.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "editing/VLHTMLImageFields.h"
#include "platform/VLError.h"
#include "platform/VLXMLEventParser.h"

#include "VLApacheServer.h"
#include "VLScriptedAlerts.h"
#include "VLScriptedCredentials.h"
#include "VLTestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QTest>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Shows the view and its image sheet for an empty selection.
VLHTMLImagePanel *openImageSheet(VLHTMLTextView &view)
{
    view.show();
    view.insertImage();
    // The sheet is a child of the view, which therefore owns it: the pointer is good only as long
    // as the view lives. It is null when no sheet of this type exists, so callers assert it first.
    return view.findChild<VLHTMLImagePanel *>();
}

// Starts from fresh fields on each call, so text that holds no image shows up as fields still at
// their defaults.
VLHTMLImageFields parsedImage(const QString &text)
{
    VLHTMLImageFields image;
    image.parseText(text);
    return image;
}

} // namespace

TEST(VLXMLEventParser, ReportsElementStartsUntilStoppedWithoutExpandingEntities)
{
    QStringList names;
    VLError error;
    EXPECT_TRUE(VLXMLEventParser::parse(
        "<a x=\"1\"><b/><c/></a>",
        [&names](const VLXMLEventParser::ElementStart &element) {
            names.append(element.name);
            // Returning false at b ends the parse before c is reported, which leaves a and b in
            // the list. Such a stop still returns true, so callers can tell it from malformed
            // input.
            return element.name != QLatin1String("b");
        },
        &error));
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // A declared entity is never substituted into an attribute.
    QString alt;
    // Expanded, x would be 16 characters, y eight times that, 128, and the alt text three times
    // that, 384. Any run of x in alt would betray a substitution. The parse result is not checked,
    // since the test concerns the attribute text alone.
    VLXMLEventParser::parse(
        "<!DOCTYPE img [<!ENTITY x \"xxxxxxxxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;&x;&x;&x;\">]>"
        "<img src=\"a.png\" alt=\"&y;&y;&y;\"/>",
        [&alt](const VLXMLEventParser::ElementStart &element) {
            for (const auto &[name, value] : element.attributes) {
                if (name == QLatin1String("alt"))
                    alt = value;
            }
            return false;
        },
        nullptr);
    EXPECT_FALSE(alt.contains(QLatin1String("xxxx")));

    // Here the handler never stops the parse, so the failure comes from the markup itself: b is
    // still open when a is closed.
    EXPECT_FALSE(VLXMLEventParser::parse("<a><b></a>", [](const auto &) { return true; }, &error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSXMLParserErrorDomain"));
}

TEST(VLHTMLImageFields, ReadsASelectedImageAndWritesItBack)
{
    // The input is deliberately untidy: capitals in the tag and in Height, a unit in the height,
    // shuffled style declarations and no closing slash. The fields must still come out as plain
    // numbers and colours.
    VLHTMLImageFields image = parsedImage(QStringLiteral(
        "<IMG class=\"wide\" src=\"http://e.example/p/photo.jpg\" Height=\"100px\" width=\"200\" title=\"T\" "
        "style=\"margin: 4px; border-color: #00ff00; border-style: solid; float: right; border-width: 2px\" "
        "srcset=\"a.jpg 2x\">"));
    EXPECT_EQ(image.src, QUrl(QStringLiteral("http://e.example/p/photo.jpg")));
    // An image without alt text ends with none, whatever the file name.
    EXPECT_TRUE(image.alt.isEmpty());
    EXPECT_EQ(image.title, QStringLiteral("T"));
    EXPECT_EQ(image.height, 100);
    EXPECT_EQ(image.width, 200);
    EXPECT_EQ(image.floatStyle, QStringLiteral("right"));
    EXPECT_EQ(image.border, 2);
    EXPECT_EQ(image.borderStyle, QStringLiteral("solid"));
    EXPECT_EQ(image.borderColor, QColor(0, 255, 0));
    EXPECT_EQ(image.margin, 4);
    EXPECT_EQ(image.padding, 0);
    image.alt = QStringLiteral("A photo");
    // The writer sets the order, not the source: address, alt, title, height, width, style, then
    // the attributes without a field of their own, class and srcset, in the order they were read.
    // Names that have a field come out in lower case and 100px as 100.
    EXPECT_EQ(image.imageTag().HTMLString(),
              QStringLiteral("<img src=\"http://e.example/p/photo.jpg\" alt=\"A photo\" title=\"T\" height=\"100\" "
                             "width=\"200\" style=\"float: right; border-width: 2px; border-style: solid; "
                             "border-color: #00ff00; margin: 4px;\" class=\"wide\" srcset=\"a.jpg 2x\"/>"));

    // What the fields cannot hold is written back as it was.
    const VLHTMLImageFields kept = parsedImage(QStringLiteral(
        "<img src=\"a.png\" alt=\"a\" style=\"margin: 4px 8px; border-color: red; margin-top: 3px; color: blue\"/>"));
    // A margin of two lengths does not fit the single number, and the named colour is not taken
    // into the colour field. Both fields stay at their defaults, and the declarations survive as
    // text in their old order.
    EXPECT_EQ(kept.margin, 0);
    EXPECT_FALSE(kept.borderColor.isValid());
    EXPECT_EQ(kept.styleText(), QStringLiteral("margin: 4px 8px; border-color: red; margin-top: 3px; color: blue;"));

    // Anything but an img leaves the fields alone.
    for (const char *text : {"<p>x</p>", "plain text", "<img src=", ""}) {
        // The cases include an img cut off inside its first attribute and an empty text. Neither
        // may leave a half-read address or a stray attribute behind.
        const VLHTMLImageFields other = parsedImage(QString::fromUtf8(text));
        EXPECT_TRUE(other.src.isEmpty()) << text;
        EXPECT_TRUE(other.otherAttributes.isEmpty()) << text;
    }
}

TEST(VLHTMLImageFields, FillsTheAltTextAndKeepsProportions)
{
    VLHTMLImageFields image;
    image.setSrc(QUrl(QStringLiteral("https://e.example/images/photo.jpg")));
    // setSrc() fills an empty alt text with the file name less its extension. The second address
    // leaves the text alone because there is one by then. Assigning src directly, as other tests
    // do, does not fill it.
    EXPECT_EQ(image.alt, QStringLiteral("photo"));
    image.setSrc(QUrl(QStringLiteral("https://e.example/other.png")));
    EXPECT_EQ(image.alt, QStringLiteral("photo"));

    image.constrainProportions = true;
    for (const int newWidth : {300, 301}) {
        // Assigning the members directly skips the proportion rule, so both passes start from 200
        // by 100.
        image.width = 200;
        image.height = 100;
        image.setWidth(newWidth);
        // A width of 300 gives exactly 150. A width of 301 gives 150.5, which must come out as 150
        // and not 151.
        EXPECT_EQ(image.height, 150) << newWidth;
    }
    // The size is 301 by 150 after the loop, so doubling the height to 300 doubles the width to
    // 602.
    image.setHeight(300);
    EXPECT_EQ(image.width, 602);
    // A width of 0 has no ratio to keep. The new width is taken and the height stays at 300, with
    // no division by zero.
    image.width = 0;
    image.setWidth(50);
    EXPECT_EQ(image.height, 300);
    image.constrainProportions = false;
    image.setWidth(10);
    EXPECT_EQ(image.height, 300);
}

TEST(VLHTMLImageFields, ChecksWhatInsertingNeeds)
{
    VLHTMLImageFields image;
    // The checks run in a fixed order, address, alt text, then size, and the first failure is the
    // one reported. Each step below cures one problem to bring up the next, until no problem is
    // returned.
    EXPECT_EQ(image.insertionProblem()->first, QStringLiteral("No image URL entered!"));
    image.src = QUrl(QStringLiteral("a.png"));
    EXPECT_EQ(image.insertionProblem()->first, QStringLiteral("No Alt Text entered!"));
    image.alt = QStringLiteral("a");
    // A height of 120 with the width still 0 is a half-given size and is refused. Both at 0 mean
    // no size at all, which is accepted and writes neither attribute.
    image.height = 120;
    EXPECT_EQ(image.insertionProblem()->first,
              QStringLiteral("If either is specified, both image width and height must be greater than 0."));
    image.height = 0;
    EXPECT_FALSE(image.insertionProblem());
    EXPECT_EQ(image.imageTag().HTMLString(), QStringLiteral("<img src=\"a.png\" alt=\"a\"/>"));
}

TEST(VLHTMLImageFields, WritesBorderColourOnlyWithABorder)
{
    VLHTMLImageFields image;
    image.borderColor = QColor(0x12, 0x34, 0x56);
    // A colour by itself draws nothing, so it writes no style. Either a border style or a border
    // width is enough to bring it out, and the two halves of this test try one each.
    EXPECT_TRUE(image.styleText().isEmpty());
    image.borderStyle = QStringLiteral("dotted");
    EXPECT_EQ(image.styleText(), QStringLiteral("border-style: dotted; border-color: #123456;"));
    image.borderStyle.clear();
    image.border = 1;
    // Zero is the value that is left out of the style; a negative number is written as it stands.
    image.padding = -2;
    EXPECT_EQ(image.styleText(), QStringLiteral("border-width: 1px; border-color: #123456; padding: -2px;"));
}

TEST(VLHTMLImageFields, RestoresRecentImagesAsTheyWere)
{
    VLHTMLImageFields recorded;
    recorded.src = QUrl(QStringLiteral("https://e.example/a.png"));
    recorded.alt = QStringLiteral("Alt");
    recorded.title = QStringLiteral("Title");
    recorded.width = 300;
    recorded.height = 300;
    recorded.borderColor = QColor(0, 0, 255);
    recorded.border = 1;
    const QVariantMap item = recorded.recentItem();
    // The item holds the colour as hex text instead of a QColor, and fields that were never set
    // have no key at all. Readers have to cope with missing keys.
    EXPECT_EQ(item.value(QStringLiteral("borderColorHexString")), QStringLiteral("#0000ff"));
    EXPECT_FALSE(item.contains(QStringLiteral("floatStyle")));

    // The size is restored directly, not through the proportions of the sheet's current size.
    VLHTMLImageFields sheet;
    // With proportions on, setWidth(300) would turn 200 by 100 into 300 by 150, and setHeight(300)
    // would then widen it to 600. Only direct assignment ends at 300 by 300.
    sheet.constrainProportions = true;
    sheet.width = 200;
    sheet.height = 100;
    sheet.useRecentItem(item);
    EXPECT_EQ(sheet.width, 300);
    EXPECT_EQ(sheet.height, 300);
    EXPECT_EQ(sheet.title, QStringLiteral("Title"));
    EXPECT_EQ(sheet.alt, QStringLiteral("Alt"));
    EXPECT_EQ(sheet.borderColor, QColor(0, 0, 255));
    // Comparing the written tags also covers the fields not checked one by one, such as the
    // address and the border width.
    EXPECT_EQ(sheet.imageTag().HTMLString(), recorded.imageTag().HTMLString());
}

TEST(VLHTMLImageFields, WritesAndReadsMarkdownImages)
{
    VLHTMLImageFields image;
    image.src = QUrl(QStringLiteral("https://e.example/a (1).png"));
    image.alt = QStringLiteral("a [b]");
    // Brackets in the alt text get a backslash, while the space and parentheses in the address are
    // percent-encoded. A bare closing parenthesis would end the address early.
    EXPECT_EQ(image.markdownText(), QStringLiteral("![a \\[b\\]](https://e.example/a%20%281%29.png)"));
    image.title = QStringLiteral("T");
    EXPECT_EQ(image.markdownText(), QStringLiteral("![a \\[b\\]](https://e.example/a%20%281%29.png \"T\")"));

    // Reading removes the backslashes from the alt text but leaves the address encoded. The fully
    // encoded form is compared so that the way QUrl displays an address plays no part.
    VLHTMLImageFields read;
    read.parseMarkdownText(image.markdownText());
    EXPECT_EQ(read.alt, QStringLiteral("a [b]"));
    EXPECT_EQ(read.title, QStringLiteral("T"));
    EXPECT_EQ(read.src.toString(QUrl::FullyEncoded), QStringLiteral("https://e.example/a%20%281%29.png"));
}

TEST(VLHTMLImageFields, TheAlignmentPopUpReadsAndWritesItsKeywords)
{
    // A listed keyword maps to its index and back again. An unlisted one such as center gives 0,
    // the same index as no alignment, so the index alone cannot tell the two apart.
    EXPECT_EQ(VLHTMLImageAlignmentTransformer::transformedValue(QStringLiteral("absmiddle")), QVariant(7));
    EXPECT_EQ(VLHTMLImageAlignmentTransformer::reverseTransformedValue(7), QVariant(QStringLiteral("absmiddle")));
    EXPECT_EQ(VLHTMLImageAlignmentTransformer::transformedValue(QStringLiteral("center")), QVariant(0));

    // The pop-up's choice goes into "align"; none removes a listed keyword and keeps one it cannot show.
    VLHTMLImageFields image = parsedImage(QStringLiteral("<img src=\"a.png\" ALIGN=\"middle\" alt=\"a\"/>"));
    EXPECT_EQ(image.alignmentIndex(), 2);
    // An existing attribute keeps its own spelling, here ALIGN, and only its value changes. Once
    // it has been removed, a new choice is written as a lower-case align.
    image.setAlignmentIndex(7);
    EXPECT_EQ(image.imageTag().HTMLString(), QStringLiteral("<img src=\"a.png\" alt=\"a\" ALIGN=\"absmiddle\"/>"));
    image.setAlignmentIndex(0);
    EXPECT_EQ(image.imageTag().HTMLString(), QStringLiteral("<img src=\"a.png\" alt=\"a\"/>"));
    image.setAlignmentIndex(5);
    EXPECT_EQ(image.imageTag().HTMLString(), QStringLiteral("<img src=\"a.png\" alt=\"a\" align=\"right\"/>"));
    VLHTMLImageFields centred = parsedImage(QStringLiteral("<img src=\"a.png\" alt=\"a\" align=\"center\"/>"));
    EXPECT_EQ(centred.alignmentIndex(), 0);
    // The pop-up already shows 0 for center, so a sheet that is opened and confirmed unchanged
    // sets 0 again. Treating that as a removal would lose the user's attribute.
    centred.setAlignmentIndex(0);
    EXPECT_EQ(centred.imageTag().HTMLString(), QStringLiteral("<img src=\"a.png\" alt=\"a\" align=\"center\"/>"));
}

namespace {

// Keeps the paths the view hands over, in order, and uploads nothing, so the tests can count and
// compare them.
class UploadRecordingDelegate : public VLHTMLTextViewDelegate
{
public:
    void textViewDidChooseFileToUpload(VLHTMLTextView *, const QString &path) override { chosen.append(path); }
    QStringList chosen;
};

} // namespace

TEST(VLHTMLImagePanel, InsertsCheckedImagesAndHandsUploadsToTheHost)
{
    // Recent items and the proportions setting persist in the user defaults. Leftovers would upset
    // the count of one recent item and the starting state of the box.
    for (const char *key : {"VLHTMLImagePanelRecentItems", "VLHTMLImagePanelConstrainProportions"})
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    VLHTMLTextView view;
    view.show();
    // The id has no field in the sheet. It is there to show that editing an image through the
    // sheet keeps such attributes.
    view.setPlainText(QStringLiteral("<img src=\"http://e.example/a.png\" alt=\"A\" width=\"200\" height=\"100\" id=\"i\"/>"));
    view.selectAll();
    view.insertImage();
    VLHTMLImagePanel *panel = view.findChild<VLHTMLImagePanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->urlField()->text(), QStringLiteral("http://e.example/a.png"));
    EXPECT_EQ(panel->widthField()->value(), 200);

    // Typed sizes keep the proportions when asked to; a lone size is refused with the alert.
    panel->constrainProportionsBox()->setChecked(true);
    panel->widthField()->setValue(300);
    EXPECT_EQ(panel->heightField()->value(), 150);
    // Unticked first so that the height changes alone, leaving the half-given size of 300 by 0
    // that insert() has to refuse.
    panel->constrainProportionsBox()->setChecked(false);
    panel->heightField()->setValue(0);
    {
        // Catches the alert raised by the refused insert(). The sheet keeps its values after the
        // refusal, so restoring the height is all the next insert() needs.
        VLScriptedAlerts alerts;
        panel->insert();
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts.first().informativeText,
                  QStringLiteral("Enter the dimensions of the image (or click the Fetch button to retrieve them from the web) and try again."));
    }
    panel->heightField()->setValue(150);
    panel->insert();
    EXPECT_EQ(view.toPlainText(),
              QStringLiteral("<img src=\"http://e.example/a.png\" alt=\"A\" height=\"150\" width=\"300\" id=\"i\"/>"));
    // insert() ran twice but only the accepted image was recorded, so a refused one never reaches
    // the list.
    EXPECT_EQ(VLRecentItems::recentItems(QStringLiteral("VLHTMLImagePanelRecentItems")).size(), 1);

    // Upload closes the sheet and asks for an image file, handed to the host.
    UploadRecordingDelegate delegate;
    view.setDelegate(&delegate);
    // Stays empty until the chooser is asked for, so a value in it later proves that the request
    // was made.
    std::optional<VLOpenPanel::Request> asked;
    // The presenter is shared by the whole process and the previous one is returned for restoring.
    // This one refers to a local variable, so it must not stay installed after the test.
    const VLOpenPanel::Presenter previous = VLOpenPanel::setPresenter(
        [&asked](const VLOpenPanel::Request &request, const VLOpenPanel::Completion &completion) {
            asked = request;
            completion(QStringLiteral("/tmp/picture.png"));
        });
    // Moving the cursor drops the selection, so the sheet opens for a new image. It is the same
    // panel object as before, and the empty address shows that the previous image was cleared from
    // it.
    view.moveCursor(QTextCursor::End);
    view.insertImage();
    EXPECT_TRUE(panel->urlField()->text().isEmpty());
    const QList<QAction *> recent = panel->recentButton()->menu()->actions();
    ASSERT_FALSE(recent.isEmpty());
    // The menu names the image by its file name and not by its alt text, which was A.
    EXPECT_EQ(recent.first()->text(), QStringLiteral("a.png"));
    // The presenter calls its completion before it returns, so the path is already with the
    // delegate when click() comes back.
    panel->uploadButton()->click();
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->imagesOnly);
    EXPECT_EQ(delegate.chosen, QStringList{QStringLiteral("/tmp/picture.png")});

    // Upload and Insert asks for any file; a cancelled chooser hands nothing over.
    view.uploadAndInsertFile();
    // The second request has overwritten the first, so this looks at what uploadAndInsertFile()
    // asked for. It also handed over a path, the second one in the list.
    EXPECT_FALSE(asked->imagesOnly);
    VLOpenPanel::setPresenter([](const VLOpenPanel::Request &, const VLOpenPanel::Completion &completion) {
        completion(QString());
    });
    view.uploadAndInsertFile();
    // An empty path means the chooser was cancelled, so the count stays at the two paths from the
    // earlier requests.
    EXPECT_EQ(delegate.chosen.size(), 2);
    VLOpenPanel::setPresenter(previous);
    // The delegate was declared after the view and is destroyed before it, so the view has to let
    // go of it here.
    view.setDelegate(nullptr);

    // The Markdown sheet writes a Markdown image.
    view.setUseMarkdown(true);
    view.setPlainText(QString());
    view.insertImage();
    // In Markdown mode the view brings up a panel of another type, so it has to be looked up
    // again.
    VLMarkdownImagePanel *markdownPanel = view.findChild<VLMarkdownImagePanel *>();
    ASSERT_TRUE(markdownPanel);
    markdownPanel->urlField()->setText(QStringLiteral("http://e.example/b.png"));
    markdownPanel->altField()->setText(QStringLiteral("B"));
    markdownPanel->insert();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("![B](http://e.example/b.png)"));
}

namespace {

// Python's http.server on loopback, serving a folder.
class ImageFolderServer
{
public:
    // Asks for port 0, which lets the system pick a free port, so parallel runs do not collide.
    // The server prints the port it got, and that line is the only way to learn it. The -u option
    // turns off Python's buffering, which could otherwise hold the line back from the pipe.
    explicit ImageFolderServer(const QString &folder)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"), folder});
        static const QRegularExpression portPattern(QStringLiteral("port (\\d+)"));
        // Also stops waiting when the process has ended, for instance because Python is not
        // installed. No line can be read then, and the port stays 0.
        VLTest::waitUntil([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; });
        const QRegularExpressionMatch match = portPattern.match(QString::fromUtf8(m_process.readLine()));
        port = match.hasMatch() ? match.captured(1).toUShort() : 0;
    }
    // The server runs until it is stopped. Waiting after the kill lets the process end before its
    // QProcess is destroyed.
    ~ImageFolderServer()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QString url(const QString &name) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name); }

    // The port the server reported, or 0 when it did not start. Tests must check it before they
    // use url().
    quint16 port = 0;

private:
    QProcess m_process;
};

} // namespace

TEST(VLHTMLImagePanel, TheAlignPopUpShowsAndWritesBackTheAlignment)
{
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLHTMLImagePanelRecentItems"));
    VLUndoManager undoManager;
    VLHTMLTextView view;
    view.setUndoManager(&undoManager);
    view.show();
    view.setPlainText(QStringLiteral("<img src=\"http://e.example/a.png\" alt=\"A\" align=\"top\"/>"));
    QCoreApplication::processEvents();
    view.selectAll();
    view.insertImage();
    VLHTMLImagePanel *panel = view.findChild<VLHTMLImagePanel *>();
    ASSERT_TRUE(panel);
    // Index 0 stands for no alignment and the other nine for keywords. The field tests rely on the
    // same numbering, so reordering the entries would change what gets written.
    ASSERT_EQ(panel->alignPopup()->count(), 10);
    EXPECT_EQ(panel->alignPopup()->currentIndex(), 1);
    panel->alignPopup()->setCurrentIndex(7);
    EXPECT_EQ(panel->alignPopup()->currentText(), QStringLiteral("Absolute Middle"));
    panel->insert();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<img src=\"http://e.example/a.png\" alt=\"A\" align=\"absmiddle\"/>"));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Insert Image"));

    // A new image starts without alignment.
    view.moveCursor(QTextCursor::End);
    view.insertImage();
    // The panel is reused and last held index 7, so a 0 here shows that opening it for a new image
    // resets the pop-up.
    EXPECT_EQ(panel->alignPopup()->currentIndex(), 0);
    panel->reject();
}

TEST(VLHTMLImagePanel, FoldedOnFirstUseItKeepsItsMainFieldsAndUnfoldsToTheAlignPopUp)
{
    // First use means that nothing is stored, so both keys go before the panel is created.
    for (const char *key : {"VLHTMLImagePanelExpanded", "InsertHTMLImagePanel"})
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
    VLHTMLTextView view;
    view.resize(500, 300);
    view.show();
    // Heights are compared below, and they mean little before the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPlainText(QStringLiteral("<img src=\"http://e.example/photo.png\" alt=\"photo\" width=\"200\" height=\"100\" "
                                     "align=\"absmiddle\" style=\"float: right; border: 2px solid #00ff00; margin: 4px;\"/>"));
    view.selectAll();
    view.insertImage();
    VLHTMLImagePanel *panel = view.findChild<VLHTMLImagePanel *>();
    ASSERT_TRUE(panel);
    // Folded on first use, the sheet still shows its main fields.
    ASSERT_FALSE(panel->isExpanded());
    // A loose lower bound of six field heights, which catches a sheet collapsed to almost nothing
    // without tying the test to one font or style.
    EXPECT_GT(panel->height(), panel->urlField()->sizeHint().height() * 6);
    const int folded = panel->height();
    panel->toggleExpanded();
    EXPECT_GT(panel->height(), folded);
    ASSERT_TRUE(panel->isVisible());
    // Runs the event loop for a while so that pending layout and paint work is done before the
    // picture is taken.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/image-sheet.png");
    // The picture has to exist and be saved, but its pixels are not compared. What the sheet looks
    // like must be judged from the file.
    const QPixmap picture = panel->grab();
    ASSERT_FALSE(picture.isNull()) << panel->width() << "x" << panel->height();
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
    EXPECT_EQ(panel->alignPopup()->currentText(), QStringLiteral("Absolute Middle"));
    panel->reject();
}

TEST(VLHTMLImagePanel, FetchAsksForALogInWhenTheServerWantsOne)
{
    VLApacheServer apache;
    QString problem;
    // The user, the protected folder and the picture are all in place before start(), and the
    // tests below change nothing on the server.
    ASSERT_TRUE(apache.addUser(QStringLiteral("reader"), QStringLiteral("s3cret pass"), &problem)) << problem.toStdString();
    apache.addLogInFolder(QStringLiteral("private"), QStringLiteral("Pictures"));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // The pixels are never set because only the size matters. Unequal sides would expose a swapped
    // width and height.
    QImage(12, 34, QImage::Format_RGB32).save(&png, "PNG");
    ASSERT_TRUE(apache.writeDocument(QStringLiteral("private/photo.png"), png.data()));
    ASSERT_TRUE(apache.start(&problem)) << problem.toStdString();

    VLHTMLTextView view;
    VLHTMLImagePanel *panel = openImageSheet(view);
    ASSERT_TRUE(panel);
    VLScriptedAlerts alerts;
    const QUrl address = apache.url(QStringLiteral("/private/photo.png"));
    const auto fetch = [&](const QUrl &url) {
        // Both fields go to 0 first, so a size found afterwards must come from this fetch and not
        // from an earlier one. The wait keeps the event loop running, and a timeout prints the
        // server's log.
        panel->widthField()->setValue(0);
        panel->heightField()->setValue(0);
        panel->urlField()->setText(url.toString());
        panel->fetchImageInfo();
        EXPECT_TRUE(VLTest::waitUntil([&] { return !panel->fetchInProgress(); })) << apache.logs().toStdString();
    };

    // Cancel ends the fetch: no alert, no size.
    {
        VLScriptedCredentials credentials(QList<VLScriptedCredentials::Answer>{{VLCredentialsRequest::Cancel, QString(), QString()}});
        fetch(address);
        ASSERT_EQ(credentials.requests.size(), 1);
        EXPECT_EQ(credentials.requests.first().message,
                  QStringLiteral("Enter the user name and password to access “%1”.").arg(address.toString()));
        EXPECT_EQ(credentials.requests.first().realm, QStringLiteral("Pictures"));
        EXPECT_FALSE(credentials.requests.first().isEncrypted);
        EXPECT_TRUE(alerts.alerts.isEmpty());
        EXPECT_EQ(panel->widthField()->value(), 0);
        EXPECT_EQ(panel->fetchButton()->text(), QStringLiteral("Fetch Dimensions From Web"));
    }
    // A wrong password is asked again; the right one gives the size.
    {
        // The answers are used in order, one for each prompt. Two requests mean that the wrong
        // password led to exactly one more question and the right one to none.
        VLScriptedCredentials credentials({{VLCredentialsRequest::Continue, QStringLiteral("reader"), QStringLiteral("wrong")},
                                           {VLCredentialsRequest::Continue, QStringLiteral("reader"), QStringLiteral("s3cret pass")}});
        fetch(address);
        EXPECT_EQ(credentials.requests.size(), 2);
        EXPECT_TRUE(alerts.alerts.isEmpty());
        EXPECT_EQ(panel->widthField()->value(), 12);
        EXPECT_EQ(panel->heightField()->value(), 34);
    }
    // The address's own log-in is tried once without asking; when it fails the prompt shows the address
    // without it.
    {
        // One Cancel serves both fetches below. The first must not ask at all, which leaves the
        // answer for the second, whose password is refused.
        VLScriptedCredentials credentials(QList<VLScriptedCredentials::Answer>{{VLCredentialsRequest::Cancel, QString(), QString()}});
        QUrl withLogIn = address;
        withLogIn.setUserName(QStringLiteral("reader"));
        withLogIn.setPassword(QStringLiteral("s3cret pass"));
        fetch(withLogIn);
        EXPECT_TRUE(credentials.requests.isEmpty());
        EXPECT_EQ(panel->widthField()->value(), 12);

        withLogIn.setPassword(QStringLiteral("stale"));
        fetch(withLogIn);
        ASSERT_EQ(credentials.requests.size(), 1);
        // The name from the address is offered again in the prompt, while the password must not
        // appear in the message the user sees.
        EXPECT_EQ(credentials.requests.first().userName, QStringLiteral("reader"));
        EXPECT_FALSE(credentials.requests.first().message.contains(QStringLiteral("stale")));
        EXPECT_TRUE(alerts.alerts.isEmpty());
    }
    panel->reject();
}

TEST(VLHTMLImagePanel, FetchesTheImagesSizeFromTheWeb)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QImage(37, 21, QImage::Format_RGB32).save(folder + QStringLiteral("/photo.png"));
    QFile page(folder + QStringLiteral("/page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Not an image</body></html>");
    page.close();
    QFile large(folder + QStringLiteral("/large.png"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // 30 << 20 is 31457280 bytes, or 30 MiB, made by extending an empty file. It holds no picture,
    // and its size also keeps a download busy long enough to be cancelled.
    ASSERT_TRUE(large.resize(30 << 20));
    large.close();
    ImageFolderServer server(folder);
    ASSERT_NE(server.port, 0);

    VLHTMLTextView view;
    VLHTMLImagePanel *panel = openImageSheet(view);
    ASSERT_TRUE(panel);
    VLScriptedAlerts alerts;
    const auto fetch = [&](const QString &name) {
        // Clears the alerts but leaves the size fields, so the failing fetches can show that an
        // earlier size is kept.
        alerts.alerts.clear();
        panel->urlField()->setText(server.url(name));
        panel->fetchImageInfo();
        // No events have run since the fetch began, so it is still under way and the button offers
        // to cancel it.
        EXPECT_EQ(panel->fetchButton()->text(), QStringLiteral("Cancel Fetch Dimensions From Web"));
        EXPECT_TRUE(VLTest::waitUntil([&] { return !panel->fetchInProgress(); }));
        EXPECT_EQ(panel->fetchButton()->text(), QStringLiteral("Fetch Dimensions From Web"));
    };

    fetch(QStringLiteral("photo.png"));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(panel->widthField()->value(), 37);
    EXPECT_EQ(panel->heightField()->value(), 21);

    fetch(QStringLiteral("missing.png"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Cannot fetch attributes for the image."));
    // The explanation is the standard phrase for status 404. The size from photo.png stays in the
    // fields after the failure.
    EXPECT_EQ(alerts.alerts.first().informativeText, QStringLiteral("Not Found"));
    EXPECT_EQ(panel->widthField()->value(), 37);

    // This download succeeds but its content is no image, which gives a different alert from a
    // failed transfer.
    fetch(QStringLiteral("page.html"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Invalid Image"));

    fetch(QStringLiteral("large.png"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    // The file is reported as a failed fetch and not as an invalid image, unlike the page above,
    // although it holds no picture either.
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Cannot fetch attributes for the image."));

    // The command again while downloading cancels: no alert, no size, the first title back.
    alerts.alerts.clear();
    panel->urlField()->setText(server.url(QStringLiteral("large.png")));
    panel->fetchImageInfo();
    EXPECT_TRUE(panel->fetchInProgress());
    panel->fetchImageInfo();
    EXPECT_FALSE(panel->fetchInProgress());
    EXPECT_EQ(panel->fetchButton()->text(), QStringLiteral("Fetch Dimensions From Web"));
    // Gives a late reply from the cancelled download time to arrive. Without the wait, an alert
    // raised a moment later would go unnoticed.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(alerts.alerts.isEmpty());

    // Other schemes are refused by the session.
    panel->urlField()->setText(QStringLiteral("ftp://127.0.0.1/a.png"));
    alerts.alerts.clear();
    panel->fetchImageInfo();
    // Works whether the refusal comes at once or through the event loop. The alert count below
    // fails if the wait runs out without one.
    VLTest::waitUntil([&] { return !panel->fetchInProgress(); });
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Cannot fetch attributes for the image."));
    panel->reject();
}
