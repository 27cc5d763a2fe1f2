// The photo crop screen and the grid editor used as a person would: a
// generated photo of a jigsaw X puzzle framed, scanned, checked and added to
// the album, then loaded from disk; the crop geometry; the editor's pointer
// gestures; screenshots at phone and tablet sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

#include "frame_test_helpers.h"
#include "game/PuzzleEngine.h"
#include "import/PuzzleImporter.h"
#include "l10n/AppLocalizations.h"
#include "screens/editor/EditorGridView.h"
#include "screens/editor/EditorParts.h"
#include "screens/editor/EditorScreen.h"
#include "widgets/ConfirmSheet.h"
#include "screens/photo/CropGeometry.h"
#include "screens/photo/GridCropScreen.h"
#include "screens/InstallParts.h"
#include "screens/import/ImportHooks.h"
#include "screens/import/ImportScreen.h"
#include "services/AppContext.h"
#include "storage/SavedGameStore.h"
#include "storage_test_helpers.h"
#include "theme/AppTheme.h"
#include "widgets/MessageHost.h"
#include "widgets/PageStack.h"

namespace {

QString screenshotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

struct PhotoFixture {
    QByteArray bytes;
    std::array<int, 81> clues{}, regions{};
    bool x = false;
};

PhotoFixture loadFixture(const QString& name) {
    PhotoFixture f;
    QDir dir(QStringLiteral(APP_FIXTURE_DIR "/ocr"));
    if (!QFile::exists(dir.filePath(name + QStringLiteral(".json")))) dir = QDir(QStringLiteral(APP_FIXTURE_DIR "/editor"));
    QFile json(dir.filePath(name + QStringLiteral(".json")));
    if (!json.open(QIODevice::ReadOnly)) return f;
    const auto j = nlohmann::ordered_json::parse(json.readAll().toStdString());
    QFile image(dir.filePath(QString::fromStdString(j.at("image").get<std::string>())));
    if (image.open(QIODevice::ReadOnly)) f.bytes = image.readAll();
    const std::string clues = j.at("clues"), regions = j.at("regions");
    for (size_t i = 0; i < 81; ++i) {
        f.clues[i] = clues[i] - '0';
        f.regions[i] = regions[i] - '0';
    }
    f.x = j.at("x");
    return f;
}

// The photo placed on a larger grey table, as a phone photo would show it.
QByteArray onTable(const QByteArray& photo, QSize table, QPoint at) {
    QImage canvas(table, QImage::Format_RGB32);
    canvas.fill(QColor(150, 140, 130));
    QPainter p(&canvas);
    p.drawImage(at, QImage::fromData(photo));
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    canvas.save(&buffer, "PNG");
    return out;
}

QPoint cellCentre(EditorGridView* grid, int cell) {
    const double c = grid->width() / 9.0;
    return QPoint(int((cell % 9 + 0.5) * c), int((cell / 9 + 0.5) * c));
}

class EditorScreens : public ::testing::Test {
protected:
    void SetUp() override {
        PageStack::setAnimationsEnabled(false);
        AppTheme::select(QStringLiteral("earthy"));
        AppTheme::applyTo(*qApp);
        context = std::make_unique<AppContext>();
        context->setAlbumSession(&album);
        ASSERT_TRUE(waitFor(context->savedGameStore().load()).ok());
        window = std::make_unique<QWidget>();
        stack = new PageStack(window.get());
        auto* home = new QWidget;
        home->setObjectName(QStringLiteral("home"));
        stack->push(home, QStringLiteral("home"));
        context->setRootStack(stack);
        messages = new MessageHost(window.get());
    }
    void TearDown() override {
        window.reset();
        context.reset();
    }
    void show(QSize size) {
        window->resize(size);
        stack->setGeometry(QRect(QPoint(), size));
        window->show();
        QCoreApplication::processEvents();
    }
    QString shot(const QString& name) {
        QCursor::setPos(3000, 3000);  // off the window: no button shows as hovered
        QCoreApplication::processEvents();
        const QString path = screenshotDir() + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        return path;
    }
    EditorScreen* openEditor(EditorInputs in) {
        auto* editor = new EditorScreen(*context, std::move(in), &engine);
        stack->push(editor, QStringLiteral("editor"));
        QCoreApplication::processEvents();
        return editor;
    }

    TempDocuments documents;
    TestAlbum album;
    PuzzleEngine engine;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QWidget> window;
    PageStack* stack = nullptr;
    MessageHost* messages = nullptr;
};

}  // namespace

