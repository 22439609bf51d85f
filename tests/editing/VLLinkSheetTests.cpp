/*
 * Checks how links are read, written, remembered and edited. Text is parsed into link fields,
 * which write an HTML tag or Markdown; the sheets fill those fields from the selection, the
 * clipboard, stored defaults or a recent item, and insert the result into the view. User defaults
 * and the clipboard are shared state that steers what a sheet shows, so the fixture clears them
 * before each test. A test that wants a default has to store it before it opens a sheet or resets
 * the fields.
 */
#include "editing/VLHTMLLinkFields.h"
#include "editing/VLRecentItems.h"
#include "editing/VLWebLinkDragData.h"
#include "editing/ui/VLHTMLLinkPanel.h"
#include "editing/ui/VLHTMLTextView.h"
#include "editing/ui/VLMarkdownLinkPanel.h"
#include "platform/VLUserDefaults.h"

#include "VLScriptedAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include "controls/VLActionButton.h"

#include <gtest/gtest.h>

namespace {

// The link sheet records under this same key, so the list tests and the sheet test look at one
// stored list.
const QString RecentLinksKey = QStringLiteral("VLHTMLLinkPanelRecentItems");

// Puts each test back to a state with no recent links, no default target or rel, folded options
// and an empty clipboard. Without it the results would depend on the order of the tests.
class VLLinkSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *key : {"VLHTMLLinkPanelRecentItems", "VLEditorDefaultLinkTarget",
                                "VLEditorDefaultLinkRelAttribute", "VLHTMLLinkPanelExpanded"})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
        QApplication::clipboard()->clear();
    }
};

VLHTMLLinkFields parsedLink(const QString &text)
{
    VLHTMLLinkFields fields;
    // reset() loads the stored defaults and has to come before parsing. Text that turns out to be
    // no link then keeps them, while a real link replaces them.
    fields.reset();
    fields.parseText(text);
    return fields;
}

} // namespace

TEST_F(VLLinkSheetTest, ReadsASelectedLinkAndWritesItBackInOrder)
{
    // With a default rel stored, the test can tell the two outcomes apart: a parsed link without a
    // rel ends with none, while plain text keeps nofollow.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("nofollow"),
                                                     QStringLiteral("VLEditorDefaultLinkRelAttribute"));
    VLHTMLLinkFields link = parsedLink(
        QStringLiteral("<a target=\"_blank\" title=\"T &amp; U\" href=\"https://example.com/x\">a <b>bold</b> &amp; word</a>"));
    EXPECT_EQ(link.url, QUrl(QStringLiteral("https://example.com/x")));
    EXPECT_EQ(link.title, QStringLiteral("T & U"));
    EXPECT_TRUE(link.openLinkInNewWindow());
    EXPECT_TRUE(link.rel.isNull());
    // The content of the link stays as raw markup, entity included, whereas the title is decoded
    // to a bare ampersand and encoded again on writing.
    EXPECT_EQ(link.text, QStringLiteral("a <b>bold</b> &amp; word"));
    EXPECT_EQ(link.linkTag().HTMLString(),
              QStringLiteral("<a href=\"https://example.com/x\" title=\"T &amp; U\" target=\"_blank\">a <b>bold</b> &amp; word</a>"));

    // rel goes out only with a target, after it.
    link.rel = QStringLiteral("nofollow");
    EXPECT_TRUE(link.linkTag().HTMLString().endsWith(QLatin1String("target=\"_blank\" rel=\"nofollow\">a <b>bold</b> &amp; word</a>")));
    link.target.clear();
    EXPECT_FALSE(link.linkTag().HTMLString().contains(QLatin1String("rel=")));

    // Plain words, markup that is no link, a declaration or an entity bomb: all of it is only link text.
    const QString bomb = QStringLiteral("<!DOCTYPE a [<!ENTITY x \"xxxxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;&x;\">]>"
                                        "<a href=\"http://e.example/\">&y;</a>");
    for (const QString &text : {QStringLiteral("plain words"), QStringLiteral("<b>bold</b>"), bomb,
                                QStringLiteral("<a href=\"x\">unclosed")}) {
        const VLHTMLLinkFields fields = parsedLink(text);
        // The text comes through unchanged even when it starts like a link, and no address is
        // taken from the unclosed one or from the one with a declaration.
        EXPECT_EQ(fields.text, text);
        EXPECT_TRUE(fields.url.isEmpty());
        EXPECT_EQ(fields.rel, QStringLiteral("nofollow"));
    }
}

