#pragma once

#include "platform/VLError.h"

#include <QMap>
#include <QString>

#include <optional>

namespace VLString {

// "NSString+VLURLExtensions": the domain of the form parser's error (10001).
inline const QString HTTPParametersErrorDomain = QStringLiteral("NSString+VLURLExtensions");

// The pairs of form-encoded text: lines split at newlines, each line at "&", each pair at its one "=", key
// and value percent-decoded ("+" stays "+"; an invalid escape is left as it stands); a later pair with a
// key replaces the earlier one. A pair that is not exactly two parts (an empty line included) fails with
// 10001 "Invalid HTTP Body: <text>".
std::optional<QMap<QString, QString>> dictionaryWithParametersFromHTTPResponse(const QString &text,
                                                                               VLError *error);

} // namespace VLString