TEST(CropGeometry, FitPlaceAndMap) {
    const QSizeF view(400, 300), picture(800, 400);
    EXPECT_DOUBLE_EQ(crop::containScale(view, picture), 0.5);
    EXPECT_EQ(crop::displayedImageRect(view, picture), QRectF(0, 50, 400, 200));
    EXPECT_EQ(crop::defaultCrop(view, picture), QRectF(200 - 82, 150 - 82, 164, 164));
    // A located square reaching beyond the picture is cut to it: a rectangle.
    const auto guide = crop::guideFromLocated(QRectF(-20, -20, 440, 440), view, picture);
    ASSERT_TRUE(guide);
    EXPECT_EQ(*guide, QRectF(0, 50, 210, 200));
    // Less than 24 px showing: no guide.
    EXPECT_FALSE(crop::guideFromLocated(QRectF(790, 0, 100, 100), view, picture));
    // Back to picture pixels, clamped to the picture.
    EXPECT_EQ(crop::cropToImagePx(QRectF(-10, 40, 110, 120), view, picture), QRectF(0, 0, 200, 220));
    // Moving stops flush at the edges; resizing stops at 48 and at the nearer edge.
    const QRectF box(100, 100, 100, 100);
    EXPECT_EQ(crop::moveCrop(box, {-500, 0}, view, picture), QRectF(0, 100, 100, 100));
    EXPECT_EQ(crop::moveCrop(box, {0, 500}, view, picture), QRectF(100, 150, 100, 100));
    EXPECT_EQ(crop::resizeCrop(box, {-400, -400}, view, picture), QRectF(100, 100, 48, 48));
    EXPECT_EQ(crop::resizeCrop(box, {400, 400}, view, picture), QRectF(100, 100, 150, 150));
    // Crossed bounds (less room than 48 px, a box larger than the picture) stay inside.
    const QRectF tight = crop::resizeCrop(QRectF(380, 230, 20, 20), {0, 0}, view, picture);
    EXPECT_LE(tight.right(), 400);
    EXPECT_LE(tight.bottom(), 250);
    const QRectF big = crop::moveCrop(QRectF(0, 0, 500, 500), {10, 10}, view, picture);
    EXPECT_TRUE(crop::displayedImageRect(view, picture).contains(big));
}

TEST(CropGeometry, PicturesTurnsAndNote) {
    QImage img(60, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    img.setPixelColor(0, 0, Qt::red);
    const QImage left = crop::rotateImage90(img, true);
    EXPECT_EQ(left.size(), QSize(40, 60));
    EXPECT_EQ(left.pixelColor(0, 59), QColor(Qt::red));  // top-left goes to bottom-left
    const QImage right = crop::rotateImage90(img, false);
    EXPECT_EQ(right.pixelColor(39, 0), QColor(Qt::red));  // top-left goes to top-right
    // A rect turns with its picture.
    EXPECT_EQ(crop::rotateRect90(QRectF(0, 0, 10, 5), QSizeF(60, 40), true), QRectF(0, 50, 5, 10));
    EXPECT_EQ(crop::rotateRect90(QRectF(0, 0, 10, 5), QSizeF(60, 40), false), QRectF(35, 0, 5, 10));
    // Rendering: one pixel per picture pixel, none for an empty rect.
    const auto rgba = crop::cropToRgba(img, QRectF(0, 0, 30.4, 20.6));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->width, 30);
    EXPECT_EQ(rgba->height, 21);
    EXPECT_EQ(rgba->bytes.size(), size_t(30 * 21 * 4));
    EXPECT_EQ(rgba->bytes[0], 255);  // red
    EXPECT_EQ(rgba->bytes[1], 0);
    EXPECT_FALSE(crop::cropToRgba(img, QRectF(5, 5, 0.4, 10)));
    EXPECT_FALSE(crop::cropToPng(img, QRectF(5, 5, 10, 0)));
    EXPECT_FALSE(QImage::fromData(*crop::cropToPng(img, QRectF(0, 0, 10, 10))).isNull());
    EXPECT_EQ(crop::scanNote(QSize(800, 600), QRectF(QPointF(10.5, 20.4), QPointF(300.2, 310.5))),
              QStringLiteral("source 800x600, read 11,20-300,311 (290x290)"));
    EXPECT_EQ(crop::locatedSquare(100, 100, 200, 150), QRectF(150 - 52, 125 - 52, 104, 104));
    EXPECT_FALSE(crop::locatedSquare(0, 0, 26, 100));
    EXPECT_TRUE(crop::decodePicture("not a picture").isNull());
}

