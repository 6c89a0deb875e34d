/*
 * Opens libcups at run time and runs the function list through a lookup that fills one pointer per
 * name. failure_ steers the rest: once it is set, further lookups are skipped and a second run
 * over the list clears the pointers.
 */
#include "CupsLibrary.h"

#include <QDebug>

#include <dlfcn.h>

#include <type_traits>

namespace frostelle {

CupsLibrary::CupsLibrary(const char* name)
{
    // Never closed: a function looked up here may be called at any later time.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        qWarning().noquote() << "frostelle:" << dlerror();
        failure_ = QStringLiteral("Die Bibliothek von CUPS (%1) lässt sich nicht laden.")
                       .arg(QString::fromUtf8(name));
        return;
    }
    const auto find = [&](auto& function, const char* functionName) {
        if (!failure_.isEmpty())
            return;
        // dlsym returns void*, so the cast takes its type from the member being filled.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            dlsym(library, functionName));
        if (!function)
            failure_ = QStringLiteral("Der Bibliothek von CUPS (%1) fehlt die Funktion %2.")
                           .arg(QString::fromUtf8(name), QString::fromUtf8(functionName));
    };
#define FROSTELLE_CUPS_FIND(function) find(function, #function);
    FROSTELLE_CUPS_FUNCTIONS(FROSTELLE_CUPS_FIND)
#undef FROSTELLE_CUPS_FIND
    if (failure_.isEmpty())
        return;
    qWarning().noquote() << "frostelle:" << failure_;
#define FROSTELLE_CUPS_FORGET(function) function = nullptr;
    // Pointers found before the missing one are cleared too, so no caller meets a half-filled
    // table.
    FROSTELLE_CUPS_FUNCTIONS(FROSTELLE_CUPS_FORGET)
#undef FROSTELLE_CUPS_FORGET
}

const CupsLibrary& cupsLibrary()
{
    // Built once, even with several threads calling; a failed load is kept and not tried again.
    static const CupsLibrary library(CupsLibrary::soname);
    return library;
}

} // namespace frostelle
