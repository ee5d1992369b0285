/*
 * Adds the program's folder and its imageformats, platforms and sqldrivers subfolders to Qt's
 * plugin paths, placing them after Qt's own.
 */
#include "foundation/brand/PluginPaths.h"

#include <QDir>

QStringList programPluginPaths(const QStringList& qtPaths, const QString& programDir) {
    QStringList paths = qtPaths;
    if (programDir.isEmpty() || !QDir::isAbsolutePath(programDir)) {
        return paths;
    }
    for (const char* sub : {"", "imageformats", "platforms", "sqldrivers"}) {
        paths.append(QDir::cleanPath(programDir + QLatin1Char('/') + QLatin1String(sub)));
    }
    return paths;
}
