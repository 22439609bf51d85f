// Enclosure signatures: Ed25519 with the key pair of the secret store, DSA with a PEM key file. Every
// signature is checked by outside verifiers (OpenSSL's command line and Python's cryptography).

#include "VLMemoryKeychain.h"
#include "VLTestSupport.h"

#include "feedxml/VLSparkleEdDSAKey.h"
#include "feedxml/VLSparkleEdDSASigner.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLSparkleSettings.h"
#include "platform/VLLog.h"
#include "platform/VLOperationQueue.h"
#include "servers/VLKeychainHelpers.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// One key pair in both stored forms, with a message and its expected signature. The key forms and
// the signature are base64: the seed is 32 bytes, the expanded form 96 (64 private followed by 32
// public), the signature 64. The first vector signs an empty message, the second a single byte.
struct RFCVector
{
    const char *seed;
    const char *expanded;
    QByteArray message;
    const char *signature;
};

// RFC 8032 section 7.1, tests 1 and 2.
const RFCVector RFCTests[] = {
    {"nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=",
     "MHyDhk8oM8tCei7xwAoBPP3/"
     "J2jZgMCjpSDwBpBN6U+bTwr+KAt0aneGhOdUQlAgV7dHOgPwj5b1o46Sh+Afj9damAGCsQq31Uv+"
     "08lkBzoO4XLz2qYjJa8CGmj3B1Ea",
     QByteArray(),
     "5VZDAMNgrHKQhuLMgG6CioSHfx645dl02HPgZSJJAVVfuIIVkKM7rMYeOXAc+bRr0lv18FlbviRlUUFDjnoQCw=="},
    {"TM0Imyj/ltqdtsNG7BFOD1uKMZ81q6Yk2oz27U+4pvs=",
     "aL2e11iC1SgVqXWFyvR5Cn9sazt/"
     "ghxeJZoksC5QLlFFZoSCkdrK8iXMY96zSNoxjiwuF7ALgWD5zmv6BHKRHT1AF8PoQ4lakrcKp00bfrycmCzPLsSWjMDNVfEq9GYM",
     QByteArray("r"),
     "kqAJqfDUyrhyDoILX2QlQKKye1QWUD+Ps3YiI+vbadoIWsHkPhWZbkWPNhPQ8R2MOHsurrQwKu6wDSkWErsMAA=="},
};

// The buffer starts out uninitialized and is filled in whole 32-bit words, so the size has to be a
// multiple of 4. 1 << 20 bytes are 262144 words, and 0 gives an empty array.
QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()), size / 4);
    return data;
}

// Runs a command; answers its exit code, with standard error added to the failure message of the test.
int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    // Arguments go to the program as a list without a shell, so paths need no quoting.
    QProcess process;
    process.start(program, arguments);
    // Waits up to two minutes, as making DSA parameters can take long.
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    if (output)
        *output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    // A failure is recorded here as well as returned, so callers that ignore the exit code, such
    // as the key setup below, still fail.
    if (process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << ": " << errors.toStdString();
    return process.exitCode();
}

class VLSparkleSignatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The in-memory key store is shared by the process. Resetting it before and after keeps
        // keys and injected failures of one test out of the next.
        VLMemoryKeychain::installed().reset();
        m_folder = VLTest::makeTemporaryFolder();
    }
    void TearDown() override { VLMemoryKeychain::installed().reset(); }

    // An assertion in here leaves this function and not the calling test, which goes on without
    // the key.
    static void storeKey(const QString &text)
    {
        // Stored under the service and account that the settings look the key up with, so the text
        // takes the same way as a real stored key.
        ASSERT_TRUE(VLKeychainSetGenericPassword(VLSparkleSettings::edDSAKeychainService(),
                                                 VLSparkleSettings::EdDSAKeychainAccount, text));
    }

    QString m_folder;
};

