/*
 * Checks the XML-RPC codec in both directions, largely against Python's xmlrpc.client as an
 * independent judge. For writing, a request is built, turned into bytes by xmlData() and loaded in
 * Python, which reports each parameter with its type. For reading, Python dumps an expression or a
 * test supplies XML by hand, and VLXMLRPCResponse turns the bytes into a fault code and a
 * QVariant. The test of doubles joins both halves by giving a request's XML straight to the
 * response reader.
 */
#include "weblogs/VLMetaWeblogPosts.h"
#include "weblogs/VLMetaWeblogRequest.h"
#include "weblogs/VLMetaWeblogResponse.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLXMLRPCArrayValue.h"
#include "weblogs/VLXMLRPCStructValue.h"

#include "VLTestSupport.h"
#include "platform/VLLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Python's reading of a method call: the method and each parameter as {"type", "value"}.
QJsonObject loadedByPython(const QByteArray &call)
{
    // The order of the type checks matters: in Python a bool is also an int, so bool has to be
    // asked first or True would be reported as an int. Structs and arrays recurse, so nested
    // members carry their types too.
    const QByteArray output = VLTest::runPython(QStringLiteral(R"(
import json, sys, xmlrpc.client
def typed(v):
    if isinstance(v, bool): return {"type": "boolean", "value": v}
    if isinstance(v, int): return {"type": "int", "value": v}
    if isinstance(v, str): return {"type": "string", "value": v}
    if isinstance(v, xmlrpc.client.DateTime): return {"type": "dateTime.iso8601", "value": v.value}
    if isinstance(v, dict): return {"type": "struct", "value": {k: typed(x) for k, x in v.items()}}
    if isinstance(v, list): return {"type": "array", "value": [typed(x) for x in v]}
    return {"type": type(v).__name__, "value": repr(v)}
params, method = xmlrpc.client.loads(sys.argv[1].encode())
print(json.dumps({"method": method, "params": [typed(p) for p in params]}))
)"),
                                                {QString::fromUtf8(call)});
    // Output that is no JSON gives an empty object here, so a failed Python run shows up as a
    // mismatch in the caller's comparisons.
    return QJsonDocument::fromJson(output).object();
}

// The answer Python's dumps makes of the expression (a tuple of one value, or a Fault).
QByteArray dumpedByPython(const QString &expression)
{
    // The expression is pasted in as Python source in place of %1, with the module's names
    // imported so that it can use DateTime, Binary and Fault directly. allow_none is needed
    // because dumps otherwise refuses None.
    return VLTest::runPython(
        QStringLiteral("import sys, xmlrpc.client\nfrom xmlrpc.client import *\n"
                       "sys.stdout.write(dumps(%1, methodresponse=True, allow_none=True))")
            .arg(expression));
}

QJsonObject typedValue(const char *type, const QJsonValue &value)
{
    return QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("value"), value}};
}

