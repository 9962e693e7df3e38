#pragma once

#include <QScrollArea>

// The help window's content: the title and five short sections in a column
// at most 560 pixels wide, centred, scrolling when the window is lower.
class HelpView : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int columnWidth = 560;

    explicit HelpView(QWidget *parent = nullptr);

    QWidget *column() const { return m_column; }

private:
    void addSection(const QString &title, const QString &text);

    QWidget *m_column;
};
