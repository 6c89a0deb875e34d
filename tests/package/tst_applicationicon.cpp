/*
 * Compares the icon the program supplies with the PNG files in the build's icon directory, pixel
 * by pixel. Each test points QIcon's theme search paths where it needs them before it asks for the
 * icon and renders it at a given size. Those paths are static, shared by the whole process and not
 * restored, so what one test sets stays in force for the next.
 */
#include "ApplicationIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

// The window's icon: the installed theme's when there is one, else the pictures built into the
// program, which are the ones the build drew for the theme.
class ApplicationIconTest : public QObject {
    Q_OBJECT

private slots:
    void builtInPicturesAreTheDrawnIcons();
    void anInstalledThemeIconComesFirst();
    void identifyingSetsIconAndDesktopEntry();
};

namespace {

// Kept in ascending order, because it is compared with a sorted list of widths.
const QList<int> sizes { 16, 32, 48, 64, 128, 256 };

QImage drawnIcon(int size)
{
    // One arg() call replaces both %1 markers, so 48 leads to hicolor/48x48/apps. A file that
    // cannot be read gives a null image, which stays null through the conversion.
    return QImage(
        QStringLiteral(FROSTELLE_ICON_DIR "/hicolor/%1x%1/apps/org.frostelle.Frostelle.png")
            .arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

void ApplicationIconTest::builtInPicturesAreTheDrawnIcons()
{
    // No theme anywhere: only the built-in pictures remain.
    QIcon::setThemeSearchPaths({});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = frostelle::applicationIcon();
    QVERIFY(!icon.isNull());
    QList<int> available;
    for (const QSize& size : icon.availableSizes())
        available.append(size.width());
    // The order of availableSizes is not relied on. A width listed twice would still fail the
    // comparison, as the lists would differ in length.
    std::sort(available.begin(), available.end());
    QCOMPARE(available, sizes);
    for (const int size : sizes) {
        const QImage expected = drawnIcon(size);
        QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("no drawn %1 icon").arg(size)));
        // QImage's comparison takes the format into account, so both sides are brought to ARGB32
        // first.
        QCOMPARE(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
            expected);
    }
}

void ApplicationIconTest::anInstalledThemeIconComesFirst()
{
    // A hicolor theme that holds a different 32-pixel picture under the application's id.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString theme = root.filePath(QStringLiteral("hicolor"));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/32x32/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
                "[32x32/apps]\nSize=32\nContext=Applications\nType=Threshold\n");
    // Closing writes out what is still buffered, so that the icon loader finds the whole index.
    index.close();
    QImage installed(32, 32, QImage::Format_ARGB32);
    // Full opacity keeps the colour exact even if the pixmap holds it premultiplied by alpha.
    installed.fill(qRgba(200, 30, 30, 255));
    QVERIFY(installed.save(theme + QStringLiteral("/32x32/apps/org.frostelle.Frostelle.png")));

    QIcon::setThemeSearchPaths({ root.path() });
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = frostelle::applicationIcon();
    QCOMPARE(
        icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32), installed);
}

void ApplicationIconTest::identifyingSetsIconAndDesktopEntry()
{
    // Drops the path to the temporary theme that an earlier test may have left behind.
    QIcon::setThemeSearchPaths({});
    frostelle::identifyApplication();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.frostelle.Frostelle"));
    QCOMPARE(QGuiApplication::windowIcon()
                 .pixmap(QSize(48, 48))
                 .toImage()
                 .convertToFormat(QImage::Format_ARGB32),
        drawnIcon(48));
}

QTEST_MAIN(ApplicationIconTest)
#include "tst_applicationicon.moc"