TEST(CropDecode, BigPhotosAreReadBoundedAndCutOffOnesRefused) {
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        p.fillRect(QRect(1000, 500, 1000, 1000), Qt::black);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && big.save(&buffer, "JPEG", 80));
    buffer.close();
    bool incomplete = false;
    const QImage read = crop::decodePicture(jpeg, &incomplete);
    ASSERT_FALSE(read.isNull());
    EXPECT_FALSE(incomplete);
    EXPECT_LE(double(read.width()) * read.height(), crop::kMaxDecodedPixels);
    EXPECT_GE(double(read.width()) * read.height(), 0.95 * crop::kMaxDecodedPixels);
    EXPECT_NEAR(double(read.width()) / read.height(), 1.5, 0.01);
    // The black square stays where it was, scaled with the picture.
    const double s = read.width() / 3000.0;
    EXPECT_EQ(qGray(read.pixel(int(1500 * s), int(1000 * s))), 0);
    EXPECT_GT(qGray(read.pixel(int(500 * s), int(1000 * s))), 250);

    // A photo cut off in transfer is refused and said to be damaged, not shown grey.
    incomplete = false;
    EXPECT_TRUE(crop::decodePicture(jpeg.left(jpeg.size() / 2), &incomplete).isNull());
    EXPECT_TRUE(incomplete);
}

TEST_F(EditorScreens, RealPhotoScannedWithTheGuideBoxWhicheverWayItLies) {
    // A phone photo of a printed puzzle (test/02_01_iphone_14_0 of the labelled
    // set beside it, downscaled): a page on a hand, seen at a slant, some
    // cells filled in by hand ('?' below, not judged) and pencil candidates.
    // It is also given turned by a quarter, a half and three quarters.
    QFile file(QStringLiteral(APP_FIXTURE_DIR "/ocr/real/02_01_iphone_14_0.jpg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage upright = QImage::fromData(file.readAll());
    ASSERT_GT(upright.height(), upright.width());
    const std::string printed =
        ".9.4.23.?..4.8...52..6...9?8.....6.7?3.....4?7.2.....9.8...6?.26...2.8.?..98.5.7?";
    show(QSize(390, 844));
    for (int quarters = 0; quarters < 4; ++quarters) {
        SCOPED_TRACE(quarters * 90);
        QTransform turn;
        turn.rotate(90 * quarters);
        QByteArray photo;
        QBuffer buffer(&photo);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && upright.transformed(turn).save(&buffer, "JPEG", 90));
        auto* cropScreen = new GridCropScreen(*context, photo, &engine);
        stack->push(cropScreen, QStringLiteral("crop"));
        ASSERT_TRUE(spinUntil([&] { return cropScreen->decoded() && cropScreen->cropBox(); }, 10000));
        ASSERT_TRUE(cropScreen->located());
        // The crop screen shows the page upright.
        EXPECT_GT(cropScreen->image().height(), cropScreen->image().width());
        if (quarters == 1) shot(QStringLiteral("crop_real_photo_turned_phone"));
        // The guide box is left as placed and scanned.
        QTest::mouseClick(cropScreen->findChild<QPushButton*>(QStringLiteral("scanButton")), Qt::LeftButton);
        EditorScreen* editor = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (editor = qobject_cast<EditorScreen*>(stack->top())) != nullptr; }, 20000));
        const auto clues = editor->model().clues();
        std::string read;
        for (int i = 0; i < 81; ++i)
            read += printed[size_t(i)] == '?' ? '?' : clues[size_t(i)] ? char('0' + clues[size_t(i)]) : '.';
        EXPECT_EQ(read, printed);
        EXPECT_FALSE(editor->model().irregular());
        EXPECT_EQ(editor->model().adjType(), SudokuAdjType::normal);
        // The editor keeps the picture upright as well.
        ASSERT_TRUE(editor->model().inputs().sourceImage);
        const QImage source = QImage::fromData(*editor->model().inputs().sourceImage);
        EXPECT_GT(source.height(), source.width());
        if (quarters == 0) shot(QStringLiteral("editor_real_photo_phone"));
        ASSERT_TRUE(stack->pop());
    }
}

