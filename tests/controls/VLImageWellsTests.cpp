#include "controls/VLFileDropView.h"
#include "controls/VLImageURLView.h"
#include "controls/VLOpenImageURLPanel.h"
#include "controls/VLProgressIndicatorCell.h"
#include "controls/VLUploadImageView.h"
#include "controls/VLUploadImageViewDelegate.h"

#include "platform/VLError.h"
#include "platform/VLURLResponse.h"

#include "VLApacheServer.h"
#include "VLHTTPHelperServer.h"
#include "VLModalWidgets.h"
#include "VLScriptedCredentials.h"
#include "VLTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString ArtworkUser = QStringLiteral("artist");
const QString ArtworkPassword = QStringLiteral("pa55 word");

QByteArray encodedImage(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

struct RecordingUploadDelegate : VLUploadImageViewDelegate
{
    void uploadImageViewDidAcceptFile(VLUploadImageView *, const QString &path) override
    {
        calls << QStringLiteral("accept ") + QFileInfo(path).fileName();
    }
    void uploadImageViewDidRemoveImage(VLUploadImageView *) override { calls << QStringLiteral("removed"); }
    void uploadImageViewDidLoadImage(VLUploadImageView *, const QImage &image) override
    {
        calls << QStringLiteral("loaded %1x%2").arg(image.width()).arg(image.height());
    }
    void uploadImageViewDidFailToLoadImage(VLUploadImageView *) override
    {
        calls << QStringLiteral("failed");
    }
    bool ended() const
    {
        return !calls.isEmpty() && (calls.last() == u"failed" || calls.last().startsWith(u"loaded"));
    }
    QStringList calls;
};

bool dropOn(QWidget &target, QMimeData &data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted() || enter.dropAction() != Qt::CopyAction)
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

class VLImageWellsTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_apache = new VLApacheServer;
        s_apache->addLogInFolder(QStringLiteral("private"), QStringLiteral("Artwork"));
        s_apache->addConfiguration(
            QStringLiteral("<Directory @ROOT@/pngerror>\n  ErrorDocument 404 /error.png\n</Directory>"));
        QString problem;
        const bool written =
            s_apache->writeDocument(QStringLiteral("cover.png"), encodedImage(300, 200, "PNG")) &&
            s_apache->writeDocument(QStringLiteral("photo.jpg"), encodedImage(64, 48, "JPEG")) &&
            s_apache->writeDocument(QStringLiteral("error.png"), encodedImage(10, 10, "PNG")) &&
            s_apache->writeDocument(QStringLiteral("pngerror/index.html"), "<p>here</p>") &&
            s_apache->writeDocument(QStringLiteral("private/cover.png"), encodedImage(20, 20, "PNG")) &&
            s_apache->writeDocument(QStringLiteral("huge.png"),
                                    encodedImage(20, 20, "PNG") + QByteArray(30 * 1024 * 1024, '\0'));
        if (!written)
            s_problem = QStringLiteral("cannot write the documents");
        else if (!s_apache->addUser(ArtworkUser, ArtworkPassword, &problem) || !s_apache->start(&problem))
            s_problem = problem;
        s_helper = new VLHTTPHelperServer;
        if (s_problem.isEmpty() && !s_helper->start(ArtworkUser, ArtworkPassword, &problem))
            s_problem = problem;
    }
    static void TearDownTestSuite()
    {
        delete s_apache;
        delete s_helper;
        s_apache = nullptr;
        s_helper = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_problem.isEmpty()) << qPrintable(s_problem);
        well.setDelegate(&delegate);
        well.setDisappearingDuration(0);
        well.resize(200, 200);
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << qPrintable(s_apache->logs());
    }

    void loadAndWait(const QUrl &url)
    {
        delegate.calls.clear();
        well.setImageURL(url);
        ASSERT_TRUE(VLTest::waitUntil([&] { return delegate.ended(); })) << qPrintable(url.toString());
    }

    int requestsFor(const QString &path) const
    {
        return int(s_apache->accessLog().count(QStringLiteral("GET %1 ").arg(path)));
    }

    static inline VLApacheServer *s_apache = nullptr;
    static inline VLHTTPHelperServer *s_helper = nullptr;
    static inline QString s_problem;
    RecordingUploadDelegate delegate;
    VLUploadImageView well;
};

} // namespace

