#pragma once

#include <Qt>

#include <functional>

// The modifier keys held down when the program starts. Alt stands for Option and Ctrl for Command.
namespace VLModifierSource {

// Asks the window system (QGuiApplication::queryKeyboardModifiers) unless a source is installed.
Qt::KeyboardModifiers heldModifiers();

using Source = std::function<Qt::KeyboardModifiers()>;
// For tests, which cannot hold keys down; an empty source asks the window system again. Answers the
// source installed before.
Source setSource(Source source);

} // namespace VLModifierSource
