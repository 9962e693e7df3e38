#pragma once

#include "camera/BarcodeCamera.h"
#include "export/FileChooser.h"

#include <functional>
#include <memory>

class Announcer;
class Clock;
class ContactEmail;
class MotionPreference;
class ScanSession;

// What every main window is built on: the application's shared objects and
// the makers of what each window owns for itself. The application fills it
// with the real ones; tests put fakes in.
struct WindowContext
{
    ScanSession &session;
    ContactEmail &contact;
    Announcer &announcer;
    MotionPreference &motion;
    // Monotonic time for throttles and timed clearing.
    std::shared_ptr<Clock> clock;
    // Each window has a camera of its own.
    std::function<BarcodeCamera::Parts()> cameraParts;
    // The save and open dialogs of the export flows, parented to a window.
    std::function<std::unique_ptr<ExportService::FileChooser>(QWidget *window)> fileChooser;
};
