#pragma once

// Qt Test's QTRY_ macros, quiet under -Wconversion on every Qt we build with. Include this in
// place of <QTest> where a test waits with them.
//
// From Qt 6.8 on, QTRY_IMPL holds the timeout as std::chrono::milliseconds and narrows its count
// to int inside the expansion, so -Wconversion reports Qt's narrowing at every use in our code.
// The warning is let pass inside these macros' own expansion and stays on for everything else,
// the condition a test waits for included.
#include <QTest>

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
#define FROSTELLE_QT_TRY_IMPL(expr, timeout)                                                       \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wconversion\"")              \
        QTRY_IMPL(expr, timeout) _Pragma("GCC diagnostic pop")

#undef QTRY_VERIFY_WITH_TIMEOUT
#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                    \
    do {                                                                                           \
        FROSTELLE_QT_TRY_IMPL(expr, timeout)                                                       \
        QVERIFY(expr);                                                                             \
    } while (false)

#undef QTRY_VERIFY2_WITH_TIMEOUT
#define QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, timeout)                                \
    do {                                                                                           \
        FROSTELLE_QT_TRY_IMPL(expr, timeout)                                                       \
        QVERIFY2(expr, messageExpression);                                                         \
    } while (false)

#undef QTRY_COMPARE_WITH_TIMEOUT
#define QTRY_COMPARE_WITH_TIMEOUT(expr, expected, timeout)                                         \
    do {                                                                                           \
        FROSTELLE_QT_TRY_IMPL((expr) == (expected), timeout)                                       \
        QCOMPARE(expr, expected);                                                                  \
    } while (false)
#endif
