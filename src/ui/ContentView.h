#pragma once

#include "WindowContext.h"

#include <QWidget>

// The main window's content: the scanning screen and the review screen, the
// achievement overlay over both, and the first-use sheet while no valid
// contact address is stored.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    explicit ContentView(const WindowContext &context, QWidget *parent = nullptr);

private:
    WindowContext m_context;
};