TEST_F(EditorScreens, PhotoOfJigsawXToAlbum) {
    // A generated photo (ocr_make_pictures --seed 78 --clean 1, picture 186)
    // of a jigsaw X puzzle with one solution.
    const PhotoFixture f = loadFixture(QStringLiteral("jigsaw_x_photo"));
    ASSERT_FALSE(f.bytes.isEmpty());
    const QByteArray photo = onTable(f.bytes, QSize(1100, 1000), QPoint(150, 90));
    show(QSize(390, 844));
    auto* cropScreen = new GridCropScreen(*context, photo, &engine);
    stack->push(cropScreen, QStringLiteral("crop"));
    ASSERT_TRUE(spinUntil([&] { return cropScreen->decoded() && cropScreen->cropBox(); }, 10000));
    EXPECT_FALSE(cropScreen->failed());
    ASSERT_TRUE(cropScreen->located());
    // The box frames the grid: its centre is near the photo's centre on the table.
    const QRectF shown = crop::displayedImageRect(cropScreen->canvas()->size(), cropScreen->image().size());
    const double s = shown.width() / cropScreen->image().width();
    const QPointF gridCentre = shown.topLeft() + QPointF(150 + 436, 90 + 436) * s;
    EXPECT_LT(QLineF(cropScreen->cropBox()->center(), gridCentre).length(), 30 * s);
    shot(QStringLiteral("crop_scan_phone"));

    // Turn left and back: the box frames the grid again each time.
    const QRectF before = *cropScreen->cropBox();
    QTest::mouseClick(cropScreen->findChild<QToolButton*>(QStringLiteral("rotateLeft")), Qt::LeftButton);
    ASSERT_TRUE(cropScreen->cropBox());
    EXPECT_EQ(cropScreen->image().size(), QSize(1000, 1100));
    QTest::mouseClick(cropScreen->findChild<QToolButton*>(QStringLiteral("rotateRight")), Qt::LeftButton);
    ASSERT_TRUE(cropScreen->cropBox());
    EXPECT_NEAR(cropScreen->cropBox()->left(), before.left(), 1.0);
    EXPECT_NEAR(cropScreen->cropBox()->width(), before.width(), 1.0);

    // Drag the box a little and back, as a person nudging it.
    CropCanvas* canvas = cropScreen->canvas();
    const QPoint inside = cropScreen->cropBox()->center().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, inside);
    QMouseEvent move(QEvent::MouseMove, QPointF(inside + QPoint(6, 4)), canvas->mapToGlobal(QPointF(inside + QPoint(6, 4))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QMouseEvent moveBack(QEvent::MouseMove, QPointF(inside), canvas->mapToGlobal(QPointF(inside)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &moveBack);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, inside);
    EXPECT_NEAR(cropScreen->cropBox()->left(), before.left(), 1.0);

    QTest::mouseClick(cropScreen->findChild<QPushButton*>(QStringLiteral("scanButton")), Qt::LeftButton);
    EXPECT_TRUE(cropScreen->busy());
    EditorScreen* editor = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (editor = qobject_cast<EditorScreen*>(stack->top())) != nullptr; }, 20000));
    EXPECT_EQ(stack->count(), 2);  // the crop screen gave its place
    EditorModel& m = editor->model();
    EXPECT_EQ(m.clues(), f.clues);
    EXPECT_TRUE(m.irregular());
    EXPECT_TRUE(EditorModel::sameRegions(m.groupMap(), f.regions));
    EXPECT_EQ(m.adjType(), SudokuAdjType::xSudoku);
    EXPECT_EQ(m.inputs().origin, PuzzleOrigin::camera);
    // The bug report's pieces: the photo as received, the crop and its note.
    ASSERT_TRUE(engine.scanSource());
    EXPECT_EQ(*engine.scanSource(), photo);
    ASSERT_TRUE(engine.scanNote());
    EXPECT_TRUE(engine.scanNote()->startsWith(QStringLiteral("source 1100x1000, read ")));
    EXPECT_TRUE(engine.gridText().contains(QStringLiteral("scan confirm: irregular, xSudoku")));
    shot(QStringLiteral("editor_scanned_phone"));

    const int clueCount = m.clueCount();  // the editor closes once the game is added
    QSignalSpy added(editor, &EditorScreen::addFinished);
    QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("addToAlbum")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return added.count() == 1; }, 20000));
    const QString uuid = added.at(0).at(0).toString();
    ASSERT_FALSE(uuid.isEmpty()) << (stack->top() == editor && m.error() ? m.error()->toStdString() : std::string());
    EXPECT_EQ(stack->count(), 1);  // back on the first page
    EXPECT_TRUE(album.calls.join(u',').contains(QStringLiteral("goTo")));

    // A fresh store reads the game from disk and the live game plays it.
    SavedGameStore fresh;
    ASSERT_TRUE(waitFor(fresh.load()).ok());
    const SavedGame* saved = nullptr;
    for (const SavedGame& g : fresh.games())
        if (g.uuid == uuid) saved = &g;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->mapType, SudokuMapType::irregular);
    EXPECT_EQ(saved->adjType, SudokuAdjType::xSudoku);
    ASSERT_TRUE(saved->origin);
    EXPECT_EQ(saved->origin->format, QStringLiteral("camera"));
    PuzzleEngine player;
    player.setMapType(saved->mapType);
    player.setAdjType(saved->adjType);
    std::vector<int> colours(saved->colorMap.begin(), saved->colorMap.end());
    QString why;
    const std::optional<SavedGame> whole = fresh.gameWithHistory(uuid, &why);
    ASSERT_TRUE(whole) << why.toStdString();
    ASSERT_TRUE(player.loadFromBytes(whole->puzzleBytes, colours, {}, &why)) << why.toStdString();
    EXPECT_EQ(player.clueCount(), clueCount);
}

