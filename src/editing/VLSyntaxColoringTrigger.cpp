/*
 * Picks the colouring pass from an edit's size and first character; a pure deletion, length 0,
 * also waits for the whole-text pass.
 */
#include "VLSyntaxColoringTrigger.h"

VLSyntaxColoringTrigger::Pass VLSyntaxColoringTrigger::passForEdit(qsizetype addedLength, QChar added)
{
    if (addedLength != 1)
        return Pass::WholeTextLater;
    if (added == u'<' || added == u'>')
        return Pass::VisibleNow;
    return Pass::None;
}
