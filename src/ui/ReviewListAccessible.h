#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What a screen reader sees of the review list: one element per row, named
// by everything the row shows, with the action "Edit" that opens the row's
// edit sheet. Made by Qt's accessibility through this factory.
QAccessibleInterface *reviewListAccessible(const QString &className, QObject *object);
