/*
 * Resolves factory functions from the program's modules, which sit beside its executable.
 */
#include "app/ProgramModule.h"

#include <QCoreApplication>
#include <QLibrary>

namespace tintwork {

QString moduleBesideProgram(const char* name) {
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
}

QFunctionPointer moduleSymbol(const QString& path, const char* symbol, QString& problem) {
    QLibrary module(path);
    const QFunctionPointer function = module.resolve(symbol);
    // Only a failed resolve writes problem, so text the caller already holds stays when the symbol
    // is found.
    if (!function)
        problem = module.errorString();
    return function;
}

} // namespace tintwork
