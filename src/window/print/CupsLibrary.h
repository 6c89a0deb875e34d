#pragma once

#include "CupsFunctions.h"

#include <QString>

#include <cups/cups.h>

namespace frostelle {

// libcups, opened the first time printing asks CUPS rather than linked: linked, it and the 17
// libraries it brings (gnutls, krb5, avahi ...) were loaded and relocated at every start, before
// the window, for a print that most starts never make. Each function has the type of the
// headers' own declaration, so a call that does not fit it does not compile.
//
// A library that cannot be opened, or lacks one of the functions, leaves them all null:
// printing then goes as when CUPS does not answer, and failure() says why.
class CupsLibrary {
public:
    // The build's libcups.
    static constexpr const char* soname = FROSTELLE_CUPS_SONAME;

    explicit CupsLibrary(const char* name);
    CupsLibrary(const CupsLibrary&) = delete;
    CupsLibrary& operator=(const CupsLibrary&) = delete;

    bool loaded() const { return failure_.isEmpty(); }
    // In a sentence for the user; empty when loaded.
    const QString& failure() const { return failure_; }

#define FROSTELLE_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    FROSTELLE_CUPS_FUNCTIONS(FROSTELLE_CUPS_POINTER)
#undef FROSTELLE_CUPS_POINTER

private:
    QString failure_;
};

// The program's libcups, opened at the first call. It stays open to the end, as a linked
// library does: Qt's print plugin, made with the first printer, links the same one anyway.
const CupsLibrary& cupsLibrary();

} // namespace frostelle