TEST(VLImageLoadOutcomeTests, onlyA2xxAnswerWithoutErrorCanGiveThePicture)
{
    const VLError failed(QStringLiteral("VLURLErrorDomain"), -1001);
    const struct
    {
        int status;
        bool withError;
        bool loadable;
    } cases[] = {{200, false, true},  {204, false, true},  {0, false, true},  {301, false, false},
                 {404, false, false}, {500, false, false}, {200, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        VLURLResponse response;
        response.statusCode = c.status;
        EXPECT_EQ(VLUploadImageView::isLoadableResponse(response, c.withError ? failed : VLError()),
                  c.loadable);
    }
    EXPECT_EQ(VLUploadImageView::displayedAddress(
                  QUrl(QStringLiteral("http://me:secret@example.com/a.png?key=1#x"))),
              QStringLiteral("http://example.com/a.png"));
}

TEST_F(VLImageWellsTests, showsAWebPictureOnceForTheSameAddress)
{
    const int before = requestsFor(QStringLiteral("/cover.png"));
    loadAndWait(s_apache->url(QStringLiteral("/cover.png")));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("loaded 300x200")});
    EXPECT_FALSE(well.loadFailed());
    EXPECT_FALSE(well.progressCell()->isAnimating());
    well.setImageURL(s_apache->url(QStringLiteral("/cover.png")));
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_TRUE(VLTest::waitUntil([&] { return requestsFor(QStringLiteral("/cover.png")) == before + 1; }));
    EXPECT_EQ(delegate.calls.size(), 1);

    // Fitted as the well fits every picture.
    well.setAutomaticallyResizeImage(true);
    well.setMaxImageSize({32, 32});
    loadAndWait(s_apache->url(QStringLiteral("/photo.jpg")));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("loaded 32x32")});
}

TEST_F(VLImageWellsTests, whatGivesNoPictureEndsAsImageLoadFailed)
{
    well.setInactivityTimeout(500);
    const struct
    {
        const char *name;
        QUrl url;
    } cases[] = {
        {"HTML 404", s_apache->url(QStringLiteral("/missing.png"))},
        {"404 whose error page is a PNG", s_apache->url(QStringLiteral("/pngerror/missing.png"))},
        {"30 MB", s_apache->url(QStringLiteral("/huge.png"))},
        {"a peer that never answers", s_helper->url(QStringLiteral("/silent"))},
        {"another scheme", QUrl(QStringLiteral("ftp://127.0.0.1/cover.png"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        loadAndWait(c.url);
        EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("failed")});
        EXPECT_TRUE(well.loadFailed());
        EXPECT_EQ(well.statusMessage(), QStringLiteral("Image Load Failed"));
        EXPECT_TRUE(well.showMessages());
        EXPECT_TRUE(well.image().isNull());
        EXPECT_FALSE(well.progressCell()->isAnimating());
    }
}

TEST_F(VLImageWellsTests, removingAfterAWebLoadLeavesNoHintButAfterAFileLoadTheHintReturns)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QFile file(folder + QStringLiteral("/local.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedImage(40, 40, "PNG"));
    file.close();

    well.setImageURL(s_apache->url(QStringLiteral("/cover.png")));
    EXPECT_FALSE(well.showMessages()); // the spinner instead of the hint
    EXPECT_TRUE(well.progressCell()->isAnimating());
    ASSERT_TRUE(VLTest::waitUntil([&] { return delegate.ended(); }));
    delegate.calls.clear();
    QTest::keyClick(&well, Qt::Key_Delete);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("removed")});
    EXPECT_TRUE(well.imageURL().isEmpty());
    EXPECT_TRUE(well.image().isNull());
    EXPECT_FALSE(well.showMessages());

    // A file is read at once, without the spinner; the hint comes back from its failure or stays.
    well.setShowMessages(true);
    loadAndWait(QUrl::fromLocalFile(file.fileName()));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("loaded 40x40")});
    well.cut();
    EXPECT_TRUE(well.showMessages());
    EXPECT_FALSE(well.loadFailed());

    delegate.calls.clear();
    well.setImageURL(QUrl::fromLocalFile(folder + QStringLiteral("/missing.png")));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("failed")});
    EXPECT_FALSE(well.progressCell()->isAnimating());
}

TEST_F(VLImageWellsTests, aLogInIsAskedWithTheAddressAndSentToThatServerOnly)
{
    const QUrl privateCover = s_apache->url(QStringLiteral("/private/cover.png"));
    {
        VLScriptedCredentials cancelling(
            {VLScriptedCredentials::Answer{VLCredentialsRequest::Cancel, {}, {}, false}});
        loadAndWait(privateCover);
        EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("failed")});
        ASSERT_EQ(cancelling.requests.size(), 1);
        EXPECT_EQ(
            cancelling.requests.first().message,
            QStringLiteral("Enter the user name and password to access “%1”.").arg(privateCover.toString()));
        EXPECT_FALSE(cancelling.requests.first().isEncrypted);
        EXPECT_EQ(cancelling.requests.first().realm, QStringLiteral("Artwork"));
    }
    VLScriptedCredentials answering(
        {VLScriptedCredentials::Answer{VLCredentialsRequest::Continue, ArtworkUser, ArtworkPassword, false}});
    well.setImageURL({});
    loadAndWait(privateCover);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("loaded 20x20")});

    // Another server asking for a log-in gets the user's answer, never the password typed for the first.
    answering.answers = {VLScriptedCredentials::Answer{VLCredentialsRequest::Cancel, {}, {}, false}};
    loadAndWait(s_helper->url(QStringLiteral("/auth/cover.png")));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("failed")});
    for (const QJsonObject &request : s_helper->requests())
        EXPECT_FALSE(
            request.value(QStringLiteral("headers")).toObject().contains(QStringLiteral("Authorization")));
}

