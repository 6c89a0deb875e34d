#pragma once

#include <QGuiApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace frostelle::test {

// Qt 6.4's Wayland client can hang as the application object tears its connection down: it joins
// its event threads, and one may wait in wl_display_read_events for good, for a read the main
// thread had prepared and that nobody will do or cancel once the threads are told to stop (caught
// under load: the main thread in QThread::wait in ~QWaylandDisplay, the event thread in
// wl_display_read_events, after "Finished testing"). On Wayland a test program therefore ends
// with its results written and without that teardown. Elsewhere it ends as usual, so that the
// leak checks of the offscreen runs see everything freed.
inline int endTest(int status)
{
    if (QGuiApplication::platformName() == u"wayland") {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace frostelle::test

// QTEST_MAIN, ended by endTest.
#define FROSTELLE_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        QTEST_MAIN_SETUP()                                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return frostelle::test::endTest(QTest::qExec(&tc, argc, argv));                            \
    }