TEST_F(VLSparkleSignatureTest, BothKeyFormsWithAndWithoutPaddingGiveTheRFCSignatures)
{
    for (const RFCVector &vector : RFCTests) {
        const QString file = VLTest::writeFile(m_folder, QStringLiteral("message"), vector.message);
        for (const char *form : {vector.seed, vector.expanded}) {
            // Padding matters for the seed: 32 bytes are 44 characters ending in one equals sign,
            // 43 without it. The expanded form's 96 bytes make 128 characters with no padding, so
            // both rounds are the same for it.
            for (const bool padded : {true, false}) {
                QString text = QString::fromLatin1(form);
                if (!padded)
                    text.remove(u'=');
                // Blanks and a line break around the key stand for text that was pasted or read
                // from a file; they must not count as part of the key.
                storeKey(QStringLiteral("  ") + text + QStringLiteral("\n"));
                VLError error;
                // Ed25519 gives the same signature for the same key and message, so the text can
                // be compared with the published one instead of being verified.
                EXPECT_EQ(VLSparkleItemEnclosure::generateEdDSASignatureForFile(file, &error),
                          QString::fromLatin1(vector.signature))
                    << form << padded << error.toString().toStdString();
            }
        }
        // Both forms name the same pair.
        QByteArray seedPublic, seedPrivate, expandedPublic, expandedPrivate;
        storeKey(QString::fromLatin1(vector.seed));
        ASSERT_TRUE(VLSparkleSettings::getEdDSAPublicKey(&seedPublic, &seedPrivate, nullptr));
        // Takes the place of the seed stored above, so the second lookup sees the expanded form.
        storeKey(QString::fromLatin1(vector.expanded));
        ASSERT_TRUE(VLSparkleSettings::getEdDSAPublicKey(&expandedPublic, &expandedPrivate, nullptr));
        EXPECT_EQ(seedPublic, expandedPublic);
        EXPECT_EQ(seedPrivate, expandedPrivate);
        // Fixes the layout of the expanded form: the 64 private bytes first, then the 32 public
        // ones.
        EXPECT_EQ(QByteArray::fromBase64(vector.expanded), expandedPrivate + expandedPublic);
    }
}

TEST_F(VLSparkleSignatureTest, SignaturesOfALargeAndAnEmptyFileVerifyWithOutsideVerifiers)
{
    storeKey(QString::fromLatin1(RFCTests[1].seed));
    QByteArray publicKey;
    // Parts that are not wanted are passed as null.
    ASSERT_TRUE(VLSparkleSettings::getEdDSAPublicKey(&publicKey, nullptr, nullptr));
    // The public key as OpenSSL reads it: the SubjectPublicKeyInfo of an Ed25519 key.
    const QByteArray publicDER = QByteArray::fromHex("302a300506032b6570032100") + publicKey;
    // The 12 header bytes and the 32 key bytes make 44, which is 60 base64 characters. That fits
    // on one PEM line, so no wrapping is needed.
    const QString publicPEM = VLTest::writeFile(m_folder, QStringLiteral("ed25519.pub.pem"),
                                                "-----BEGIN PUBLIC KEY-----\n" + publicDER.toBase64() +
                                                    "\n-----END PUBLIC KEY-----\n");
    // One file of 1 MiB and one that is empty, the two ends at which reading in pieces could go
    // wrong.
    for (const QByteArray &contents : {randomBytes(1 << 20), QByteArray()}) {
        const QString file = VLTest::writeFile(m_folder, QStringLiteral("release.tar.xz"), contents);
        VLError error;
        const QString signature = VLSparkleItemEnclosure::generateEdDSASignatureForFile(file, &error);
        // 64 signature bytes are 88 base64 characters, padding included.
        ASSERT_EQ(signature.size(), 88) << error.toString().toStdString();
        // OpenSSL takes the signature as raw bytes, not as base64.
        const QString signatureFile = VLTest::writeFile(m_folder, QStringLiteral("signature"),
                                                        QByteArray::fromBase64(signature.toLatin1()));
        // OpenSSL's command line cannot verify an empty message.
        if (!contents.isEmpty()) {
            // The -rawin option passes the file itself as the message, because Ed25519 signs the
            // message and not a digest made beforehand.
            EXPECT_EQ(run(QStringLiteral("openssl"),
                          {QStringLiteral("pkeyutl"), QStringLiteral("-verify"), QStringLiteral("-pubin"),
                           QStringLiteral("-inkey"), publicPEM, QStringLiteral("-rawin"),
                           QStringLiteral("-in"), file, QStringLiteral("-sigfile"), signatureFile}),
                      0);
        }
        // verify() raises an exception if the signature does not match, which ends the script with
        // an error. This check also covers the empty file, which is skipped above.
        VLTest::runPython(
            QStringLiteral("import base64, sys\n"
                           "from cryptography.hazmat.primitives.asymmetric import ed25519\n"
                           "key = ed25519.Ed25519PublicKey.from_public_bytes(base64.b64decode(sys.argv[1]))\n"
                           "key.verify(base64.b64decode(sys.argv[2]), open(sys.argv[3], 'rb').read())\n"),
            {QString::fromLatin1(publicKey.toBase64()), signature, file});
    }
}