TEST_F(EditorScreens, ACutOffPictureSaysItIsDamaged) {
    show(QSize(390, 844));
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::white);
    for (const char* format : {"JPEG", "PNG"}) {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        photo.save(&b, format);
        bytes.chop(bytes.size() / 3);  // a download or a copy cut short
        auto* s = new GridCropScreen(*context, bytes, &engine);
        stack->push(s, QStringLiteral("crop"));
        ASSERT_TRUE(spinUntil([&] { return s->decoded(); }, 5000)) << format;
        EXPECT_TRUE(s->failed()) << format;
        auto* failure = s->findChild<QLabel*>(QStringLiteral("cropFailure"));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->text(), context->texts().pictureDamaged()) << format;
        stack->pop();
    }
}

TEST_F(EditorScreens, LeavingEnteredWorkAsksFirst) {
    show(QSize(390, 844));
    EditorScreen* editor = openEditor({});
    // Nothing entered: back leaves at once.
    ASSERT_FALSE(editor->holdsUnsavedWork());
    stack->back();
    EXPECT_EQ(stack->top()->objectName(), "home");
    editor = openEditor({});
    editor->model().tapCell(0, false);
    editor->model().setDigit(5);
    ASSERT_TRUE(editor->holdsUnsavedWork());
    EXPECT_TRUE(stack->back());
    auto* sheet = window->findChild<ConfirmSheet*>(QStringLiteral("editorDiscardDialog"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(stack->top(), editor);
    EXPECT_LE(sheet->card()->width(), 390);
    // Enter takes the safe choice: keep editing.
    QPointer<ConfirmSheet> first(sheet);
    QTest::keyClick(sheet, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stack->top(), editor);
    EXPECT_FALSE(first);
    stack->back();
    sheet = window->findChild<ConfirmSheet*>(QStringLiteral("editorDiscardDialog"));
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(stack->top()->objectName(), "home");
}

TEST(CropDecode, DataAfterThePicturesEndIsNoDamage) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray jpeg, png;
    {
        QBuffer b(&jpeg);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly) && picture.save(&b, "JPEG", 85));
        QBuffer c(&png);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly) && picture.save(&c, "PNG"));
    }
    QByteArray noise(1536 * 1024, Qt::Uninitialized);
    quint32 x = 20261218;
    for (char& ch : noise) ch = char((x = x * 1664525u + 1013904223u) >> 24);
    const QByteArray zeros(1536 * 1024, '\0');
    struct Case {
        const char* what;
        QByteArray bytes;
        bool opens;
    };
    const Case cases[] = {
        {"jpeg", jpeg, true},
        {"motion photo: jpeg + 1.5 MB of video", jpeg + noise, true},
        {"jpeg + 1.5 MB of zeros", jpeg + zeros, true},
        {"jpeg + a few bytes of padding", jpeg + QByteArray(7, '\xFF'), true},
        {"png + 1.5 MB", png + noise, true},
        {"jpeg cut off", jpeg.left(jpeg.size() * 2 / 3), false},
        {"jpeg without its last byte", jpeg.chopped(1), false},
        {"png cut off", png.chopped(13), false},
    };
    for (const Case& c : cases) {
        bool incomplete = false;
        const QImage read = crop::decodePicture(c.bytes, &incomplete);
        EXPECT_EQ(!read.isNull(), c.opens) << c.what;
        EXPECT_EQ(incomplete, !c.opens) << c.what;
    }
}

TEST_F(EditorScreens, AMotionPhotoOpensOnTheCropScreen) {
    show(QSize(390, 844));
    QImage picture(600, 800, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray bytes;
    QBuffer b(&bytes);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly) && picture.save(&b, "JPEG", 85));
    QByteArray video(1536 * 1024, Qt::Uninitialized);
    quint32 x = 7;
    for (char& ch : video) ch = char((x = x * 1664525u + 1013904223u) >> 24);
    auto* s = new GridCropScreen(*context, bytes + video, &engine);
    stack->push(s, QStringLiteral("crop"));
    ASSERT_TRUE(spinUntil([&] { return s->decoded(); }, 5000));
    EXPECT_FALSE(s->failed());
}