TEST(VLXMLRPCCodecTests, PythonReadsOurNewPostCallWithItsTypes)
{
    const auto weblog = VLWeblog::weblog();
    weblog->setWeblogSoftware(VLWeblog::GenericMovableTypeSoftware);
    VLWeblogEntry entry;
    entry.title = QStringLiteral("Episode <1> & more");
    entry.descriptionText = QStringLiteral("<p>Café</p>");
    // A local time two hours ahead of UTC: 12:30:05 here has to arrive as 10:30:05Z, which shows
    // that the writer converts the time and doesn't just drop the zone.
    entry.publicationDate = QDateTime(QDate(2024, 5, 17), QTime(12, 30, 5), QTimeZone(2 * 3600));
    entry.enclosureURL = QUrl(QStringLiteral("https://media.example.com/ep1.mp3"));
    entry.enclosureType = QStringLiteral("audio/mpeg");
    // Larger than 32 bits can hold (the unsigned limit is 4294967295), so a narrowing anywhere on
    // the way would change the number.
    entry.enclosureLength = 5000000000;
    // The tags travel as one string joined with a comma and a space. The space inside "b c" stays
    // as it is, without quotes.
    entry.tags = {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d")};
    const auto request = VLMetaWeblogRequest::metaWeblogRequestWithBlogID(
        QStringLiteral("7"), QStringLiteral("ed"), QStringLiteral("secret"));
    request->setMethodName(QStringLiteral("metaWeblog.newPost"));
    // The factory has already put the blog ID, user name and password in as the first three
    // parameters, so the struct becomes the fourth and the publish flag the fifth.
    request->addParamWithValue(
        VLMetaWeblogPosts::postStruct(entry, *weblog, VLMetaWeblogPosts::StructPurpose::NewPost));
    request->addParamWithValue(VLXMLRPCValue::valueWithBoolValue(true));

    const QJsonObject loaded = loadedByPython(request->xmlData());
    EXPECT_EQ(loaded.value(QStringLiteral("method")).toString(), QStringLiteral("metaWeblog.newPost"));
    // Objects are compared whole, so a member that postStruct adds for this entry beyond these
    // five fails the test just as a missing one does.
    const QJsonObject post{
        {QStringLiteral("title"), typedValue("string", entry.title)},
        {QStringLiteral("description"), typedValue("string", entry.descriptionText)},
        {QStringLiteral("dateCreated"), typedValue("dateTime.iso8601", QStringLiteral("20240517T10:30:05Z"))},
        {QStringLiteral("enclosure"),
         typedValue("struct",
                    QJsonObject{{QStringLiteral("url"), typedValue("string", entry.enclosureURL.toString())},
                                {QStringLiteral("type"), typedValue("string", QStringLiteral("audio/mpeg"))},
                                {QStringLiteral("length"), typedValue("int", 5000000000.0)}})},
        {QStringLiteral("mt_keywords"), typedValue("string", QStringLiteral("a, b c, d"))},
    };
    const QJsonArray expected{typedValue("string", QStringLiteral("7")),
                              typedValue("string", QStringLiteral("ed")),
                              typedValue("string", QStringLiteral("secret")), typedValue("struct", post),
                              typedValue("boolean", true)};
    EXPECT_EQ(loaded.value(QStringLiteral("params")).toArray(), expected);

    // The description masks the password but keeps the user name readable, while the comparison
    // above has shown that the XML itself carries the real password.
    EXPECT_TRUE(request->description().contains(QLatin1String("<string>********</string>")));
    EXPECT_FALSE(request->description().contains(QLatin1String("secret")));
    EXPECT_TRUE(request->description().contains(QLatin1String("<string>ed</string>")));
}

TEST(VLXMLRPCCodecTests, SecureValuesAreMaskedAtAnyDepthAndParamsIsAlwaysWritten)
{
    // A call without parameters still has to contain the params element, here in its empty form.
    VLXMLRPCRequest empty;
    empty.setMethodName(QStringLiteral("demo.ping"));
    EXPECT_TRUE(QString::fromUtf8(empty.xmlData()).contains(QLatin1String("<params/>")));

    const auto secret = VLXMLRPCValue::valueWithStringValue(QStringLiteral("deep-secret"));
    // The flag sits on the innermost value only. Neither the struct nor the array around it is
    // marked, so the mask has to be applied while the description walks down to the string.
    secret->setIsSecureValue(true);
    auto inner = std::make_shared<VLXMLRPCStructValue>();
    inner->setValueForMemberName(secret, QStringLiteral("key"));
    auto array = std::make_shared<VLXMLRPCArrayValue>();
    array->addValue(inner);
    VLXMLRPCRequest request;
    request.setMethodName(QStringLiteral("demo.nested"));
    request.addParamWithValue(array);
    EXPECT_FALSE(request.description().contains(QLatin1String("deep-secret")));
    EXPECT_TRUE(request.description().contains(QLatin1String("********")));
    // Masking is for the description alone: the bytes to be sent must keep the real value, or the
    // server would receive asterisks.
    EXPECT_TRUE(request.xmlData().contains("deep-secret"));
    const VLTest::ParsedXML written = VLTest::parsedXML(request.xmlData());
    const VLXMLElement value = written.root.firstChildForName(QStringLiteral("params"))
                                   .firstChildForName(QStringLiteral("param"))
                                   .firstChildForName(QStringLiteral("value"));
    // Follows the written nesting one element at a time, since finding the text somewhere in the
    // XML would not prove that the array and the struct are wrapped properly.
    EXPECT_TRUE(value.firstChildForName(QStringLiteral("array"))
                    .firstChildForName(QStringLiteral("data"))
                    .firstChildForName(QStringLiteral("value"))
                    .firstChildForName(QStringLiteral("struct"))
                    .firstChildForName(QStringLiteral("member"))
                    .firstChildForName(QStringLiteral("value"))
                    .firstChildForName(QStringLiteral("string")));
}

TEST(VLXMLRPCCodecTests, IdentifierIsTheIDAfterTheAppKey)
{
    const auto blogger = VLMetaWeblogRequest::bloggerRequestWithPostID(
        QStringLiteral("42"), QStringLiteral("ed"), QStringLiteral("pw"));
    // A Blogger call starts with the app key, so its ID is the second parameter. The MetaWeblog
    // call below has no app key and carries its ID first.
    EXPECT_EQ(blogger->identifier(), QStringLiteral("42"));
    EXPECT_EQ(VLMetaWeblogRequest::metaWeblogRequestWithPostID(QStringLiteral("9"), {}, {})->identifier(),
              QStringLiteral("9"));
    // The key is copied from the Blogger request's own first parameter, so the test doesn't repeat
    // its value. With the key as the only parameter there is no ID after it, and the identifier
    // stays empty.
    VLMetaWeblogRequest onlyAppKey;
    onlyAppKey.addParamWithValue(
        VLXMLRPCValue::valueWithStringValue(blogger->params().first()->value()->objectValue().toString()));
    EXPECT_TRUE(onlyAppKey.identifier().isEmpty());
}

TEST(VLXMLRPCCodecTests, ReadsWhatPythonDumps)
{
    // In the raw string the backslash escapes reach Python untouched, and Python turns them into
    // the accented letter and the binary bytes. The trailing comma makes the one-element tuple
    // that dumps needs for a method response.
    const auto response = VLXMLRPCResponse::initWithXMLData(dumpedByPython(QStringLiteral(
        R"(({"int": 7, "negative": -12, "yes": True, "text": "caf\u00e9 & co", "real": 2.5,
             "date": DateTime("20240517T10:30:00"), "bytes": Binary(b"\x00\x01abc"), "none": None,
             "nested": [1, ["two", {"deep": [3]}]]},))")));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->faultCode(), 0);
    const QVariantMap map = response->paramsObjectValue().toMap();
    EXPECT_EQ(map.value(QStringLiteral("int")), QVariant(qint64(7)));
    EXPECT_EQ(map.value(QStringLiteral("negative")), QVariant(qint64(-12)));
    EXPECT_EQ(map.value(QStringLiteral("yes")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("text")), QVariant(QStringLiteral("café & co")));
    EXPECT_EQ(map.value(QStringLiteral("real")), QVariant(2.5));
    EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime(), utc(2024, 5, 17, 10, 30, 0))
        << "a 17-character date without zone reads as UTC";
    // The literal is split because a, b and c are hex digits and would otherwise be read as part
    // of the \x01 escape. The length 5 is given because the data starts with a zero byte, where a
    // plain C string would end.
    EXPECT_EQ(map.value(QStringLiteral("bytes")).toByteArray(), QByteArray("\x00\x01"
                                                                           "abc",
                                                                           5));
    EXPECT_FALSE(map.contains(QStringLiteral("none"))) << "<nil/> is no type of XML-RPC";
    const QVariantList nested = map.value(QStringLiteral("nested")).toList();
    ASSERT_EQ(nested.size(), 2);
    // The path goes through an array in an array to a struct and its own array, so each kind of
    // container is read inside another.
    EXPECT_EQ(nested.at(1).toList().at(1).toMap().value(QStringLiteral("deep")).toList(),
              QVariantList{qint64(3)});

    const auto forbidden =
        VLXMLRPCResponse::initWithXMLData(dumpedByPython(QStringLiteral("Fault(403, 'Forbidden')")));
    ASSERT_TRUE(forbidden);
    EXPECT_EQ(forbidden->faultCode(), 403);
    EXPECT_EQ(forbidden->faultString(), QStringLiteral("Forbidden"));
    // A response without a fault reports code 0, as the first one above does. A real fault with
    // code 0 therefore has to read as -1, or callers could not tell it from success.
    const auto zero = VLXMLRPCResponse::initWithXMLData(dumpedByPython(QStringLiteral("Fault(0, 'zero')")));
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->faultCode(), -1);
}