TEST_F(VLLinkSheetTest, WritesAndReadsMarkdownLinksThatUserTextCannotBreak)
{
    VLHTMLLinkFields link;
    link.text = QStringLiteral("text");
    link.url = QUrl(QStringLiteral("https://example.com/a"));
    EXPECT_EQ(link.markdownText(), QStringLiteral("[text](https://example.com/a)"));
    link.title = QStringLiteral("Title");
    EXPECT_EQ(link.markdownText(), QStringLiteral("[text](https://example.com/a \"Title\")"));

    link.text = QStringLiteral("see [1]");
    // The closing parenthesis would end a Markdown address early, so both are percent-encoded.
    // Brackets in the text and quotes in the title get a backslash instead.
    link.url = QUrl(QStringLiteral("https://example.com/wiki/A_(b)"));
    link.title = QStringLiteral("say \"hi\"");
    const QString markdown = link.markdownText();
    EXPECT_EQ(markdown, QStringLiteral("[see \\[1\\]](https://example.com/wiki/A_%28b%29 \"say \\\"hi\\\"\")"));

    // Reading it back gives the same link.
    VLHTMLLinkFields read;
    read.reset();
    read.parseMarkdownText(markdown);
    EXPECT_EQ(read.text, QStringLiteral("see [1]"));
    EXPECT_EQ(read.url.toString(QUrl::FullyEncoded), QStringLiteral("https://example.com/wiki/A_%28b%29"));
    EXPECT_EQ(read.title, QStringLiteral("say \"hi\""));

    // Clears the previous link first, so that nothing of it can show up in the next result.
    read.reset();
    read.parseMarkdownText(QStringLiteral("[short](http://s.example/)"));
    EXPECT_EQ(read.text, QStringLiteral("short"));
    EXPECT_EQ(read.url, QUrl(QStringLiteral("http://s.example/")));
    read.reset();
    read.parseMarkdownText(QStringLiteral("no link"));
    EXPECT_EQ(read.text, QStringLiteral("no link"));
}

TEST_F(VLLinkSheetTest, KeepsTheTenMostRecentLinksNewestLast)
{
    for (int i = 0; i < 3; ++i)
        VLRecentItems::recordRecentItem(RecentLinksKey, {{QStringLiteral("urlString"), QString::number(i)}});
    // Recording 0 a second time moves it to the end instead of adding a copy: 0, 1, 2 becomes 1,
    // 2, 0.
    VLRecentItems::recordRecentItem(RecentLinksKey, {{QStringLiteral("urlString"), QStringLiteral("0")}});
    QStringList order;
    for (const QVariantMap &item : VLRecentItems::recentItems(RecentLinksKey))
        order.append(item.value(QStringLiteral("urlString")).toString());
    EXPECT_EQ(order, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")}));

    // Adds 3 to 10, eight more links, which makes eleven with the three already there. The oldest,
    // 1, is dropped, so the list starts with 2 and ends with 10.
    for (int i = 3; i < 11; ++i)
        VLRecentItems::recordRecentItem(RecentLinksKey, {{QStringLiteral("urlString"), QString::number(i)}});
    const QList<QVariantMap> items = VLRecentItems::recentItems(RecentLinksKey);
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first().value(QStringLiteral("urlString")), QStringLiteral("2"));
    EXPECT_EQ(items.last().value(QStringLiteral("urlString")), QStringLiteral("10"));

    // A stored value of the wrong type, or entries that are no dictionaries, read as nothing.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("oops"), RecentLinksKey);
    EXPECT_TRUE(VLRecentItems::recentItems(RecentLinksKey).isEmpty());
    VLUserDefaults::standardUserDefaults().setObject(QVariantList{1, QStringLiteral("x")}, RecentLinksKey);
    EXPECT_TRUE(VLRecentItems::recentItems(RecentLinksKey).isEmpty());
    // Recording over unusable entries starts a clean list: the two bad ones are gone and only the
    // new link is left.
    VLRecentItems::recordRecentItem(RecentLinksKey, {{QStringLiteral("urlString"), QStringLiteral("ok")}});
    EXPECT_EQ(VLRecentItems::recentItems(RecentLinksKey).size(), 1);
}

