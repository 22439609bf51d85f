#pragma once

#include <Qt>

// The input event the program is answering: whether it was the release of the left mouse button, and the
// modifier keys held with it. Alt stands for Option. Follows the application's events from the first call.
namespace VLCurrentEvent {

struct Event
{
    bool leftMouseUp = false;
    Qt::KeyboardModifiers modifiers;
};

Event currentEvent();

// Starts following the application's events; called once the application object exists.
void follow();

} // namespace VLCurrentEvent
