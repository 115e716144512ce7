// The Quick Look window steps through the paths it is given and shows each as a picture, as
// text or as its facts; the facts and text of an item are read by the rules of the core's reads.
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "AppTestMain.h"
#include "DesignSystem/Components/TextLabel.h"
#include "Platform/ThumbnailService.h"
#include "Shell/QuickLookPanel.h"

using namespace pelx;

namespace {

// Checks the reading rules by calling QuickLookItem::read directly, and the stepping, keys and
// list replacement through a real QuickLookPanel. initTestCase fills one temporary folder with a
// picture, a text and a binary file, and the later cases share those paths. The panel reports an
// item through its itemShown signal after the call that asked for it has returned, so a case asks,
// waits, and then checks the look. Each panel case builds its own service and panel, so no window
// state passes between cases.
void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

class QuickLookTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Set by initTestCase before the first case runs; gone_ is only a name, and no file is made
    // for it.
    std::string picture_, text_, binary_, gone_;

    [[nodiscard]] std::string at(const char* name) const {
        return (folder_.path() + "/" + name).toStdString();
    }

    /// Shows `index` of the list (already shown) and waits until it is on screen.
    static void waitShown(QuickLookPanel& panel) {
        // This only waits; the caller has already asked for the item. The spy hears nothing
        // emitted before this line, so call it straight after the request, with no event
        // processing in between.
        QSignalSpy shown(&panel, &QuickLookPanel::itemShown);
        QVERIFY(shown.wait(10000));
    }

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        picture_ = at("sunset.png");
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(QString::fromStdString(picture_)));
        text_ = at("notes.txt");
        write(text_, "première ligne\nsecond line\n");
        binary_ = at("blob.bin");
        // The length 7 is given because the bytes contain NULs, where a plain C string would end
        // after four. The literal is split because E is a hex digit and would otherwise be read as
        // part of the \x7f escape.
        write(binary_, std::string("\x7f"
                                   "ELF\0\0\x01",
                                   7));
        gone_ = at("gone.txt");
    }

    void itemsAreReadByTheRulesOfTheCoreReads() {
        struct Case {
            const char* name;
            std::string bytes;
            bool text;
            bool cut;
        };
        // Ten bytes over the limit, so this content must be cut.
        const std::string big(QuickLookItem::textLimit + 10, 'a');
        std::string cutInCharacter(QuickLookItem::textLimit - 1, 'b');
        cutInCharacter += "é"; // two bytes: the limit falls between them
        // Empty content, a NUL byte and a lone \xe9, which is not valid UTF-8, all give no text. A
        // file of exactly textLimit bytes is still whole; cutting is expected only beyond it.
        const Case cases[] = {
            {"plain", "hello\n", true, false},
            {"empty", "", false, false},
            {"nul", std::string("a\0b", 3), false, false},
            {"latin1", "caf\xe9\n", false, false},
            {"exact", std::string(QuickLookItem::textLimit, 'x'), true, false},
            {"long", big, true, true},
            {"split", cutInCharacter + "tail", true, true},
        };
        for (const Case& test : cases) {
            const std::string path = at(test.name);
            write(path, test.bytes);
            const QuickLookItem item = QuickLookItem::read(path);
            QVERIFY2(item.exists, test.name);
            // The size is that of the whole file even when the text is cut: "long" reports
            // textLimit + 10.
            QCOMPARE(item.size, int64_t(test.bytes.size()));
            QVERIFY2(item.modified.has_value(), test.name);
            QVERIFY2(item.text.has_value() == test.text, test.name);
            QVERIFY2(item.textCut == test.cut, test.name);
            if (test.text && !test.cut) QCOMPARE(item.text->toStdString(), test.bytes);
            // Catches a character cut in half: in "split", a replacement character (three bytes in
            // UTF-8) after the textLimit - 1 letters would come to textLimit + 2.
            if (test.cut) QVERIFY(item.text->toUtf8().size() <= qsizetype(QuickLookItem::textLimit));
        }

        // Not regular files: described, never read (a FIFO would block an ordinary open).
        const std::string fifo = at("pipe");
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        // The target is a readable text file, so having no text and size 0 shows that the link is
        // not followed.
        const std::string link = at("link");
        QCOMPARE(::symlink(text_.c_str(), link.c_str()), 0);
        for (const std::string& path : {fifo, link, folder_.path().toStdString()}) {
            const QuickLookItem item = QuickLookItem::read(path);
            QVERIFY(item.exists);
            QVERIFY(!item.text.has_value());
            QCOMPARE(item.size, int64_t(0));
        }
        QVERIFY(QuickLookItem::read(folder_.path().toStdString()).folder);
        QVERIFY(!QuickLookItem::read(gone_).exists);
    }

    void stepsThroughTheListShowingEachKind() {
        // Declared before the panel, so it is destroyed after it.
        ThumbnailService thumbnails;
        QuickLookPanel panel(thumbnails);
        QVERIFY(panel.isWindow());
        QVERIFY(panel.parentWidget() == nullptr);
        auto* previous = panel.findChild<QToolButton*>("quickLook.previous");
        auto* next = panel.findChild<QToolButton*>("quickLook.next");
        QVERIFY(previous && next);

        panel.showPaths({picture_, text_, binary_, gone_});
        waitShown(panel);
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.look(), QuickLookPanel::Look::image);
        QCOMPARE(panel.windowTitle(), QStringLiteral("sunset.png"));
        QVERIFY(!previous->isEnabled());

        next->click();
        waitShown(panel);
        QCOMPARE(panel.look(), QuickLookPanel::Look::text);
        QCOMPARE(panel.findChild<QPlainTextEdit*>("quickLook.text")->toPlainText(),
                 QStringLiteral("première ligne\nsecond line\n"));

        QTest::keyClick(&panel, Qt::Key_Right);
        waitShown(panel);
        // The NUL bytes in blob.bin keep it from being shown as text.
        QCOMPARE(panel.look(), QuickLookPanel::Look::other);
        QCOMPARE(panel.findChild<TextLabel*>("quickLook.name")->text(), QStringLiteral("blob.bin"));

        next->click(); // a path that is gone is still listed and shows its name
        waitShown(panel);
        QCOMPARE(panel.index(), 3);
        QCOMPARE(panel.look(), QuickLookPanel::Look::other);
        QCOMPARE(panel.findChild<TextLabel*>("quickLook.name")->text(), QStringLiteral("gone.txt"));
        QVERIFY(!next->isEnabled());
        // Called directly because the disabled button would ignore a click.
        panel.step(1); // the end of the list stays
        QCOMPARE(panel.index(), 3);

        QTest::keyClick(&panel, Qt::Key_Left);
        waitShown(panel);
        QCOMPARE(panel.index(), 2);
    }

    void eachCallReplacesTheWholeList() {
        ThumbnailService thumbnails;
        QuickLookPanel panel(thumbnails);
        panel.showPaths({text_});
        waitShown(panel);
        // text_ moves from place 0 to place 2, yet the index must start again at 0.
        panel.showPaths({binary_, picture_, text_});
        waitShown(panel);
        QCOMPARE(panel.paths(), (std::vector<std::string>{binary_, picture_, text_}));
        QCOMPARE(panel.index(), 0);
        QCOMPARE(panel.look(), QuickLookPanel::Look::other);

        // An answer for an item left before it arrived is dropped: stepping twice at once ends
        // on the third item, shown as text.
        panel.step(1);
        panel.step(1);
        // The wait ends at the first itemShown, so a late answer for the picture at index 1 would
        // show up here as the wrong look.
        waitShown(panel);
        QCOMPARE(panel.index(), 2);
        QCOMPARE(panel.look(), QuickLookPanel::Look::text);

        // No wait here: with no item to read, the look must have changed by the time the call
        // returns, and the window stays open.
        panel.showPaths({});
        QCOMPARE(panel.look(), QuickLookPanel::Look::nothing);
        QVERIFY(panel.isVisible());
    }

    void escapeClosesTheWindow() {
        ThumbnailService thumbnails;
        QuickLookPanel panel(thumbnails);
        panel.showPaths({text_});
        waitShown(panel);
        QTest::keyClick(&panel, Qt::Key_Escape);
        QVERIFY(!panel.isVisible());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
PELX_APP_TEST_MAIN(QuickLookTest)
#include "QuickLookTest.moc"
