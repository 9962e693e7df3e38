#pragma once

#include "WindowWorld.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

class ContentView;
#include <QMainWindow>

// One state to render: the state's function builds it on the shot's world
// and window; the program then saves the window, with its sheets and open
// menus, as "<name>.png".
class Shot
{
public:
    // The world of fakes, made on first use; without an address the window
    // opens with the first-use sheet.
    WindowWorld &world(bool withAddress = true);
    // A main window on the world, shown at its usual size; its content.
    ContentView *mainWindow();
    // The application's own main window, menus included, whose commands do
    // nothing; its content.
    ContentView *applicationWindow();
    // What is saved; the main window unless a state sets another.
    QPointer<QWidget> subject;
    // Whether an award the tracker gives shows its card; off but for the
    // popup's own states.
    bool showsAwards = false;

    // Lets animations and queued work run for a while.
    static void settle(int milliseconds = 50);
    // The window with the dialogs and popups shown over it.
    static QImage render(QWidget *window);

private:
    std::unique_ptr<WindowWorld> m_world;
    std::unique_ptr<QMainWindow> m_window;
};

using StateFunction = void (*)(Shot &shot);

struct ScreenshotState
{
    const char *name;
    StateFunction build;
};

// The main window's states (MainWindowStates.cpp).
void mainFirstUse(Shot &shot);
void mainCameraStopped(Shot &shot);
void mainCameraStarting(Shot &shot);
void mainCameraDenied(Shot &shot);
void mainNoCamera(Shot &shot);
void mainCameraRunning(Shot &shot);
void mainCameraMenu(Shot &shot);
void mainListRows(Shot &shot);
void mainListLongTexts(Shot &shot);
void mainListJapaneseRows(Shot &shot);
void mainListFailedSelected(Shot &shot);
void mainListRetryFocused(Shot &shot);
void mainListFocusedCurrent(Shot &shot);
void mainListFocusedCurrentDark(Shot &shot);
void mainFeedbackRecognized(Shot &shot);
void mainFeedbackRejected(Shot &shot);
void mainDuplicate(Shot &shot);
void mainRowMenu(Shot &shot);
void mainEditFailedBook(Shot &shot);

// The review screen's states and the edit form (ReviewStates.cpp).
void reviewMixedRows(Shot &shot);
void reviewSelection(Shot &shot);
void reviewLongTexts(Shot &shot);
void reviewAfterExport(Shot &shot);
void reviewRemoveExported(Shot &shot);
void editFailedBook(Shot &shot);
void editFoundBook(Shot &shot);
void reviewSelectedValue(Shot &shot);
void reviewRowMenu(Shot &shot);
void editAuthorShapes(Shot &shot);
void reviewJapaneseRows(Shot &shot);
// Lists a found book from the Japanese catalogue.
void addJapaneseBook(WindowWorld &world);
// The achievement popup's states (AchievementStates.cpp).
void mainAchievement(Shot &shot);
void mainAchievementReducedMotion(Shot &shot);
void mainAchievementReviewing(Shot &shot);