// Answers written by hand: what a careless or hostile server sends.
TEST(VLXMLRPCCodecTests, ReadsOddAnswersByTheRules)
{
    // One answer with what it has to read as. An invalid QVariant, written {}, means that no value
    // came out, which is different from an empty string or an empty map.
    struct Case
    {
        const char *name;
        QByteArray xml;
        qint64 faultCode;
        QVariant object;
    };
    // Puts the text inside the single param, so an empty argument gives a param with no value
    // element. The first piece is a QByteArray because two plain C strings cannot be joined with
    // +.
    const auto wrap = [](const char *value) {
        return QByteArray("<methodResponse><params><param>") + value + "</param></params></methodResponse>";
    };
    // Whichever of fault and params comes first decides: fault first gives 5 and no value, params
    // first gives 0 and "x" even though a fault follows. A fault whose code can't be read gives
    // -1. Scalars are read leniently, so "12abc" gives 12, but "true" in a boolean gives false. A
    // struct member that lacks its name or its value is dropped and the map is kept.
    const Case cases[] = {
        {"fault without code",
         "<methodResponse><fault><value><struct><member><name>faultString</name>"
         "<value><string>bad</string></value></member></struct></value></fault></methodResponse>",
         -1,
         {}},
        {"fault before params",
         "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>5"
         "</int></value></member></struct></value></fault><params><param><value>x</value>"
         "</param></params></methodResponse>",
         5,
         {}},
        {"params before fault",
         "<methodResponse><params><param><value>x</value></param></params><fault/></methodResponse>", 0,
         QStringLiteral("x")},
        {"fault without struct", "<methodResponse><fault><value/></fault></methodResponse>", -1, {}},
        {"fault without children", "<methodResponse><fault/></methodResponse>", -1, {}},
        {"true in a boolean", wrap("<value><boolean>true</boolean></value>"), 0, false},
        {"1 in a boolean", wrap("<value><boolean>1</boolean></value>"), 0, true},
        {"untyped text", wrap("<value>plain words</value>"), 0, QStringLiteral("plain words")},
        {"empty value", wrap("<value></value>"), 0, QString()},
        {"indented type", wrap("<value>\n   <int>12abc</int>\n</value>"), 0, qint64(12)},
        {"param without value", wrap(""), 0, {}},
        {"array without data", wrap("<value><array><value><int>1</int></value></array></value>"), 0, {}},
        {"member without name",
         wrap("<value><struct><member><value><int>1</int></value></member><member><name>b</name></member>"
              "</struct></value>"),
         0, QVariantMap()},
        {"date that does not parse",
         wrap("<value><dateTime.iso8601>yesterday</dateTime.iso8601></value>"),
         0,
         {}},
        {"date with offset",
         wrap("<value><dateTime.iso8601>20240517T12:30:00+02:00</dateTime.iso8601></value>"), 0,
         utc(2024, 5, 17, 10, 30, 0)},
        {"entity in a DOCTYPE is not expanded",
         "<!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><methodResponse><params><param><value>"
         "<string>&x;</string></value></param></params></methodResponse>",
         0, QString()},
    };
    for (const Case &test : cases) {
        // Names the table row in each failure message, as all rows share the same expectations.
        SCOPED_TRACE(test.name);
        const auto response = VLXMLRPCResponse::initWithXMLData(test.xml);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->faultCode(), test.faultCode);
        const QVariant object = response->paramsObjectValue();
        // The type name is printed because a mismatch can lie in the type alone, such as an
        // invalid variant against an empty string.
        EXPECT_EQ(object, test.object) << object.typeName();
    }
}

