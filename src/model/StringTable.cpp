/*
 * Installs a translator loaded from resources, parented to the application instance; one that
 * fails to load is deleted.
 */
#include "StringTable.h"

#include <QCoreApplication>
#include <QTranslator>

bool installStringTable()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/i18n/varnelo_en.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
