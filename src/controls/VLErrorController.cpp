/*
 * Passes errors from a dictionary to the buttons bound to named outlets. Each refresh calls the
 * content getter once, looks up every outlet's key path in the result and hands the button found
 * there its error. Refreshes follow from setting the content, from a direct call or from the
 * validation notice of the one feed being followed.
 */
#include "VLErrorController.h"

#include "controls/VLErrorButton.h"
#include "controls/VLErrorDictionary.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "model/VLFeed.h"
#include "platform/VLLog.h"
#include "platform/VLValueTransformer.h"

#include <algorithm>

VLErrorController::VLErrorController(QObject *parent) : QObject(parent) {}

VLErrorController::~VLErrorController()
{
    // The observer's callback captures this controller, so it must be removed before the
    // controller goes.
    stopFollowingFeed();
}

void VLErrorController::setContent(Content content)
{
    m_content = std::move(content);
    refresh();
}

VLValidationErrors VLErrorController::content() const
{
    return m_content ? m_content() : VLValidationErrors();
}

bool VLErrorController::setButton(const QString &outletName, VLErrorButton *button)
{
    const QList<VLErrorOutlet> table = outlets();
    const auto outlet = std::find_if(table.cbegin(), table.cend(),
                                     [&](const VLErrorOutlet &entry) { return entry.name == outletName; });
    if (outlet == table.cend())
        return false;
    // The button is stored first because refreshOutlet looks it up by outlet name.
    m_buttons.insert(outletName, button);
    refreshOutlet(*outlet, content());
    return true;
}

VLErrorButton *VLErrorController::button(const QString &outletName) const
{
    return m_buttons.value(outletName);
}

void VLErrorController::refreshAfterValidationOfFeed(const std::shared_ptr<VLFeed> &feed)
{
    // Drops the earlier feed first, so at most one observer is registered; a null feed just ends
    // the following.
    stopFollowingFeed();
    if (!feed)
        return;
    m_validationToken = VLNotificationCenter::defaultCenter().addObserver(
        VLFeedDidCheckValidationNotification, feed.get(), [this](const VLNotification &) { refresh(); });
}

void VLErrorController::stopFollowingFeed()
{
    // A token of 0 means that no feed is followed, which makes repeated calls harmless.
    if (m_validationToken == 0)
        return;
    VLNotificationCenter::defaultCenter().removeObserver(m_validationToken);
    m_validationToken = 0;
}

void VLErrorController::refresh()
{
    const VLValidationErrors errors = content();
    for (const VLErrorOutlet &outlet : outlets())
        refreshOutlet(outlet, errors);
}

void VLErrorController::refreshOutlet(const VLErrorOutlet &outlet, const VLValidationErrors &errors) const
{
    // Null for an outlet without a button and for a button that has since been destroyed; a pane
    // need not bind every outlet.
    VLErrorButton *button = m_buttons.value(outlet.name);
    if (!button)
        return;
    QVariant value = VLErrorDictionary::valueAtKeyPath(errors, outlet.keyPath);
    if (!outlet.transformerName.isEmpty()) {
        const VLValueTransformer::Function transformer =
            VLValueTransformer::valueTransformerForName(outlet.transformerName);
        if (!transformer)
            VLLog::log("No value transformer is registered as %@", outlet.transformerName);
        // An unregistered transformer name is logged and yields an empty value, so the
        // untransformed collection is not passed on as an error.
        value = transformer ? transformer(value) : QVariant();
    }
    button->setError(VLErrorDictionary::errorFromValue(value));
}

void VLErrorController::showError(VLErrorButton *sender)
{
    if (!sender)
        return;
    VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromView(sender, sender->error());
}
