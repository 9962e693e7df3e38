#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the user's data folder (XDG_DATA_HOME) at a fresh temporary folder
// for the lifetime of the object, so state files never touch the real ones.
class TemporaryAppData
{
public:
    TemporaryAppData();
    ~TemporaryAppData();
    TemporaryAppData(const TemporaryAppData &) = delete;
    TemporaryAppData &operator=(const TemporaryAppData &) = delete;

    // "<temporary>/Varnelo", the folder the state files go to.
    QString varneloFolder() const;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
