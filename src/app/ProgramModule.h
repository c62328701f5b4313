#pragma once

#include <QString>

namespace tintwork {

// The program's own libraries that are loaded when first needed (the transfer's
// libcurl part, the sound's SDL part), so that a start does not load what they bring.

// The module of this name beside the program, without the platform's prefix and suffix.
QString moduleBesideProgram(const char* name);

// The function `symbol` of the module at `path`; null when it cannot be had, with
// the loader's reason in *problem. A module once loaded stays loaded.
QFunctionPointer moduleSymbol(const QString& path, const char* symbol, QString* problem);

template <class Function>
Function moduleFunction(const QString& path, const char* symbol, QString* problem) {
    return reinterpret_cast<Function>(moduleSymbol(path, symbol, problem));
}

} // namespace tintwork
