#pragma once

#include "model/VLValidationErrors.h"

// Which error a pane row's warning button explains: the one error of a pane with a single faulty field
// (also when that field is a sub-object with one faulty field), else a summary that points to the
// warning icons beside the fields. A pane without errors has nothing to explain: the answer is null.
namespace VLFeedInfoErrorSummary {

inline const QString ErrorDomain = QStringLiteral("VLFeedInfoViewErrorDomain");
constexpr qint64 MultipleErrorsCode = 10001;

VLError errorToShow(const VLValidationErrors &errors);

} // namespace VLFeedInfoErrorSummary