TEST_F(VLSparkleSignatureTest, ValuesThatAreNoKeyPairAreRefusedWithoutShowingThem)
{
    const QByteArray expanded = QByteArray::fromBase64(RFCTests[0].expanded);
    // The last 32 bytes of the expanded form, a well-formed public key that belongs to the other
    // pair.
    const QByteArray otherPublic = QByteArray::fromBase64(RFCTests[1].expanded).right(32);
    // Valid lengths are 32 and 96 bytes. 31 and 33 lie on either side of the first, 64 lacks the
    // public half, and 97 is one too many. The last case has the right length of 96 and can be
    // refused only by checking that the public half belongs to the private one.
    const QList<std::pair<const char *, QString>> cases = {
        {"31 bytes", QString::fromLatin1(expanded.left(31).toBase64())},
        {"33 bytes", QString::fromLatin1(expanded.left(33).toBase64())},
        {"64 bytes", QString::fromLatin1(expanded.left(64).toBase64())},
        {"97 bytes", QString::fromLatin1((expanded + "x").toBase64())},
        {"not base64", QStringLiteral("this is not base64 at all!")},
        {"empty", QStringLiteral("")},
        {"another key's public half", QString::fromLatin1((expanded.left(64) + otherPublic).toBase64())},
    };
    const QString file = VLTest::writeFile(m_folder, QStringLiteral("release"), "data");
    for (const auto &[name, text] : cases) {
        storeKey(text);
        // Set up before the call so that everything logged while the key is refused gets caught.
        VLLogCapture log;
        VLError error;
        EXPECT_TRUE(VLSparkleItemEnclosure::generateEdDSASignatureForFile(file, &error).isNull()) << name;
        EXPECT_EQ(error.domain(), QStringLiteral("VLSparkleSettingsErrorDomain")) << name;
        EXPECT_EQ(error.code(), 10003) << name;
        // Looks through the log and the error text for the first eight characters of the stored
        // value, so a shortened quote is found too. The empty value is left out because every
        // string contains an empty one.
        for (const QString &line : log.lines() + QStringList{error.toString()})
            EXPECT_FALSE(!text.isEmpty() && line.contains(text.left(8))) << name;
    }
}

