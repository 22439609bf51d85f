/*
 * Converts a description for editing and back; null stays null both ways, so a missing description
 * does not turn into an empty one.
 */
#include "VLHTMLTextTransformer.h"

#include "model/VLStringEntities.h"
#include "model/VLStringHTMLParagraphs.h"

QVariant VLHTMLTextTransformer::transformedValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Tags go first: "&#60;p&#62;" decoded earlier would look like a paragraph tag and be removed.
    return VLString::stringByDecodingXMLEntities(
        VLString::stringByRemovingHTMLParagraphsAndLineBreaks(value.toString()));
}

QVariant VLHTMLTextTransformer::reverseTransformedValue(const QVariant &value)
{
    if (value.isNull())
        return {};
    return VLString::stringByAddingHTMLParagraphsAndLineBreaks(value.toString());
}
