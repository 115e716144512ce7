// File icons shared by kind: the kind comes from the name (or the caller's folder status)
// without touching the disk, one drawing serves every path of a kind and size, and the drawing
// is what the theme icon or fallback symbol itself paints, under the current theme and scheme.
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "AppTestMain.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Components/FileIconCache.h"
#include "DesignSystem/Symbols.h"

using namespace pelx;

namespace {

// Exercises the icon cache in its two steps: look() turns a path and a folder flag into a kind
// with a theme icon or the name of a fallback symbol, and pixmap() turns that look into a drawing
// for a size and pixel ratio. Whether two drawings are shared is judged by cacheKey(), while
// whether they look right is judged by comparing pixels. The cache, the icon theme and the colour
// scheme are process-wide, so init() resets the last two before each test.
constexpr int side = 32;

/// An icon theme of solid squares: text files red, any image green, folders blue.
class SquaresTheme {
public:
    static constexpr const char* name = "pelx-squares";

    // Qt finds icons only in the subfolders that index.theme lists, so Directories and the section
    // names must match the paths made here. Each file name is the icon name that a lookup asks
    // for.
    SquaresTheme() {
        const QString root = folder_.path() + "/" + name;
        QDir().mkpath(root + "/32x32/mimetypes");
        QDir().mkpath(root + "/32x32/places");
        QFile index(root + "/index.theme");
        index.open(QIODevice::WriteOnly);
        index.write("[Icon Theme]\nName=Squares\nDirectories=32x32/mimetypes,32x32/places\n\n"
                    "[32x32/mimetypes]\nSize=32\nType=Fixed\n\n[32x32/places]\nSize=32\nType=Fixed\n");
        // Closing flushes the index to disk before Qt reads it.
        index.close();
        square(Qt::red).save(root + "/32x32/mimetypes/text-plain.png");
        square(Qt::green).save(root + "/32x32/mimetypes/image-x-generic.png");
        square(Qt::blue).save(root + "/32x32/places/folder.png");
    }
    // Points Qt at the temporary folder. The object must outlive the lookups, because the folder
    // is deleted with it.
    void use() const {
        QIcon::setThemeSearchPaths({folder_.path()});
        QIcon::setThemeName(name);
    }

private:
    static QImage square(Qt::GlobalColor color) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(color);
        return image;
    }
    QTemporaryDir folder_;
};