TEST_F(VLSparkleSignatureTest, StoreFailuresMapOntoTheirCodesTextsAndLogLines)
{
    using Status = VLKeychain::Status;
    struct Case
    {
        Status status;
        qint64 code;
        const char *description;
        const char *logLine;
    };
    // How a status of the store becomes an error. A missing key has a code of its own, 10001.
    // Refused, cancelled, locked and no backend share 10002 and differ in their texts, except that
    // the last two read the same. A general failure passes the store's own code and text through.
    const QList<Case> cases = {
        {Status::NotFound, 10001, "The EdDSA Public Key cannot be found in your Keychain.",
         "Cannot find public EdDSA in the keychain."},
        {Status::Refused, 10002, "Access denied. Can't check for EdDSA item in the keychain.",
         "Access denied. Can't check for EdDSA item in the keychain."},
        {Status::Cancelled, 10002, "You've cancelled the request to read the key from the Keychain.",
         "User cancelled. Can't check for EdDSA item in the keychain."},
        {Status::Locked, 10002, "The operating system has blocked access to the Keychain.",
         "OS blocked access. Can't check for EdDSA item in the keychain."},
        {Status::NoBackend, 10002, "The operating system has blocked access to the Keychain.",
         "OS blocked access. Can't check for EdDSA item in the keychain."},
        {Status::Failed, 42, "injected failure", "Unable to access EdDSA item in the keychain."},
    };
    // A good key is stored throughout, so the errors come from the injected failures and the
    // lookup after the loop can succeed.
    storeKey(QString::fromLatin1(RFCTests[0].seed));
    for (const Case &c : cases) {
        VLMemoryKeychain::installed().injectFailure(c.status, 42);
        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(VLSparkleSettings::getEdDSAPublicKey(nullptr, nullptr, &error));
        EXPECT_EQ(error.code(), c.code) << c.logLine;
        // 42 is the code injected above. It appears at the top level only when the store's error
        // is passed on as it is, and then the domain is the store's as well.
        EXPECT_EQ(error.domain(), c.code == 42 ? VLKeychain::ErrorDomain : VLSparkleSettings::ErrorDomain);
        EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(c.description));
        // Compares the whole list, so a second log line would fail just like a missing one.
        EXPECT_EQ(log.lines(), QStringList{QString::fromUtf8(c.logLine)});
        const VLError underlying = error.userInfo().value(VLError::UnderlyingErrorKey).value<VLError>();
        // Code 10002 hides the store's error behind a readable text, so the original is kept
        // inside it with code 42. A missing key has none to keep, and the passed-on failure is
        // itself the original.
        if (c.code == 10002) {
            EXPECT_EQ(underlying.domain(), VLKeychain::ErrorDomain);
            EXPECT_EQ(underlying.code(), 42);
        } else {
            EXPECT_TRUE(underlying.isNull());
        }
    }
    // Nothing is kept: once the store answers, the key is there.
    VLMemoryKeychain::installed().clearInjectedFailure();
    EXPECT_TRUE(VLSparkleSettings::getEdDSAPublicKey(nullptr, nullptr, nullptr));
}

TEST_F(VLSparkleSignatureTest, SigningRunsOnAWorker)
{
    storeKey(QString::fromLatin1(RFCTests[1].expanded));
    const QString file = VLTest::writeFile(m_folder, QStringLiteral("release"), RFCTests[1].message);
    QString signature;
    VLOperationQueue queue;
    // Returns once the operation is finished, so the lambda may write to a local variable by
    // reference and the check below sees the result.
    queue.addOperationAndWaitUntilFinished(
        [&] { signature = VLSparkleItemEnclosure::generateEdDSASignatureForFile(file, nullptr); });
    EXPECT_EQ(signature, QString::fromLatin1(RFCTests[1].signature));
}

TEST_F(VLSparkleSignatureTest, AnImportedKeyFileSigns)
{
    const QString bad = VLTest::writeFile(m_folder, QStringLiteral("bad.key"), "c2hvcnQ=\n");
    VLError error;
    // The text is checked before it is stored, which is why the store is still empty two lines
    // down.
    EXPECT_FALSE(VLSparkleSettings::importEdDSAKeyFromFile(bad, &error));
    EXPECT_EQ(error.code(), 10003);
    EXPECT_TRUE(VLMemoryKeychain::installed().entries().isEmpty());
    // A file that cannot be read gives the system's error instead of the key error above.
    EXPECT_FALSE(VLSparkleSettings::importEdDSAKeyFromFile(m_folder + QStringLiteral("/none.key"), &error));
    EXPECT_EQ(error.domain(), VLErrorDomain::POSIX);

    // Ends with a line break, as text files usually do; the import has to cope with it.
    const QString key =
        VLTest::writeFile(m_folder, QStringLiteral("exported.key"), QByteArray(RFCTests[1].seed) + "\n");
    ASSERT_TRUE(VLSparkleSettings::importEdDSAKeyFromFile(key, &error)) << error.toString().toStdString();
    const QString file = VLTest::writeFile(m_folder, QStringLiteral("release"), RFCTests[1].message);
    // Signs without naming the key, which shows that the import put it where signing looks for it.
    EXPECT_EQ(VLSparkleItemEnclosure::generateEdDSASignatureForFile(file, &error),
              QString::fromLatin1(RFCTests[1].signature));
}

