#pragma once

#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

namespace tintwork {

// The program's own libraries that are loaded when first needed (the transfer's
// libcurl part, the sound's SDL part), so that a start does not load what they bring.
// Each exports one factory function; makeFromModule is the one way to call it.

// The module of this name beside the program, without the platform's prefix and suffix.
QString moduleBesideProgram(const char* name);

// What a module's factory made, or the loader's reason why nothing was made.
template <class Object> struct ModuleObject {
    std::unique_ptr<Object> object; // empty when the module or its factory cannot be had
    QString problem;                // empty when the object was made
};

// The function `symbol` of the module at `path`; null when it cannot be had, with
// the loader's reason in `problem`. A module once loaded stays loaded (the objects
// it made need its code until they are destroyed).
QFunctionPointer moduleSymbol(const QString& path, const char* symbol, QString& problem);

// Loads the module at `path` and calls its factory `symbol`, of type `Factory`
// (a function returning a new object), with `args`.
template <class Factory, class... Args>
auto makeFromModule(const QString& path, const char* symbol, Args&&... args) {
    using Object = std::remove_pointer_t<std::invoke_result_t<Factory, Args...>>;
    ModuleObject<Object> made;
    if (const auto factory = reinterpret_cast<Factory>(moduleSymbol(path, symbol, made.problem)))
        made.object.reset(factory(std::forward<Args>(args)...));
    return made;
}

} // namespace tintwork