TEST_F(EditorScreens, CropFailuresLeaveAUsableScreen) {
    show(QSize(390, 844));
    {  // not a picture
        auto* s = new GridCropScreen(*context, QByteArray("not a picture"), &engine);
        stack->push(s, QStringLiteral("crop"));
        ASSERT_TRUE(spinUntil([&] { return s->decoded(); }, 5000));
        EXPECT_TRUE(s->failed());
        auto* failure = s->findChild<QLabel*>(QStringLiteral("cropFailure"));
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->isVisible());
        EXPECT_TRUE(s->findChild<QPushButton*>(QStringLiteral("scanButton"))->isEnabled());
        QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("scanButton")), Qt::LeftButton);
        EXPECT_FALSE(s->busy());
        stack->pop();
    }
    {  // a picture under 27 px: the scan says it could not read, and the screen stays
        const QByteArray png = encodedPicture(QSize(20, 20));
        auto* s = new GridCropScreen(*context, png, &engine);
        stack->push(s, QStringLiteral("crop"));
        ASSERT_TRUE(spinUntil([&] { return s->decoded() && s->cropBox(); }, 5000));
        QSignalSpy done(s, &GridCropScreen::scanFinished);
        s->scan();
        ASSERT_TRUE(spinUntil([&] { return done.count() == 1; }, 5000));
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_FALSE(s->busy());
        EXPECT_TRUE(s->findChild<QPushButton*>(QStringLiteral("scanButton"))->isEnabled());
        EXPECT_EQ(messages->text(), context->texts().gridCropCouldNotRead());
        EXPECT_EQ(stack->top(), s);
    }
}

// The live game keeps the last photo scanned; only the editor of a photo's
// puzzle shows it, not a grid typed in or imported afterwards.
TEST_F(EditorScreens, OnlyAPhotosEditorShowsTheLastScan) {
    show(QSize(390, 844));
    engine.setScanSource(encodedPicture(QSize(60, 80)));
    EditorInputs typed;
    EditorScreen* editor = openEditor(typed);
    EXPECT_FALSE(editor->model().sourceImage());
    EXPECT_FALSE(editor->findChild<SourcePanel*>()->hasPicture());
    stack->back();
    EditorInputs photo;
    photo.origin = PuzzleOrigin::camera;
    editor = openEditor(photo);
    ASSERT_TRUE(editor->model().sourceImage());
    EXPECT_TRUE(editor->findChild<SourcePanel*>()->hasPicture());
    stack->back();
}

