/*
 * Checks how enclosure addresses are put behind a measurement prefix and a feed's own redirect,
 * and how both come off again. The first tests call the URL functions one at a time with fixed
 * addresses. The last one sets the switches on a feed and lets it rewrite the enclosures of its
 * items, which is where the two prefixes meet. The measurement prefix can be changed in the user
 * defaults, so the setting has to be removed after each test.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLURLRedirects.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"

namespace {

QUrl url(const char *text)
{
    return QUrl(QString::fromUtf8(text));
}

std::string text(const QUrl &url)
{
    // The fully encoded form keeps an escape such as %20 visible, so the results can be compared
    // as plain text.
    return url.toString(QUrl::FullyEncoded).toStdString();
}

class VLURLRedirectsTest : public VLLibraryTestFixture
{
protected:
    void TearDown() override
    {
        // Done here and not at the end of a test, so that the setting goes away even when a check
        // stops the test early.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLURLRedirects::PodTracRedirectURLKey);
        VLLibraryTestFixture::TearDown();
    }
};

TEST_F(VLURLRedirectsTest, PodTracPrefixGoesOnMediaFilesOnlyAndComesOffBothPrefixes)
{
    // The prefix repeats the file's extension as it is written and replaces the scheme, so "b.M4V"
    // goes behind "redirect.M4V". Addresses ending in .pdf or without an extension come back
    // unchanged, and one already behind either prefix does not get a second.
    const struct
    {
        const char *url;
        const char *with;    // URLWithPodTracRedirect
        const char *without; // URLWithoutPodTracRedirect
    } cases[] = {
        {"http://example.com/show/a.mp3", "http://dts.podtrac.com/redirect.mp3/example.com/show/a.mp3",
         "http://example.com/show/a.mp3"},
        {"https://example.com/a%20b.M4V", "http://dts.podtrac.com/redirect.M4V/example.com/a%20b.M4V",
         "https://example.com/a%20b.M4V"},
        {"http://example.com/clip.mov", "http://dts.podtrac.com/redirect.mov/example.com/clip.mov",
         "http://example.com/clip.mov"},
        {"http://example.com/v.mp4", "http://dts.podtrac.com/redirect.mp4/example.com/v.mp4",
         "http://example.com/v.mp4"},
        {"http://example.com/notes.pdf", "http://example.com/notes.pdf", "http://example.com/notes.pdf"},
        {"http://example.com/noextension", "http://example.com/noextension",
         "http://example.com/noextension"},
        // Already through the service, older prefix or current.
        {"http://www.podtrac.com/pts/redirect.m4a/example.com/a.m4a",
         "http://www.podtrac.com/pts/redirect.m4a/example.com/a.m4a", "http://example.com/a.m4a"},
        {"http://dts.podtrac.com/redirect.mp3/example.com/a.mp3",
         "http://dts.podtrac.com/redirect.mp3/example.com/a.mp3", "http://example.com/a.mp3"},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(text(VLURLRedirects::URLWithPodTracRedirect(url(testCase.url))), testCase.with)
            << testCase.url;
        // Removing starts from the same address and not from the result above, so an address
        // without a prefix must come back untouched, its https included.
        EXPECT_EQ(text(VLURLRedirects::URLWithoutPodTracRedirect(url(testCase.url))), testCase.without)
            << testCase.url;
    }
    // The prefix keeps no scheme: an https enclosure comes back as http.
    EXPECT_EQ(text(VLURLRedirects::URLWithoutPodTracRedirect(
                  VLURLRedirects::URLWithPodTracRedirect(url("https://example.com/a.mp3")))),
              "http://example.com/a.mp3");
}

TEST_F(VLURLRedirectsTest, PodTracPrefixIsASettingWithTheBuiltInAddressAsFallback)
{
    // The setting ends in a slash, but the address made from it must have just one slash before
    // "redirect.mp3".
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("https://measure.example.org/"),
                                                     VLURLRedirects::PodTracRedirectURLKey);
    EXPECT_EQ(text(VLURLRedirects::URLWithPodTracRedirect(url("http://example.com/a.mp3"))),
              "https://measure.example.org/redirect.mp3/example.com/a.mp3");
    // Removal follows the setting as well. The address comes back as http although this prefix is
    // https.
    EXPECT_EQ(text(VLURLRedirects::URLWithoutPodTracRedirect(
                  url("https://measure.example.org/redirect.mp3/example.com/a.mp3"))),
              "http://example.com/a.mp3");
    // The older prefix is still recognised while another one is set.
    EXPECT_TRUE(VLURLRedirects::isPodTracURL(url("http://www.podtrac.com/pts/redirect.mp3/e.com/a.mp3")));

    // A null string stored under the key counts as no setting, so the built-in address is used
    // again.
    VLUserDefaults::standardUserDefaults().setObject(QString(), VLURLRedirects::PodTracRedirectURLKey);
    EXPECT_EQ(VLURLRedirects::podTracRedirectPrefix(), QStringLiteral("http://dts.podtrac.com"));
}

TEST_F(VLURLRedirectsTest, RedirectURLGoesInFrontWithOrWithoutTheSchemeAndComesOffAgain)
{
    const QUrl redirect = url("https://r.example.net/p/");
    const QUrl file = url("https://media.example.com/show/a.mp3");
    const QUrl withScheme = VLURLRedirects::URLWithRedirectURL(file, redirect, true);
    const QUrl withoutScheme = VLURLRedirects::URLWithRedirectURL(file, redirect, false);
    EXPECT_EQ(text(withScheme), "https://r.example.net/p/https://media.example.com/show/a.mp3");
    EXPECT_EQ(text(withoutScheme), "https://r.example.net/p/media.example.com/show/a.mp3");

    // With the scheme still inside, removal can give back exactly the original address.
    EXPECT_EQ(VLURLRedirects::URLWithoutRedirectURL(withScheme, redirect), file);
    // The scheme put back is the redirect's.
    EXPECT_EQ(text(VLURLRedirects::URLWithoutRedirectURL(
                  VLURLRedirects::URLWithRedirectURL(url("http://media.example.com/a.mp3"), redirect, false),
                  redirect)),
              "https://media.example.com/a.mp3");
    EXPECT_EQ(VLURLRedirects::URLWithoutRedirectURL(file, redirect), file) << "not behind the redirect";
}

TEST_F(VLURLRedirectsTest, UpdateEnclosureURLsFollowsTheFeedsRedirectSettings)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setLink(url("https://example.com/show/"));
    // Refers to the feed's own attributes, so the switches set in the loop are the ones the feed
    // reads when it rewrites.
    VLFeedAttributes &settings = *feed->feedAttributes();

    // One item uploaded from here, one with an address from elsewhere, one without an enclosure address.
    auto uploaded = VLFeedItem::initWithFeed(feed);
    auto linked = VLFeedItem::initWithFeed(feed);
    auto empty = VLFeedItem::initWithFeed(feed);
    for (const auto &item : {uploaded, linked, empty})
        feed->addItem(item);
    const QString folder = VLTest::makeTemporaryFolder();
    // A real file for the upload to point at. Its name turns up again in the expected addresses.
    writeFile(folder + QStringLiteral("/ep.mp3"), "audio");
    uploaded->itemAttributes()->setEnclosureUpload(VLEnclosureUpload::enclosureUploadForItem(
        uploaded, QUrl::fromLocalFile(folder + QStringLiteral("/ep.mp3"))));

    const QUrl redirect = url("https://r.example.net/p/");
    const char *podTracked = "http://dts.podtrac.com/redirect.mp3/media.example.com/a.mp3";
    // With both switches on, the uploaded file gets the measurement prefix first and then the
    // redirect, while the linked address gets the measurement prefix alone. The redirect reaches
    // the linked address only when measurement is off.
    const struct
    {
        const char *name;
        bool podTrac;
        bool redirecting;
        // An empty URL leaves the addresses without a redirect even when redirecting is switched
        // on.
        QUrl redirectURL;
        // The linked item's address before the rewrite. In some cases it already has a prefix,
        // which must not be doubled or must come off.
        const char *linkedBefore;
        const char *uploadedURL;
        const char *linkedURL;
    } cases[] = {
        // The uploaded file gets both, the measurement prefix inside the feed's redirect.
        {"both on", true, true, redirect, "https://media.example.com/a.mp3",
         "https://r.example.net/p/dts.podtrac.com/redirect.mp3/example.com/show/ep.mp3", podTracked},
        {"redirect only", false, true, redirect, "https://media.example.com/a.mp3",
         "https://r.example.net/p/example.com/show/ep.mp3",
         "https://r.example.net/p/media.example.com/a.mp3"},
        {"a second rewrite", false, true, redirect, "https://r.example.net/p/media.example.com/a.mp3",
         "https://r.example.net/p/example.com/show/ep.mp3",
         "https://r.example.net/p/media.example.com/a.mp3"},
        {"redirecting without a redirect URL", false, true, QUrl(), "https://media.example.com/a.mp3",
         "https://example.com/show/ep.mp3", "https://media.example.com/a.mp3"},
        {"both off", false, false, redirect, podTracked, "https://example.com/show/ep.mp3",
         "http://media.example.com/a.mp3"},
        // Freed of the prefix it would make no URL ("http://:x/a.mp3"): the address stays.
        {"no URL left", false, false, redirect, "http://dts.podtrac.com/redirect.mp3/:x/a.mp3",
         "https://example.com/show/ep.mp3", "http://dts.podtrac.com/redirect.mp3/:x/a.mp3"},
    };
    // All cases use the same feed in turn. The uploaded item is not reset, so prefixes from the
    // case before must not pile up on it.
    for (const auto &testCase : cases) {
        linked->enclosure()->setURL(url(testCase.linkedBefore));
        settings.setEnablePodTrac(testCase.podTrac);
        settings.setRedirectEnclosureURLs(testCase.redirecting);
        settings.setEnclosuresRedirectURL(testCase.redirectURL);
        // Works from the settings as they are at this moment, so all three have to be set first.
        feed->updateEnclosureURLs();
        EXPECT_EQ(text(uploaded->enclosure()->url()), testCase.uploadedURL) << testCase.name;
        EXPECT_EQ(text(linked->enclosure()->url()), testCase.linkedURL) << testCase.name;
        // An item without an address must not get one made of nothing but prefixes.
        EXPECT_TRUE(empty->enclosure()->url().isEmpty()) << testCase.name;
    }
}

} // namespace
