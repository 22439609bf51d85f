#pragma once

#include <QSharedDataPointer>
#include <QString>

// A set of Unicode code points. Membership of a Basic Multilingual Plane character is one bit test;
// characters beyond it are kept as sorted ranges. Copies share their data until one is changed, so
// handing out a set by value is cheap.
class VLCharacterSet
{
public:
    VLCharacterSet();
    ~VLCharacterSet();
    VLCharacterSet(const VLCharacterSet &other);
    VLCharacterSet &operator=(const VLCharacterSet &other);

    // The characters of the text, surrogate pairs taken as the one character they encode.
    static VLCharacterSet fromString(QStringView characters);

    // The code point that starts at index (a surrogate pair read as one; an unpaired surrogate as its
    // own value) and, in length, how many UTF-16 units it takes.
    static char32_t codePointAt(QStringView text, qsizetype index, qsizetype *length);

    bool contains(char32_t codePoint) const;

    void insert(char32_t codePoint);
    void insertRange(char32_t first, char32_t last);
    void insertCharactersInString(QStringView characters);
    void insertSet(const VLCharacterSet &other);
    void removeCharactersInString(QStringView characters);

    // The platform's standard sets, by Unicode general category.
    static VLCharacterSet whitespaceCharacterSet();           // Zs and tab; no line breaks
    static VLCharacterSet newlineCharacterSet();              // U+000A-U+000D, U+0085, U+2028, U+2029
    static VLCharacterSet whitespaceAndNewlineCharacterSet(); // Z*, U+0009-U+000D, U+0085
    static VLCharacterSet punctuationCharacterSet();          // P*
    static VLCharacterSet alphanumericCharacterSet();         // L*, M*, N*
    static VLCharacterSet controlCharacterSet();              // Cc, Cf
    static VLCharacterSet illegalCharacterSet();              // Cn: unassigned code points, non-characters

    // The program's own sets.
    static VLCharacterSet whitespaceAndPunctuationSet();
    static VLCharacterSet nullAndIllegalCharacterSet();
    // The characters that are written as decimal character references in XML text.
    static VLCharacterSet xmlEncodedEntityCharacterSet();
    static VLCharacterSet validAmazonS3BucketNameSet();
    // White space, line breaks and brackets: where a link in a text ends.
    static VLCharacterSet urlDelimiterCharacterSet();
    // White space, line breaks and punctuation except "@", "_", "." and "-": where an e-mail address ends.
    static VLCharacterSet emailDelimiterCharacterSet();

private:
    struct Data;
    QSharedDataPointer<Data> d;
};
