/*
 * Both directions search one small table, so a code and its position cannot drift apart.
 */
#include "VLWeblogPopupToWeblogSoftwareTransformer.h"

#include <array>
#include <utility>

namespace {

// Software code and pop-up position; position 5 is the separator.
constexpr std::array<std::pair<qint64, qint64>, 8> SoftwarePositions{
    {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {1000, 6}, {1001, 7}, {1002, 8}}};

} // namespace

QVariant VLWeblogPopupToWeblogSoftwareTransformer::transformedValue(const QVariant &value)
{
    // A value that is not a number converts to 0 and so gives position 0.
    const qint64 software = value.toLongLong();
    for (const auto &[code, position] : SoftwarePositions) {
        if (code == software)
            return position;
    }
    return qint64(0);
}

QVariant VLWeblogPopupToWeblogSoftwareTransformer::reverseTransformedValue(const QVariant &value)
{
    const qint64 chosen = value.toLongLong();
    for (const auto &[code, position] : SoftwarePositions) {
        if (position == chosen)
            return code;
    }
    // Position 6 gives code 1000, while 5 matches no entry and ends here.
    return qint64(0);
}