TEST_F(EditorScreens, EditorGestures) {
    show(QSize(1280, 800));
    std::array<int, 81> clues{};
    clues[0] = 5;
    EditorScreen* editor = openEditor({clues});
    EditorModel& m = editor->model();
    EditorGridView* grid = editor->grid();
    ASSERT_GT(grid->width(), 200);
    // The very right and bottom edge land in column and row 8.
    EXPECT_EQ(grid->cellAt(QPointF(grid->width(), grid->height())), 80);
    // A first mouse click selects and opens the popup keypad; its key writes the digit.
    QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 10));
    EXPECT_EQ(m.selectedCell(), 10);
    EXPECT_TRUE(m.pointerInput());
    QMenu* pad = editor->openMenu();
    ASSERT_TRUE(pad);
    // The keypad below stays until the popup has been used; a press on one of its
    // keys while the popup is open types that key (the popup takes the press first).
    QWidget* keypad = editor->findChild<QWidget*>(QStringLiteral("editorKeypad"));
    ASSERT_TRUE(keypad->isVisible());
    auto* key4 = keypad->findChild<QPushButton*>(QStringLiteral("key4"));
    const QPoint at = key4->mapToGlobal(key4->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pad->mapFromGlobal(at)), QPointF(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pad, &press);
    EXPECT_EQ(m.clues()[10], 4);
    ASSERT_TRUE(spinUntil([&] { return !pad->isVisible(); }));
    EXPECT_TRUE(keypad->isVisible());
    QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 10));
    pad = editor->openMenu();
    ASSERT_TRUE(pad && pad->isVisible());
    QTest::mouseClick(pad->findChild<QToolButton*>(QStringLiteral("popupKey7")), Qt::LeftButton);
    EXPECT_EQ(m.clues()[10], 7);
    EXPECT_FALSE(keypad->isVisible());
    // A right click erases the clue.
    QTest::mouseClick(grid, Qt::RightButton, {}, cellCentre(grid, 0));
    EXPECT_EQ(m.clues()[0], 0);
    // Undo from the app bar.
    QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("editorUndo")), Qt::LeftButton);
    EXPECT_EQ(m.clues()[0], 5);

    // Irregular: a drag paints one stroke, one undo.
    editor->findChild<EditorToggle*>(QStringLiteral("irregularToggle"))->click();
    ASSERT_TRUE(m.irregular());
    QTest::mouseClick(editor->findChild<QWidget*>(QStringLiteral("chip2")), Qt::LeftButton);
    EXPECT_EQ(m.activeRegion(), 2);
    const int depth = m.undoDepth();
    QTest::mousePress(grid, Qt::LeftButton, {}, cellCentre(grid, 0));
    for (int cell : {1, 2, 11}) {
        QMouseEvent mv(QEvent::MouseMove, QPointF(cellCentre(grid, cell)), grid->mapToGlobal(QPointF(cellCentre(grid, cell))),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &mv);
    }
    QTest::mouseRelease(grid, Qt::LeftButton, {}, cellCentre(grid, 11));
    for (int cell : {0, 1, 2, 11}) EXPECT_EQ(m.groupMap()[size_t(cell)], 2);
    EXPECT_EQ(m.undoDepth(), depth + 1);
    // A right-button sweep over three cells offers to erase them; dismissing erases nothing.
    QTest::mousePress(grid, Qt::RightButton, {}, cellCentre(grid, 0));
    for (int cell : {1, 2}) {
        QMouseEvent mv(QEvent::MouseMove, QPointF(cellCentre(grid, cell)), grid->mapToGlobal(QPointF(cellCentre(grid, cell))),
                       Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(grid, &mv);
    }
    QTest::mouseRelease(grid, Qt::RightButton, {}, cellCentre(grid, 2));
    QMenu* sweep = editor->openMenu();
    ASSERT_TRUE(sweep);
    EXPECT_EQ(m.swept().size(), 3u);
    EXPECT_EQ(sweep->actions().front()->text(), QStringLiteral("Erase all 3 cells"));
    shot(QStringLiteral("editor_sweep_tablet"));
    sweep->close();
    ASSERT_TRUE(spinUntil([&] { return m.swept().empty(); }));
    EXPECT_EQ(m.groupMap()[1], 2);
    // Chosen: erased in one step.
    QTest::mousePress(grid, Qt::RightButton, {}, cellCentre(grid, 0));
    QMouseEvent mv(QEvent::MouseMove, QPointF(cellCentre(grid, 1)), grid->mapToGlobal(QPointF(cellCentre(grid, 1))),
                   Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &mv);
    QTest::mouseRelease(grid, Qt::RightButton, {}, cellCentre(grid, 1));
    ASSERT_TRUE(editor->openMenu());
    editor->openMenu()->actions().front()->trigger();
    editor->openMenu()->close();
    ASSERT_TRUE(spinUntil([&] { return m.groupMap()[1] == -1; }));
    EXPECT_EQ(m.groupMap()[0], -1);
    EXPECT_EQ(m.groupMap()[2], 2);
    // The picture panel opens the picture full screen, magnified up to 8 times.
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        m.attachImage(png);
    }
    auto* panel = editor->findChild<SourcePanel*>();
    ASSERT_TRUE(panel && panel->hasPicture());
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rect().center());
    auto* page = qobject_cast<SourceImagePage*>(stack->top());
    ASSERT_TRUE(page);
    page->view()->setZoom(20, page->view()->rect().center());
    EXPECT_EQ(page->view()->zoom(), 8.0);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("closeSourceImage")), Qt::LeftButton);
    EXPECT_EQ(stack->top(), editor);
    // Adding an unfinished map names the problem.
    editor->addToAlbum();
    ASSERT_TRUE(m.error());
    EXPECT_TRUE(editor->findChild<QLabel*>(QStringLiteral("editorError"))->isVisible());
}

TEST_F(EditorScreens, Screenshots) {
    const PhotoFixture f = loadFixture(QStringLiteral("jigsaw_x_photo"));
    struct Size {
        const char* name;
        QSize size;
    };
    for (const Size& s : {Size{"phone", QSize(390, 844)}, Size{"tablet", QSize(1280, 800)}}) {
        show(s.size);
        const QString suffix = QString::fromLatin1(s.name);
        // Square, a few clues, no picture.
        std::array<int, 81> clues{};
        clues[0] = 3;
        clues[40] = 7;
        EditorScreen* square = openEditor({clues});
        EXPECT_EQ(square->findChild<QWidget*>(QStringLiteral("toggleStrip"))->isVisible(), s.size.width() < 600);
        const QImage shotSquare = window->grab().toImage();
        shot(QStringLiteral("editor_square_") + suffix);
        // The grid is drawn: an empty cell on the board's own paper, as on the play screen.
        EditorGridView* g = square->grid();
        const QPoint inside = g->mapTo(window.get(), cellCentre(g, 1));
        EXPECT_EQ(QColor(shotSquare.pixel(inside)), AppTheme::bg());
        EXPECT_GT(g->width(), s.size.width() < 600 ? 250 : 400);
        stack->pop();
        {
            // A dark scheme's light clues stand on its dark paper, not on white.
            AppTheme::select(QStringLiteral("midnight"));
            EditorScreen* dark = openEditor({clues});
            const QImage shotDark = window->grab().toImage();
            shot(QStringLiteral("editor_square_midnight_") + suffix);
            EditorGridView* dg = dark->grid();
            EXPECT_EQ(QColor(shotDark.pixel(dg->mapTo(window.get(), cellCentre(dg, 1)))), AppTheme::bg());
            EXPECT_LT(AppTheme::bg().lightnessF(), 0.3);
            EXPECT_GT(AppTheme::clueText().lightnessF(), 0.7);
            stack->pop();
            AppTheme::select(QStringLiteral("earthy"));
        }

        // Jigsaw X from a scan, regions mode with a symmetry.
        EditorInputs in;
        in.clues = f.clues;
        in.adjType = SudokuAdjType::xSudoku;
        in.groups = std::vector<int>(f.regions.begin(), f.regions.end());
        in.sourceImage = f.bytes;
        in.title = context->texts().gridCropCheckTitle();
        in.origin = PuzzleOrigin::camera;
        EditorScreen* jig = openEditor(in);
        jig->model().setMode(EditorMode::regions);
        jig->model().setSym(EditorSym::rot180);
        jig->model().setBrush(8);
        shot(QStringLiteral("editor_jigsaw_") + suffix);
        // Colours mode with a region chosen.
        jig->model().setMode(EditorMode::colors);
        jig->model().tapCell(40, false);
        shot(QStringLiteral("editor_colors_") + suffix);
        stack->pop();

        auto* cropScreen = new GridCropScreen(*context, onTable(f.bytes, QSize(1100, 1000), QPoint(150, 90)), &engine);
        stack->push(cropScreen, QStringLiteral("crop"));
        ASSERT_TRUE(spinUntil([&] { return cropScreen->cropBox().has_value(); }, 10000));
        shot(QStringLiteral("crop_") + suffix);
        stack->pop();
    }
}

