#pragma once

#include <QString>
#include <QStringList>

// Qt's plug-in paths with the program's own folder and its "imageformats",
// "platforms" and "sqldrivers" sub-folders added: absolute paths, so that no
// plug-in is ever loaded from the folder the program was started in. Without
// a known program folder nothing is added.
QStringList programPluginPaths(const QStringList& qtPaths, const QString& programDir);