TEST_F(VLLinkSheetTest, TheSheetInsertsAnEditedLinkIntoTheView)
{
    VLHTMLTextView view;
    view.resize(300, 200);
    view.show();
    view.setPlainText(QStringLiteral("see <a href=\"https://old.example/\" target=\"_blank\">here</a>"));
    QTextCursor cursor = view.textCursor();
    // Position 4 is just after the word see and its space, so extending to the end selects the
    // whole link and nothing before it.
    cursor.setPosition(4);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);

    view.insertLink();
    VLHTMLLinkPanel *panel = view.findChild<VLHTMLLinkPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->urlField()->text(), QStringLiteral("https://old.example/"));
    EXPECT_TRUE(panel->openInNewWindowBox()->isChecked());
    EXPECT_EQ(panel->textField()->text(), QStringLiteral("here"));

    // Unticking the box clears the target; no address refuses with the alert and keeps the sheet open.
    panel->openInNewWindowBox()->click();
    EXPECT_TRUE(panel->targetField()->text().isEmpty());
    EXPECT_FALSE(VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLHTMLLinkPanelOpenInNewWindow")));
    panel->urlField()->clear();
    {
        // Catches the alert of the refused insert(). The sheet stays open with its other values,
        // so setting an address is enough for the next try.
        VLScriptedAlerts alerts;
        panel->insert();
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("No URL entered!"));
        EXPECT_EQ(alerts.alerts.first().informativeText, QStringLiteral("Enter a valid URL and try again."));
    }
    EXPECT_TRUE(panel->isVisible());

    panel->urlField()->setText(QStringLiteral("https://new.example/"));
    panel->titleField()->setText(QStringLiteral("New"));
    panel->insert();
    EXPECT_FALSE(panel->isVisible());
    // The target is gone because the box was unticked, and the words before the selection are
    // untouched.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("see <a href=\"https://new.example/\" title=\"New\">here</a>"));
    // The stored item holds just the fields that have a value; target and rel are empty here and
    // get no key.
    EXPECT_EQ(VLRecentItems::recentItems(RecentLinksKey),
              (QList<QVariantMap>{{{QStringLiteral("text"), QStringLiteral("here")},
                                   {QStringLiteral("urlString"), QStringLiteral("https://new.example/")},
                                   {QStringLiteral("title"), QStringLiteral("New")}}}));

    // The next showing: nothing selected, a web address on the clipboard; the recent menu lists the link.
    view.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("https://clip.example/"));
    view.insertLink();
    EXPECT_EQ(panel->urlField()->text(), QStringLiteral("https://clip.example/"));
    EXPECT_TRUE(panel->textField()->text().isEmpty());
    const QList<QAction *> recent = panel->recentButton()->menu()->actions();
    // The link comes first and the command that clears the list is at index 2, the position used
    // again further down.
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent.at(0)->text(), QStringLiteral("here"));
    EXPECT_EQ(recent.at(0)->toolTip(), QStringLiteral("https://new.example/"));
    EXPECT_EQ(recent.at(2)->text(), QStringLiteral("Clear Recent Items"));
    // Choosing a recent link replaces the address that had come from the clipboard.
    recent.at(0)->trigger();
    EXPECT_EQ(panel->urlField()->text(), QStringLiteral("https://new.example/"));
    panel->reject();

    QApplication::clipboard()->setText(QStringLiteral("not a web address"));
    view.insertLink();
    // Clipboard text that is no web address is ignored. The panel is reused, so this also shows
    // that the address from the last showing is gone.
    EXPECT_TRUE(panel->urlField()->text().isEmpty());
    // Clearing empties the stored list and rebuilds the menu at once, leaving a single disabled
    // entry that says so.
    panel->recentButton()->menu()->actions().at(2)->trigger();
    EXPECT_TRUE(VLRecentItems::recentItems(RecentLinksKey).isEmpty());
    ASSERT_EQ(panel->recentButton()->menu()->actions().size(), 1);
    EXPECT_EQ(panel->recentButton()->menu()->actions().first()->text(), QStringLiteral("No Recent Items"));
    EXPECT_FALSE(panel->recentButton()->menu()->actions().first()->isEnabled());
    panel->reject();
    // Both later sheets were rejected, so the text is still what the one successful insert() left.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("see <a href=\"https://new.example/\" title=\"New\">here</a>"));
}

TEST_F(VLLinkSheetTest, TheDefaultTargetTicksTheBoxAndTheMarkdownSheetHasNone)
{
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("_blank"), QStringLiteral("VLEditorDefaultLinkTarget"));
    VLHTMLTextView view;
    view.show();
    view.insertLink();
    VLHTMLLinkPanel *panel = view.findChild<VLHTMLLinkPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->openInNewWindowBox()->isChecked());
    panel->reject();

    // Nothing stored: the optional fields start hidden. Showing them is remembered and grows the sheet by
    // their height less 2, its top kept.
    EXPECT_FALSE(panel->isExpanded());
    const QRect before = panel->geometry();
    // Worked out before the toggle. If the hidden options want 100 pixels, for example, the sheet
    // must grow by 98.
    const int change = panel->moreOptionsView()->sizeHint().height() - 2;
    panel->toggleExpanded();
    EXPECT_TRUE(panel->isExpanded());
    EXPECT_TRUE(VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLHTMLLinkPanelExpanded")));
    // The top edge stays where it was, so all the growth goes downwards.
    EXPECT_EQ(panel->geometry().top(), before.top());
    EXPECT_EQ(panel->geometry().height(), before.height() + change);

    view.setUseMarkdown(true);
    view.setPlainText(QStringLiteral("[old](http://o.example/)"));
    view.selectAll();
    view.insertLink();
    VLMarkdownLinkPanel *markdownPanel = view.findChild<VLMarkdownLinkPanel *>();
    ASSERT_TRUE(markdownPanel);
    // The stored default target is still _blank, but a Markdown link has no place for a target, so
    // this sheet hides the box and writes none.
    EXPECT_FALSE(markdownPanel->showOpenLinkInNewWindow());
    EXPECT_FALSE(markdownPanel->openInNewWindowBox()->isVisible());
    EXPECT_EQ(markdownPanel->textField()->text(), QStringLiteral("old"));
    EXPECT_TRUE(markdownPanel->isExpanded());
    markdownPanel->urlField()->setText(QStringLiteral("http://n.example/"));
    markdownPanel->insert();
    // Only the address was edited; the text read from the selection goes back unchanged.
    EXPECT_EQ(view.toPlainText(), QStringLiteral("[old](http://n.example/)"));
}
