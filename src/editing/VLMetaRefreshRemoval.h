#pragma once

#include <QString>

// The web engine follows a page's <meta http-equiv="refresh"> without asking the page's navigation
// handler, so the previews take such elements out of the HTML they show.
namespace VLMetaRefreshRemoval {

QString stringByRemovingMetaRefresh(const QString &html);

} // namespace VLMetaRefreshRemoval