QRgb middle(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// QImage equality also compares the pixel format, so both sides are brought to one format first.
QImage asImage(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

} // namespace

class FileIconCacheTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and data row, so a test that stops early on a failed check
    // can't pass its theme or scheme on to the next.
    void init() {
        QIcon::setThemeName(QString());
        Appearance::shared().setScheme(ColorScheme::light);
    }

    void kindComesFromTheNameOrFolderStatus_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("kind");
        // None of these exist: the kind never needs the file.
        QTest::newRow("text") << "/nowhere/notes.txt" << false << "text/plain";
        QTest::newRow("upper-case extension") << "/nowhere/photo.JPG" << false << "image/jpeg";
        QTest::newRow("two-part extension")
            << "/nowhere/backup.tar.gz" << false << "application/x-compressed-tar";
        QTest::newRow("no extension") << "/nowhere/blob" << false << "application/octet-stream";
        // The caller's folder status outranks the extension.
        QTest::newRow("folder named like a file") << "/nowhere/notes.txt" << true << "inode/directory";
        // The slash alone makes it a folder, even though the flag says false.
        QTest::newRow("folder by its trailing slash") << "/nowhere/folder/" << false << "inode/directory";
    }
    void kindComesFromTheNameOrFolderStatus() {
        QFETCH(QString, path);
        QFETCH(bool, folder);
        QFETCH(QString, kind);
        QCOMPARE(FileIconCache::shared().look(path.toStdString(), folder).kind, kind);
    }

    void oneDrawingServesEveryPathOfAKindAndSize() {
        FileIconCache& cache = FileIconCache::shared();
        // Goes through look() and pixmap() afresh on each call, so an equal key means the cache
        // itself found the earlier drawing.
        const auto drawing = [&](const char* path, bool folder, int size, qreal ratio) {
            return cache.pixmap(cache.look(path, folder), size, ratio);
        };
        const QPixmap text = drawing("/a/one.txt", false, 30, 1);
        // A second drawing with identical pixels would still have its own key, so equal keys prove
        // sharing.
        QCOMPARE(drawing("/b/two.txt", false, 30, 1).cacheKey(), text.cacheKey());
        QVERIFY(drawing("/a/one.txt", true, 30, 1).cacheKey() != text.cacheKey());
        QVERIFY(drawing("/a/one.txt", false, 18, 1).cacheKey() != text.cacheKey());

        const QPixmap sharp = drawing("/a/one.txt", false, 30, 2);
        QVERIFY(sharp.cacheKey() != text.cacheKey());
        // The size is in logical pixels: 30 at ratio 2 gives 60 by 60 real ones.
        QCOMPARE(sharp.size(), QSize(60, 60));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
    }

    void themeIconsAreDrawnAsTheThemePaintsThem() {
        const SquaresTheme theme;
        theme.use();
        FileIconCache& cache = FileIconCache::shared();
        struct Case {
            const char* path;
            bool folder;
            QRgb color;
        };
        for (const Case& c :
             {Case{"/a/notes.txt", false, qRgb(255, 0, 0)},
              Case{"/a/photo.png", false, qRgb(0, 255, 0)}, // by the generic name
              Case{"/a/photo.png", true, qRgb(0, 0, 255)}, Case{"/a/Pictures", true, qRgb(0, 0, 255)}}) {
            const FileIcon::Look look = cache.look(c.path, c.folder);
            QVERIFY2(look.icon.has_value(), c.path);
            // Size 32 at ratio 1 matches the theme's fixed 32-pixel squares.
            const QPixmap drawn = cache.pixmap(look, side, 1);
            QCOMPARE(middle(drawn), c.color);
            QPixmap painted(side, side);
            // A new QPixmap has undefined contents, so it is cleared before painting.
            painted.fill(Qt::transparent);
            QPainter painter(&painted);
            look.icon->paint(&painter, painted.rect());
            // Painting must end before the pixmap is read.
            painter.end();
            QCOMPARE(asImage(drawn), asImage(painted));
        }
        const QPixmap text = cache.pixmap(cache.look("/a/notes.txt", false), side, 1);
        QCOMPARE(cache.pixmap(cache.look("/b/other.txt", false), side, 1).cacheKey(), text.cacheKey());
        QVERIFY(cache.pixmap(cache.look("/a/photo.png", false), side, 1).cacheKey() != text.cacheKey());

        // A type the theme lacks falls back to the document symbol.
        const FileIcon::Look other = cache.look("/a/data.bin", false);
        QVERIFY(!other.icon);
        QCOMPARE(other.fallback, "doc");

        // Leaving the theme drops what came from it.
        QIcon::setThemeName(QString());
        // This path was looked up while the theme was active, so an icon kept from then would show
        // up here.
        QVERIFY(!cache.look("/a/notes.txt", false).icon);
        QCOMPARE(cache.look("/a/Pictures", true).fallback, "folder.fill");
    }

    void fallbackSymbolsFollowTheScheme() {
        FileIconCache& cache = FileIconCache::shared();
        // One look is used under both schemes: the colour is chosen in pixmap(), not in look().
        const FileIcon::Look look = cache.look("/a/notes.txt", false);
        QVERIFY(!look.icon);
        const QPixmap light = cache.pixmap(look, side, 1);
        QCOMPARE(asImage(light), asImage(Symbols::pixmap("doc", tokenColor(Token::textSecondary), side, 1)));

        Appearance::shared().setScheme(ColorScheme::dark);
        const QPixmap dark = cache.pixmap(look, side, 1);
        QCOMPARE(asImage(dark), asImage(Symbols::pixmap("doc", tokenColor(Token::textSecondary), side, 1)));
        QVERIFY(asImage(dark) != asImage(light));

        Appearance::shared().setScheme(ColorScheme::light);
        // Going back to light finds the first light drawing again instead of making a new one.
        QCOMPARE(cache.pixmap(look, side, 1).cacheKey(), light.cacheKey());
    }
};

PELX_APP_TEST_MAIN(FileIconCacheTest)
#include "FileIconCacheTest.moc"