TEST_F(VLSparkleSignatureTest, FilesThatCannotBeSignedGiveTheFileSystemsErrorOrTheSignersOwn)
{
    storeKey(QString::fromLatin1(RFCTests[0].seed));
    VLError error;
    EXPECT_TRUE(
        VLSparkleItemEnclosure::generateEdDSASignatureForFile(m_folder + QStringLiteral("/missing"), &error)
            .isNull());
    EXPECT_EQ(error.domain(), VLErrorDomain::POSIX);
    EXPECT_EQ(error.code(), ENOENT);
    // A folder exists but cannot be read as a file, so the code differs from that of the missing
    // path.
    EXPECT_TRUE(VLSparkleItemEnclosure::generateEdDSASignatureForFile(m_folder, &error).isNull());
    EXPECT_EQ(error.code(), EISDIR);

    // A file that grows between the two passes signs neither of its contents.
    const QString file = VLTest::writeFile(m_folder, QStringLiteral("growing"), randomBytes(1 << 20));
    // Fetched directly because the signer is called below with a progress callback, which
    // generateEdDSASignatureForFile is not given in these tests.
    const std::unique_ptr<VLSparkleEdDSAKey> key = VLSparkleSettings::edDSAKey(nullptr);
    ASSERT_TRUE(key);
    const QString signature =
        VLSparkleEdDSASigner::signatureForFile(file, *key, &error, [&](qint64 done, qint64 total) {
            // Half of the total is the point between the two passes, where the first has seen the
            // whole file and the second has not begun. The null signature below also proves that
            // this point was reached, as the file would otherwise have stayed the same and been
            // signed.
            if (done == total / 2) {
                // Goes out of scope at the end of the block, which closes the file and flushes the
                // added bytes before the signer continues.
                QFile grown(file);
                EXPECT_TRUE(grown.open(QIODevice::Append));
                grown.write("more");
            }
            return true;
        });
    EXPECT_TRUE(signature.isNull());
    EXPECT_EQ(error.domain(), VLSparkleEdDSASigner::ErrorDomain);
    EXPECT_EQ(error.code(), VLSparkleEdDSASigner::FileChangedError);
}

class VLSparkleDSASignatureTest : public ::testing::Test
{
protected:
    // Runs once for the suite, since generating DSA parameters is slow. The tests share the folder
    // and the keys in it and do not change the keys.
    static void SetUpTestSuite()
    {
        s_folder = new QString(VLTest::makeTemporaryFolder());
        for (const char *bits : {"1024", "2048"}) {
            const QString key = keyPath(bits);
            // With -genkey the output holds the parameters and a private key. The public key is
            // then derived from it and put beside it, with .pub added to the name.
            run(QStringLiteral("openssl"), {QStringLiteral("dsaparam"), QStringLiteral("-genkey"),
                                            QStringLiteral("-out"), key, QString::fromLatin1(bits)});
            run(QStringLiteral("openssl"),
                {QStringLiteral("dsa"), QStringLiteral("-in"), key, QStringLiteral("-pubout"),
                 QStringLiteral("-out"), key + QStringLiteral(".pub")});
        }
        // A good private key of the wrong kind, for the refusal test.
        run(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"),
                                        QStringLiteral("RSA"), QStringLiteral("-out"), keyPath("rsa")});
        // The 1024-bit key again, now under a passphrase, so being encrypted is the one thing that
        // sets it apart.
        run(QStringLiteral("openssl"),
            {QStringLiteral("dsa"), QStringLiteral("-in"), keyPath("1024"), QStringLiteral("-aes256"),
             QStringLiteral("-passout"), QStringLiteral("pass:secret"), QStringLiteral("-out"),
             keyPath("encrypted")});
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        // Set back to null so that the pointer does not dangle and the setup can run again when
        // the tests are repeated in one process.
        s_folder = nullptr;
    }

    static QString keyPath(const char *name)
    {
        // Needs the folder and so can be called only between suite setup and teardown.
        return *s_folder + QStringLiteral("/") + QLatin1String(name) + ".pem";
    }

    // Held by pointer so that it is created and destroyed with the suite and not with the program.
    static inline QString *s_folder = nullptr;
};