TEST_F(EditorScreens, ImportScreenOpensTheEditorWithItsParse) {
    installAppParts(*context);
    show(QSize(390, 844));
    const QString text = QStringLiteral("000000010400000000020000000000050407008000300001090000300400200050100000000806000");
    auto* import = new ImportScreen(*context, text);
    stack->push(import, QStringLiteral("import"));
    QCoreApplication::processEvents();
    QPushButton* edit = import->button(ImportScreen::Part::editor);
    ASSERT_TRUE(spinUntil([&] { return edit->isEnabled(); }));
    QTest::mouseClick(edit, Qt::LeftButton);
    EditorScreen* editor = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (editor = qobject_cast<EditorScreen*>(stack->top())) != nullptr; }));
    EXPECT_EQ(editor->model().clueCount(), 17);
    EXPECT_EQ(editor->model().inputs().sourceText, text);
    EXPECT_EQ(editor->model().inputs().origin, PuzzleOrigin::imported);
    importHooks() = ImportHooks{};
}

// The grid stays where it is under the pointer: the first click (the keypad
// gives way to the popup) and the first digit (the line of hints changes)
// move nothing.
TEST_F(EditorScreens, TheGridStaysPutUnderThePointer) {
    for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
        SCOPED_TRACE(size.width());
        show(size);
        EditorScreen* editor = openEditor({});
        EditorGridView* grid = editor->grid();
        const QRect before(grid->mapTo(window.get(), QPoint()), grid->size());
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 10));
        QCoreApplication::processEvents();
        EXPECT_EQ(QRect(grid->mapTo(window.get(), QPoint()), grid->size()), before) << "after the first click";
        if (QMenu* pad = editor->openMenu()) {
            QTest::mouseClick(pad->findChild<QToolButton*>(QStringLiteral("popupKey7")), Qt::LeftButton);
        } else {
            QTest::keyClick(grid, Qt::Key_7);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->model().clues()[10], 7);
        EXPECT_EQ(QRect(grid->mapTo(window.get(), QPoint()), grid->size()), before) << "after the first digit";
        stack->back();
        QCoreApplication::processEvents();
    }
}

// A photo taken sideways and turned upright on the crop screen is the
// editor's source picture the way up the player turned it.
TEST_F(EditorScreens, ATurnedPhotoReachesTheEditorAsTurned) {
    const QByteArray png = encodedPicture(QSize(600, 400));
    show(QSize(390, 844));
    auto* s = new GridCropScreen(*context, png, &engine);
    stack->push(s, QStringLiteral("crop"));
    ASSERT_TRUE(spinUntil([&] { return s->decoded() && s->cropBox(); }, 5000));
    QTest::mouseClick(s->findChild<QToolButton*>(QStringLiteral("rotateRight")), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return s->cropBox().has_value(); }));
    s->scan();
    EditorScreen* editor = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (editor = qobject_cast<EditorScreen*>(stack->top())) != nullptr; }, 10000));
    ASSERT_TRUE(editor->model().sourceImage());
    const QImage source = QImage::fromData(*editor->model().sourceImage());
    EXPECT_EQ(source.size(), QSize(400, 600));
    ASSERT_TRUE(engine.scanSource());
    EXPECT_EQ(*engine.scanSource(), png);  // the report keeps the photo as received
}
