#pragma once

#include <QString>

// What the previews do to a page before they publish it to the web view: the redirects, forms and inline
// frame documents the engine would act on without asking the page's navigation handler are taken out.
namespace VLPreviewPagePublishing {

QString publishableHTML(const QString &html);

} // namespace VLPreviewPagePublishing
