#pragma once

// Shows the engine's alerts, log-in requests and the library picker with Qt's widgets; the program installs them at start,
// tests install scripted answers instead.
namespace VLWidgetPresenters {

void install();

} // namespace VLWidgetPresenters
