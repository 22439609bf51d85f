/*
 * Passes each script message on as a signal after cutting it, so a 3000-character message arrives
 * as its first 2048.
 */
#include "VLPreviewMessageBridge.h"

void VLPreviewMessageBridge::mouseDidEnter(const QString &message)
{
    emit mouseDidEnterWithMessage(message.left(MaximumLength));
}

void VLPreviewMessageBridge::mouseDidExit(const QString &message)
{
    emit mouseDidExitWithMessage(message.left(MaximumLength));
}
