#include "CupsLibrary.h"

#include <gtest/gtest.h>

namespace frostelle {
namespace {

    struct Opening {
        const char* name;
        bool loaded;
        const char* failureNames; // a word the failure's sentence holds
    };

    // A library that is not there, or one without libcups's functions, leaves every function
    // null and says why, for printing to go on as when CUPS does not answer; the build's libcups
    // gives every function, and a call through one reaches it.
    TEST(CupsLibraryTest, OpensTheBuildsLibcupsAndSaysWhyNot)
    {
        const Opening cases[] = {
            { "libfrostelle-no-such-library.so.2", false, "libfrostelle-no-such-library.so.2" },
            { "libm.so.6", false, "cupsDoRequest" },
            { CupsLibrary::soname, true, "" },
        };
        for (const Opening& opening : cases) {
            SCOPED_TRACE(opening.name);
            const CupsLibrary cups(opening.name);
            EXPECT_EQ(cups.loaded(), opening.loaded);
            EXPECT_TRUE(cups.failure().contains(QString::fromUtf8(opening.failureNames)))
                << cups.failure().toStdString();
#define FROSTELLE_EXPECT_FOUND(function)                                                           \
    EXPECT_EQ(cups.function != nullptr, opening.loaded) << #function;
            FROSTELLE_CUPS_FUNCTIONS(FROSTELLE_EXPECT_FOUND)
#undef FROSTELLE_EXPECT_FOUND
            if (cups.loaded()) {
                EXPECT_GT(cups.ippPort(), 0);
            }
        }
        EXPECT_EQ(&cupsLibrary(), &cupsLibrary());
        EXPECT_TRUE(cupsLibrary().loaded()) << cupsLibrary().failure().toStdString();
    }

} // namespace
} // namespace frostelle
