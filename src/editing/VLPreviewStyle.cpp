#include "VLPreviewStyle.h"

#include <algorithm>

namespace {

const QString DefaultStyleName = QStringLiteral("Default");

} // namespace

const QList<std::shared_ptr<VLPreviewStyle>> &VLPreviewStyle::allPreviewStyles()
{
    static const QList<std::shared_ptr<VLPreviewStyle>> styles = {
        std::make_shared<VLPreviewStyle>(DefaultStyleName),
    };
    return styles;
}

std::shared_ptr<VLPreviewStyle> VLPreviewStyle::defaultStyle()
{
    const auto &styles = allPreviewStyles();
    const auto found =
        std::find_if(styles.begin(), styles.end(), [](const std::shared_ptr<VLPreviewStyle> &style) {
            return style->name() == DefaultStyleName;
        });
    return found == styles.end() ? nullptr : *found;
}
