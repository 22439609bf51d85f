/*
 * Passes a page through three filters from the inside out: the meta refresh removal first, the
 * inline frame step next, the form step last.
 */
#include "VLPreviewPagePublishing.h"

#include "VLFormTagReplacement.h"
#include "VLInlineFrameDocumentRemoval.h"
#include "VLMetaRefreshRemoval.h"

namespace VLPreviewPagePublishing {

QString publishableHTML(const QString &html)
{
    return VLFormTagReplacement::stringByReplacingFormTags(
        VLInlineFrameDocumentRemoval::stringByRemovingInlineFrameDocuments(
            VLMetaRefreshRemoval::stringByRemovingMetaRefresh(html)));
}

} // namespace VLPreviewPagePublishing
