/*
 * Answers the held modifier keys from an installed source, or from Qt when there is none.
 */
#include "VLModifierSource.h"

#include <QGuiApplication>

namespace {

VLModifierSource::Source &installedSource()
{
    static VLModifierSource::Source source;
    return source;
}

} // namespace

Qt::KeyboardModifiers VLModifierSource::heldModifiers()
{
    if (installedSource())
        return installedSource()();
    return QGuiApplication::queryKeyboardModifiers();
}

// The old source is handed back so that the caller can reinstall it.
VLModifierSource::Source VLModifierSource::setSource(Source source)
{
    return std::exchange(installedSource(), std::move(source));
}
