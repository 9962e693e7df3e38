/*
 * Sets XDG_DATA_HOME to a temporary folder while alive, then restores the earlier value, or its
 * absence, on destruction.
 */
#include "TemporaryAppData.h"

#include "model/StateFile.h"

TemporaryAppData::TemporaryAppData()
    : m_previous(qgetenv("XDG_DATA_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
}

TemporaryAppData::~TemporaryAppData()
{
    // Tells an empty setting apart from none.
    if (m_hadPrevious)
        qputenv("XDG_DATA_HOME", m_previous);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString TemporaryAppData::varneloFolder() const
{
    return StateFile::dataFolder();
}