TEST_F(VLSparkleDSASignatureTest, SignaturesVerifyOverTheDigestOfTheFileOnOneLine)
{
    for (const char *bits : {"1024", "2048"}) {
        for (const QByteArray &contents : {randomBytes(1 << 20), QByteArray()}) {
            const QString file = VLTest::writeFile(*s_folder, QStringLiteral("release"), contents);
            const QString signature =
                VLSparkleItemEnclosure::generateDSASignatureForFile(file, keyPath(bits));
            ASSERT_FALSE(signature.isEmpty()) << bits;
            // The signature becomes an attribute value, so the line breaks that base64 tools like
            // to insert must not be in it.
            EXPECT_FALSE(signature.contains(u'\n'));
            const QString signatureFile = VLTest::writeFile(*s_folder, QStringLiteral("signature.der"),
                                                            QByteArray::fromBase64(signature.toLatin1()));
            QByteArray digest;
            // Takes the raw digest bytes, not their hexadecimal text, because these bytes are the
            // signed message.
            run(QStringLiteral("openssl"),
                {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-binary"), file}, &digest);
            const QString digestFile = VLTest::writeFile(*s_folder, QStringLiteral("digest"), digest);
            // Verified with SHA-1 over the digest file, so what is signed is the hash of the
            // file's hash: SHA-1 is applied twice. Handing the release file itself to this command
            // would not match.
            EXPECT_EQ(run(QStringLiteral("openssl"),
                          {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"),
                           keyPath(bits) + QStringLiteral(".pub"), QStringLiteral("-signature"),
                           signatureFile, digestFile}),
                      0);
            // The same double hashing in the second verifier: the script hashes the file once, and
            // verify() hashes the result again.
            VLTest::runPython(
                QStringLiteral("import base64, hashlib, sys\n"
                               "from cryptography.hazmat.primitives import hashes, serialization\n"
                               "key = serialization.load_pem_public_key(open(sys.argv[1], 'rb').read())\n"
                               "digest = hashlib.sha1(open(sys.argv[3], 'rb').read()).digest()\n"
                               "key.verify(base64.b64decode(sys.argv[2]), digest, hashes.SHA1())\n"),
                {keyPath(bits) + QStringLiteral(".pub"), signature, file});
        }
    }
}

TEST_F(VLSparkleDSASignatureTest, WhatCannotBeSignedGivesNoneAndALogLineNamingTheFile)
{
    const QString file = VLTest::writeFile(*s_folder, QStringLiteral("release"), "data");
    const QString missing = *s_folder + QStringLiteral("/missing");
    // The log line tells which of two stages failed. The file is hashed first, so a missing file
    // or a folder is reported for the hash; a key that is absent, of the wrong kind or encrypted
    // is reported for the signing that follows.
    const QList<std::tuple<const char *, QString, QString, QString>> cases = {
        {"no key path", file, QString(), QStringLiteral("Unable to encrypt SHA1 hash for ")},
        {"missing key", file, missing, QStringLiteral("Unable to encrypt SHA1 hash for ")},
        {"RSA key", file, keyPath("rsa"), QStringLiteral("Unable to encrypt SHA1 hash for ")},
        {"encrypted key", file, keyPath("encrypted"), QStringLiteral("Unable to encrypt SHA1 hash for ")},
        {"missing file", missing, keyPath("1024"), QStringLiteral("Unable to generate SHA1 hash for ")},
        {"a folder", *s_folder, keyPath("1024"), QStringLiteral("Unable to generate SHA1 hash for ")},
    };
    for (const auto &[name, path, key, logLine] : cases) {
        VLLogCapture log;
        EXPECT_TRUE(VLSparkleItemEnclosure::generateDSASignatureForFile(path, key).isNull()) << name;
        // The line ends with the path of the file to be signed even when the key is at fault, and
        // it has to be the only one logged.
        EXPECT_EQ(log.lines(), QStringList{logLine + path}) << name;
    }
}

} // namespace
