#pragma once

#include "ui/WindowContext.h"

#include <QMainWindow>

#include <functional>

// One main window on the application's session: the scanning and review
// screens, and the menu bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // What the menu items ask of the application.
    struct Commands
    {
        std::function<void()> newWindow;
        std::function<void()> settings;
        std::function<void()> quit;
        std::function<void()> help;
        std::function<void()> privacyPolicy;
        std::function<void()> reportIssue;
        std::function<void()> about;
    };

    MainWindow(const WindowContext &context, Commands commands, QWidget *parent = nullptr);

    ScanSession &session() const { return m_session; }

    // Edit ▸ Delete: a Delete key press for the focused widget, so each list
    // removes its own selection.
    static void deleteInFocusedWidget();

private:
    void addFileMenu();
    void addEditMenu();
    void addHelpMenu();

    ScanSession &m_session;
    Commands m_commands;
};