TEST_F(VLImageWellsTests, wellsTakeDroppedFilesOnlyAndTheImageURLViewKeepsItsPictureOnFailure)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QFile file(folder + QStringLiteral("/dropped.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedImage(40, 40, "PNG"));
    file.close();
    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(file.fileName()), QUrl::fromLocalFile(folder + QStringLiteral("/other.png"))});
    QMimeData imageData;
    imageData.setData(QStringLiteral("image/png"), encodedImage(40, 40, "PNG"));

    EXPECT_FALSE(dropOn(well, imageData));
    EXPECT_TRUE(dropOn(well, files));
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("accept dropped.png")});
    EXPECT_TRUE(well.image().isNull()); // the delegate sets the address
    EXPECT_FALSE(well.canPasteImage());
    well.setEditable(false);
    EXPECT_FALSE(dropOn(well, files));

    VLImageURLView view;
    view.setImageURL(s_apache->url(QStringLiteral("/photo.jpg")));
    ASSERT_TRUE(VLTest::waitUntil([&] { return !view.image().isNull(); }));
    view.setImageURL(QUrl(QStringLiteral("http://127.0.0.1:1/refused.png"))); // nothing listens there
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_FALSE(view.image().isNull()); // a failed transfer keeps the picture
    view.setImageURL(s_apache->url(QStringLiteral("/missing.png")));
    EXPECT_TRUE(VLTest::waitUntil([&] { return view.image().isNull(); })); // an error page is no picture
}

TEST(VLFileDropViewTests, takesOneFileOrSeveralWhenAllowed)
{
    struct Delegate : VLFileDropViewDelegate
    {
        std::optional<bool> fileDropViewShouldAcceptFiles(VLFileDropView *, const QStringList &) override
        {
            return answer;
        }
        bool fileDropViewDidAcceptFiles(VLFileDropView *, const QStringList &files) override
        {
            accepted = files;
            return takes;
        }
        std::optional<bool> answer;
        bool takes = true;
        QStringList accepted;
    };
    const QStringList three{QStringLiteral("/tmp/a.mp3"), QStringLiteral("/tmp/b.mp3"),
                            QStringLiteral("/tmp/c.mp3")};
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(three[0]), QUrl::fromLocalFile(three[1]), QUrl::fromLocalFile(three[2])});
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.mp3"));

    VLFileDropView view;
    Delegate delegate;
    view.setDelegate(&delegate);
    EXPECT_FALSE(dropOn(view, data));
    view.setAllowsMultipleFiles(true);
    EXPECT_TRUE(dropOn(view, data));
    EXPECT_EQ(delegate.accepted, three);
    EXPECT_FALSE(dropOn(view, text));
    delegate.answer = false;
    EXPECT_FALSE(dropOn(view, data));
    delegate.answer = std::nullopt;
    delegate.takes = false;
    EXPECT_FALSE(dropOn(view, data));

    EXPECT_TRUE(VLFileDropView::acceptsFiles({three[0]}, false, std::nullopt));
    EXPECT_FALSE(VLFileDropView::acceptsFiles({}, true, true));
}

TEST(VLOpenImageURLPanelTests, keepsTheTypedAddressForTheNextUse)
{
    QWidget window;
    VLOpenImageURLPanel panel(&window);
    QList<int> codes;
    panel.showOpenImageURLSheetWithURL({}, &window, [&](int code) { codes << code; });
    EXPECT_TRUE(panel.isRunningAsSheet());
    panel.urlField()->setText(QStringLiteral("https://example.com/cover.png"));
    panel.open();
    EXPECT_EQ(panel.url(), QUrl(QStringLiteral("https://example.com/cover.png")));

    panel.showOpenImageURLSheetWithURL({}, &window, [&](int code) { codes << code; });
    EXPECT_EQ(panel.urlField()->text(), QStringLiteral("https://example.com/cover.png"));
    panel.cancel();
    EXPECT_EQ(codes, (QList<int>{1, 0}));

    VLTest::whenDialogShown<VLOpenImageURLPanel>([](VLOpenImageURLPanel &shown) {
        EXPECT_EQ(shown.urlField()->text(), QStringLiteral("https://example.com/given.png"));
        shown.urlField()->setText(QStringLiteral("https://example.com/other.png"));
        shown.open();
    });
    EXPECT_TRUE(panel.showOpenImageURLPanelWithURL(QUrl(QStringLiteral("https://example.com/given.png"))));
    EXPECT_FALSE(panel.isRunningAsSheet());
    EXPECT_EQ(panel.url(), QUrl(QStringLiteral("https://example.com/other.png")));
}
