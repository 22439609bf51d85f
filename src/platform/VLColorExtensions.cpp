#include "VLColorExtensions.h"

#include "VLHexDigit.h"
#include "VLLog.h"

namespace {

// The value of the hexadecimal digits, or -1 when any of them is not one (a sign or a "#" included).
int hexStringValue(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits) {
        const int digit = VLHexDigitValue(c);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

QColor colorWithHexComponents(int red, int green, int blue, qreal alpha)
{
    return QColor::fromRgbF(red / 255.f, green / 255.f, blue / 255.f, float(alpha));
}

} // namespace

QColor VLColorExtensions::defaultHTMLTagsColor()
{
    return QColor(136, 18, 128);
}

QColor VLColorExtensions::defaultHTMLAttributesColor()
{
    return QColor(153, 69, 0);
}

QColor VLColorExtensions::defaultHTMLValuesColor()
{
    return QColor(26, 26, 166);
}

QColor VLColorExtensions::defaultDarkHTMLTagsColor()
{
    return QColor(245, 61, 233);
}

QColor VLColorExtensions::defaultDarkHTMLAttributesColor()
{
    return QColor(250, 151, 69);
}

QColor VLColorExtensions::defaultDarkHTMLValuesColor()
{
    return QColor(153, 153, 252);
}

QColor VLColorExtensions::frameColorForView(const QWidget *)
{
    return QColor::fromRgbF(0.75f, 0.75f, 0.75f);
}

QColor VLColorExtensions::separatorColor(const QPalette &palette)
{
    // A fifth of the way from the window's background to its text: a light grey on a light palette, a
    // dark grey on a dark one, and never the background itself.
    const QColor background = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const auto mixed = [](int from, int to) { return from + (to - from) / 5; };
    return QColor(mixed(background.red(), text.red()), mixed(background.green(), text.green()),
                  mixed(background.blue(), text.blue()));
}

QColor VLColorExtensions::colorWithHexString(const QString &string, qreal alpha)
{
    const QStringView digits(string);
    switch (digits.size()) {
    case 1:
    case 2:
        if (const int grey = hexStringValue(digits); grey >= 0)
            return colorWithHexComponents(grey, grey, grey, alpha);
        break;
    case 3: {
        const int red = hexStringValue(digits.mid(0, 1));
        const int green = hexStringValue(digits.mid(1, 1));
        const int blue = hexStringValue(digits.mid(2, 1));
        if (red >= 0 && green >= 0 && blue >= 0)
            return colorWithHexComponents(red * 17, green * 17, blue * 17, alpha);
        break;
    }
    case 6: {
        const int red = hexStringValue(digits.mid(0, 2));
        const int green = hexStringValue(digits.mid(2, 2));
        const int blue = hexStringValue(digits.mid(4, 2));
        if (red >= 0 && green >= 0 && blue >= 0)
            return colorWithHexComponents(red, green, blue, alpha);
        break;
    }
    default:
        break;
    }
    VLLog::log("Could not make color with string \"%@\". Returning black instead.", string);
    return QColor(Qt::black);
}

QString VLColorExtensions::hexString(const QColor &color)
{
    if (!color.isValid())
        return {};
    const QColor rgb = color.toRgb();
    // Just under 256, so that 1.0 gives 255 and every other component its own byte when truncated.
    const auto byte = [](float component) { return int(component * 255.99998474121094); };
    return QString::asprintf("#%02x%02x%02x", byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF()));
}
