/*
 * Fills the table of named value transformers through which window layouts find their conversion
 * functions. Each call ties one name to a forward function and, where the conversion can be
 * undone, to a reverse function as well. Nothing is converted here; only the functions' addresses
 * are handed over. The compiler checks those addresses but not the spelling of a name, so a name
 * and the layouts that use it have to be changed together.
 */
#include "VLValueTransformerRegistration.h"

#include "controls/VLArrayToStringTransformer.h"
#include "controls/VLBoolToStringTransformer.h"
#include "controls/VLColorComponentValueTransformer.h"
#include "controls/VLDateWithZeroSecondsTransformer.h"
#include "controls/VLFileDisplayNameTransformer.h"
#include "controls/VLFileExistsColorTransformer.h"
#include "controls/VLFloatStyleTransformer.h"
#include "controls/VLHTMLTextTransformer.h"
#include "controls/VLHTMLToStringTransformer.h"
#include "controls/VLInfoMenuTitleTransformer.h"
#include "controls/VLItemCategoriesErrorDictionaryToErrorTransformer.h"
#include "controls/VLItemCategoriesWindowTitleTransformer.h"
#include "controls/VLItemNumberTransformer.h"
#include "controls/VLLanguageCodeTransformer.h"
#include "controls/VLSWUpdateIntervalToSecondsTransformer.h"
#include "controls/VLShortFilenameTransformer.h"
#include "controls/VLStringToURLTransformer.h"
#include "controls/VLTimeDateFormatTransformer.h"
#include "controls/VLValidFilenameTransformer.h"
#include "editing/VLHTMLImageAlignmentTransformer.h"
#include "editors/VLTemplateTypeStringTransformer.h"
#include "platform/VLValueTransformer.h"
#include "servers/VLServerProtocolTransformer.h"
#include "weblogs/VLSharingButtonTitleTransformer.h"
#include "weblogs/VLWeblogPopupToWeblogSoftwareTransformer.h"

// Has to run before a layout looks up one of the names. The calls do not build on each other, so a
// new transformer can be added anywhere as long as its name is not yet taken.
void VLValueTransformerRegistration::registerValueTransformers()
{
    using namespace VLValueTransformer;
    // Window layouts refer to these names; the update-interval one is not its functions' name.
    setValueTransformerForName(QStringLiteral("VLStringToURLTransformer"),
                               &VLStringToURLTransformer::transformedValue,
                               &VLStringToURLTransformer::reverseTransformedValue);
    // With no reverse function given, this one serves for display only: an edited value cannot be
    // turned back through it.
    setValueTransformerForName(QStringLiteral("VLInfoMenuTitleTransformer"),
                               &VLInfoMenuTitleTransformer::transformedValue);
    // Both directions are registered here, so a control can show the value and also write an edit
    // back. The forward function comes first; swapping the two would convert each way with the
    // wrong function.
    setValueTransformerForName(QStringLiteral("VLShortFilenameTransformer"),
                               &VLShortFilenameTransformer::transformedValue,
                               &VLShortFilenameTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLItemCategoriesWindowTitleTransformer"),
                               &VLItemCategoriesWindowTitleTransformer::transformedValue);
    // Takes a reverse function, like the short filename above, while the file display name further
    // down has none.
    setValueTransformerForName(QStringLiteral("VLValidFilenameTransformer"),
                               &VLValidFilenameTransformer::transformedValue,
                               &VLValidFilenameTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLBoolToStringTransformer"),
                               &VLBoolToStringTransformer::transformedValue);
    setValueTransformerForName(QStringLiteral("VLHTMLImageAlignmentTransformer"),
                               &VLHTMLImageAlignmentTransformer::transformedValue,
                               &VLHTMLImageAlignmentTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLLanguageCodeTransformer"),
                               &VLLanguageCodeTransformer::transformedValue,
                               &VLLanguageCodeTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLTimeDateFormatTransformer"),
                               &VLTimeDateFormatTransformer::transformedValue);
    setValueTransformerForName(QStringLiteral("VLTemplateTypeStringTransformer"),
                               &VLTemplateTypeStringTransformer::transformedValue);
    // The name comes from a constant of the transformer itself, so other code can use the same
    // constant instead of repeating the text. Change it there, not here.
    setValueTransformerForName(VLServerProtocolTransformer::Name,
                               &VLServerProtocolTransformer::transformedValue);
    setValueTransformerForName(QStringLiteral("VLFileDisplayNameTransformer"),
                               &VLFileDisplayNameTransformer::transformedValue);
    setValueTransformerForName(QStringLiteral("VLFileExistsColorTransformer"),
                               &VLFileExistsColorTransformer::transformedValue);
    // Easily confused with the next entry: this one goes forward only, while VLHTMLTextTransformer
    // also has a way back. A layout for editable text that names this one would have no reverse
    // function.
    setValueTransformerForName(QStringLiteral("VLHTMLToStringTransformer"),
                               &VLHTMLToStringTransformer::transformedValue);
    setValueTransformerForName(QStringLiteral("VLHTMLTextTransformer"),
                               &VLHTMLTextTransformer::transformedValue,
                               &VLHTMLTextTransformer::reverseTransformedValue);
    // The registered name ends without "Transformer", so a search for the full name of the
    // functions does not find the layouts that use it. Making it match the others would break
    // those layouts.
    setValueTransformerForName(QStringLiteral("VLSWUpdateIntervalToSeconds"),
                               &VLSWUpdateIntervalToSecondsTransformer::transformedValue,
                               &VLSWUpdateIntervalToSecondsTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLArrayToStringTransformer"),
                               &VLArrayToStringTransformer::transformedValue,
                               &VLArrayToStringTransformer::reverseTransformedValue);
    // Forward only, as is the other item categories entry above.
    setValueTransformerForName(QStringLiteral("VLItemCategoriesErrorDictionaryToErrorTransformer"),
                               &VLItemCategoriesErrorDictionaryToErrorTransformer::transformedValue);
    setValueTransformerForName(QStringLiteral("VLFloatStyleTransformer"),
                               &VLFloatStyleTransformer::transformedValue,
                               &VLFloatStyleTransformer::reverseTransformedValue);
    // This and the float style entry before it are two-way; dropping the last argument would still
    // leave display working but lose the way back.
    setValueTransformerForName(QStringLiteral("VLWeblogPopupToWeblogSoftwareTransformer"),
                               &VLWeblogPopupToWeblogSoftwareTransformer::transformedValue,
                               &VLWeblogPopupToWeblogSoftwareTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLSharingButtonTitleTransformer"),
                               &VLSharingButtonTitleTransformer::transformedValue);
    // From here two entries are two-way and the last is forward only. When adding one, pass a
    // reverse function only if the transformer has one.
    setValueTransformerForName(QStringLiteral("VLColorComponentValueTransformer"),
                               &VLColorComponentValueTransformer::transformedValue,
                               &VLColorComponentValueTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLDateWithZeroSecondsTransformer"),
                               &VLDateWithZeroSecondsTransformer::transformedValue,
                               &VLDateWithZeroSecondsTransformer::reverseTransformedValue);
    setValueTransformerForName(QStringLiteral("VLItemNumberTransformer"),
                               &VLItemNumberTransformer::transformedValue);
}