TEST(VLXMLRPCCodecTests, ArraysKeepValuesOfUnknownTypesButNotTheirObjects)
{
    // The float element is not a type this reader knows. Its value still counts among the three in
    // values(), but the list of objects leaves it out, so "c" moves from index 2 to index 1.
    const auto response = VLXMLRPCResponse::initWithXMLData(
        "<methodResponse><params><param><value><array><data><value><string>a</string></value>"
        "<value><float>1.5</float></value><value><string>c</string></value></data></array></value></param>"
        "</params></methodResponse>");
    ASSERT_TRUE(response);
    const auto array = std::dynamic_pointer_cast<VLXMLRPCArrayValue>(response->params().first()->value());
    ASSERT_TRUE(array);
    EXPECT_EQ(array->values().size(), 3);
    EXPECT_EQ(response->paramsObjectValue().toList(),
              (QVariantList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(VLXMLRPCCodecTests, DataThatIsNotXMLOrNestedTooDeepReadsAsNothing)
{
    // The capture has to exist before the two failing reads, or their log lines would be missed.
    VLLogCapture log;
    EXPECT_FALSE(VLXMLRPCResponse::initWithXMLData("<html><body>Thanks & goodbye"));
    EXPECT_FALSE(VLXMLRPCResponse::initWithXMLData(QByteArray()));
    EXPECT_TRUE(
        log.lines().join(QLatin1Char('\n')).contains(QLatin1String("Error parsing XML-RPC response: ")));

    QByteArray deep;
    // Both loops run 70 times so that the XML stays well formed. The depth alone is then what the
    // reader can object to.
    for (int level = 0; level < 70; ++level)
        deep += "<value><array><data>";
    deep += "<value>end</value>";
    for (int level = 0; level < 70; ++level)
        deep += "</data></array></value>";
    const auto response = VLXMLRPCResponse::initWithXMLData("<methodResponse><params><param>" + deep +
                                                            "</param></params></methodResponse>");
    // Unlike broken XML, too much nesting still gives a response; the values beyond the limit are
    // missing from it.
    ASSERT_TRUE(response);
    int levels = 0;
    QVariant value = response->paramsObjectValue();
    // Goes down through the first element of each list and counts the lists. It stops at an empty
    // list or at anything that is no list; a complete read would count 70 and end at "end".
    while (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()) {
        value = value.toList().first();
        ++levels;
    }
    EXPECT_LT(levels, 70) << "values nested too deep are left out";
    EXPECT_NE(value, QVariant(QStringLiteral("end")));
}

TEST(VLXMLRPCCodecTests, DoublesAreWrittenWithoutExponentAndReadBack)
{
    // 1e21 and 1.5e-7 are numbers that common formatting writes with an exponent, which XML-RPC
    // does not allow. 0.1 has no exact binary form, so enough digits must be written to get the
    // same double back.
    for (const double number : {0.1, 1e21, 1.5e-7, -42.0}) {
        VLXMLRPCRequest request;
        request.addParamWithValue(VLXMLRPCValue::valueWithValueType(VLXMLRPCValue::DoubleType, number));
        const QByteArray xml = request.xmlData();
        const QString text = QRegularExpression(QStringLiteral("<double>([^<]*)</double>"))
                                 .match(QString::fromUtf8(xml))
                                 .captured(1);
        // With no match the captured text is empty, so this also fails when the double element is
        // missing.
        EXPECT_FALSE(text.isEmpty() || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            << xml.constData();
        // The root's name plays no part in reading.
        const auto response = VLXMLRPCResponse::initWithXMLData(xml);
        ASSERT_TRUE(response);
        // An exact comparison on purpose: writing and reading must not lose even the last bit.
        EXPECT_EQ(response->paramsObjectValue().toDouble(), number);
    }
}

} // namespace
