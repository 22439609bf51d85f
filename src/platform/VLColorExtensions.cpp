#include "VLColorExtensions.h"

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
