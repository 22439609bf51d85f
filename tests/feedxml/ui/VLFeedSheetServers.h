/*
 * Sets up two local servers and the documents that the feed sheet tests download. start() works in
 * a fixed order: the helper comes first because its port is written into an Apache redirect, then
 * Apache gets its user, rules and files, and Apache itself starts last. The first step that fails
 * makes start() return false, so a caller has to check the result before it asks for addresses.
 */
#pragma once

#include "VLApacheServer.h"
#include "VLHTTPHelperServer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

// The servers the feed sheets download from, started once for a test suite: Apache with feeds, pages,
// redirects and a Basic log-in folder (realm "feeds", user "anna", password "right"), and the Python helper
// for stalled answers, recorded headers and a log-in on another host.
struct VLFeedSheetServers
{
    // The GUIDs matter to the reload tests: their local feed has items a and c, so a download of
    // this one keeps a, drops c and brings b.
    static inline const QByteArray RSSFeed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Morning Show</title><link>https://example.com/</link>"
        "<description>News</description><item><title>One</title><guid isPermaLink=\"false\">a</guid></item>"
        "<item><title>Two</title><guid isPermaLink=\"false\">b</guid></item></channel></rss>";
    static inline const QByteArray AtomFeed =
        "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom Show</title>"
        "<id>urn:x</id><updated>2024-01-01T00:00:00Z</updated><entry><title>E</title><id>urn:e</id>"
        "<updated>2024-01-01T00:00:00Z</updated></entry></feed>";

    // The links go into the head as they are, so callers pass finished HTML elements.
    static QByteArray pageLinking(const QByteArray &links)
    {
        return "<!DOCTYPE html><html><head><title>Page</title>" + links + "</head><body>Hello</body></html>";
    }

    bool start()
    {
        QString problem;
        if (!helper.start(QStringLiteral("anna"), QStringLiteral("right"), &problem) ||
            !apache.addUser(QStringLiteral("anna"), QStringLiteral("right"), &problem)) {
            std::cerr << qPrintable(problem);
            return false;
        }
        // In the rewrite rule the dash leaves the address alone, and R=500 answers with that
        // status instead of a redirect.
        apache.addConfiguration(QStringLiteral(R"(
Redirect 308 /moved.rss http://localhost:@PORT@/feeds/feed.rss
RewriteRule ^/err500$ - [R=500])"));
        // Rules of a folder match the path without the folder's own prefix, hence ^away and not
        // ^private/away.
        apache.addLogInFolder(
            QStringLiteral("private"), QStringLiteral("feeds"),
            QStringLiteral("  RewriteEngine on\n  RewriteRule ^away\\.rss$ http://localhost:%1/auth/feed.rss [R=302,L]")
                .arg(helper.port()));
        const QByteArray rssLink = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feeds/feed.rss\">";
        const QByteArray atomLink = "<link rel=\"alternate\" type=\"application/atom+xml\" href=\"feeds/atom.atom\">";
        // The chain stops at the first write that fails. a.html and b.html name each other as
        // their feed, a loop with no feed in it.
        const bool written =
            apache.writeDocument(QStringLiteral("feeds/feed.rss"), RSSFeed) &&
            apache.writeDocument(QStringLiteral("feeds/atom.atom"), AtomFeed) &&
            apache.writeDocument(QStringLiteral("feeds/atom-served-as.xml"), AtomFeed) &&
            apache.writeDocument(QStringLiteral("feeds/untyped.zqx"), RSSFeed) &&
            apache.writeDocument(QStringLiteral("feeds/rdf.rss"),
                                 "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>") &&
            apache.writeDocument(QStringLiteral("feeds/broken.rss"), "<rss version=\"2.0\"><nochannel/></rss>") &&
            apache.writeDocument(QStringLiteral("private/feed.rss"), RSSFeed) &&
            apache.writeDocument(QStringLiteral("page.html"), pageLinking(atomLink + rssLink)) &&
            apache.writeDocument(QStringLiteral("a.html"),
                                 pageLinking("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"b.html\">")) &&
            apache.writeDocument(QStringLiteral("b.html"),
                                 pageLinking("<link rel=\"alternate\" type=\"application/rss+xml\" href=\"a.html\">"));
        QFile helperFeed(helper.documentFolder() + QStringLiteral("/feed.rss"));
        // A short write counts as a failure too, since write() returns the number of bytes it
        // took.
        if (!written || !helperFeed.open(QIODevice::WriteOnly) || helperFeed.write(RSSFeed) != RSSFeed.size())
            return false;
        // Closing flushes the buffer; the helper is already running and reads the file from disk.
        helperFeed.close();
        if (!apache.start(&problem)) {
            std::cerr << qPrintable(problem);
            return false;
        }
        return true;
    }

    VLHTTPHelperServer helper;
    VLApacheServer apache;
};
