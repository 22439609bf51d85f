#pragma once

#include <QVariant>

// The title of the link-shortener button of a feed's sharing settings: set up, or change, the account.
namespace VLSharingButtonTitleTransformer {

// "Set Up..." while no shortener account is set up (none), "Change..." once one is.
QVariant transformedValue(const QVariant &value);

} // namespace VLSharingButtonTitleTransformer
