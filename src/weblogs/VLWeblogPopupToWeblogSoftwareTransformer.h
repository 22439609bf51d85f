#pragma once

#include <QVariant>

// A weblog's software code and its position in the software pop-up of the weblog settings: WordPress,
// Blogger, Drupal, MovableType, a separator, then the generic MovableType, MetaWeblog and Atom servers.
namespace VLWeblogPopupToWeblogSoftwareTransformer {

// The pop-up position of the software code; 0 (unknown) for a code not in the pop-up.
QVariant transformedValue(const QVariant &value);
// The software code at the pop-up position; 0 for the separator and any position not in the pop-up.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLWeblogPopupToWeblogSoftwareTransformer
