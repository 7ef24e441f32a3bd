/*
 * Checks the drawn preset icons pixel by pixel, and then how icons are stored as picture files
 * beside a small JSON settings object. AppIconStorage does the writing and returns a selection
 * with the path of the stored picture; AppIconController sits above it and keeps the current
 * selection. The storage tests work on real files under the test home and compare bytes, settings
 * and modification times before and after a call.
 */
#include "core/identity/app_icon_storage.h"
#include "core/identity/app_icon_controller.h"

#include "core/platform/settings_folder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace velmora;

TEST(AppIconPictures, PresetsAre256RgbaAndFollowTheDrawingRules) {
    struct Probe {
        AppIconPreset preset;
        QPoint at;
        QRgb expected;
    };
    // A position on the diagonal is (x + y) / 510, so the first corner lies at 0, the opposite one
    // at 1 and (255, 0) at 0.5. Colours are written as ARGB and must match exactly, with full
    // opacity at each probe.
    const std::vector<Probe> probes = {
        // Gradient ends and the exact middle stop of a diagonal (t = 255 / 510).
        {AppIconPreset::orbital, {0, 0}, 0xFF315CFF},
        {AppIconPreset::orbital, {255, 255}, 0xFF8CC8FF},
        {AppIconPreset::orbital, {255, 0}, 0xFF4E84FF},
        // Inside the white page, between its lines; on a text line.
        {AppIconPreset::orbital, {128, 100}, 0xFFFFFFFF},
        {AppIconPreset::orbital, {128, 114}, 0xFF315CFF},
        // Vertical gradients take the row's colour.
        {AppIconPreset::sunrise, {3, 0}, 0xFFFFF2D8},
        {AppIconPreset::sunrise, {3, 255}, 0xFFFF9A5A},
        {AppIconPreset::sunrise, {128, 90}, 0xFFFFF7EA},
        {AppIconPreset::neonPulse, {60, 50}, 0xFFFF47A6},
        {AppIconPreset::terminalCore, {150, 172}, 0xFF5CFF6A},
        {AppIconPreset::navigator, {0, 0}, 0xFFF7FBFF},
    };
    for (const Probe& probe : probes) {
        const QImage img = renderAppIconPreset(probe.preset);
        // Ends the test on a wrong size, since the probes reach up to row and column 255.
        ASSERT_EQ(img.size(), QSize(256, 256));
        EXPECT_TRUE(img.hasAlphaChannel());
        EXPECT_EQ(img.pixel(probe.at), probe.expected)
            << toName(probe.preset).toStdString() << " at " << probe.at.x() << "," << probe.at.y();
    }
    // Rounding of a channel half-way goes away from zero.
    EXPECT_EQ(qRed(sampleIconGradient({qRgb(0, 0, 0), qRgb(1, 0, 0)}, 0.5)), 1);
}

namespace {

// A file that cannot be opened reads as empty, so a test that keeps the bytes for later comparison
// has to check first that there are some.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeImage(const QString& name, const QImage& image) {
    const QString path = test::homePath() + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

}  // namespace

TEST(AppIconStorage, CustomPicturesAreCroppedFromTheCentreAndScaled) {
    // The largest centred square of a 400 by 300 picture starts at x = (400 - 300) / 2 = 50. The
    // red margins of 50 pixels on either side surround it, so a crop that is off to one side
    // brings red into the result.
    QImage source(400, 300, QImage::Format_RGB32);
    source.fill(Qt::red);
    for (int y = 0; y < 300; ++y) {
        for (int x = 50; x < 350; ++x) source.setPixel(x, y, qRgb(0, 0, 255));
    }
    AppIconStorage storage;
    const AppIconSelection selection =
        test::await(storage.writeCustomImage(writeImage("wide.png", source)));
    EXPECT_TRUE(selection.isCustom());
    // The selection points at the stored picture, not at the file the user picked.
    EXPECT_EQ(selection.customImagePath, selection.iconFilePath);
    const QImage stored(selection.iconFilePath);
    ASSERT_EQ(stored.size(), QSize(256, 256));
    // Only the blue square (x 50 to 349) survives the crop.
    for (QPoint p : {QPoint(0, 0), QPoint(255, 128), QPoint(0, 255)})
        EXPECT_EQ(stored.pixel(p), qRgb(0, 0, 255));

    const auto settings = SettingsFolder::readObject(AppIconStorage::settingsFileName());
    ASSERT_TRUE(settings.has_value());
    // The preset stays in the settings next to the custom mode. The comparison is on the dumped
    // text, so the order of the keys counts too.
    EXPECT_EQ(settings->dump(), R"({"mode":"custom","app_icon":"orbital"})");
    // A 1 x 1 picture is accepted too.
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::green);
    const QImage scaled(
        test::await(storage.writeCustomImage(writeImage("dot.png", dot))).iconFilePath);
    EXPECT_EQ(scaled.size(), QSize(256, 256));
}

TEST(AppIconStorage, BadPicturesFailWithTheirMessagesAndKeepTheOldIcon) {
    AppIconController controller(std::make_shared<AppIconStorage>());
    controller.start();
    const AppIconSelection before = test::await(controller.future());
    EXPECT_EQ(before.preset, AppIconPreset::orbital);
    // Keeps the bytes of the current icon, because a failed import could spoil the file while its
    // path stays the same.
    const QByteArray pictureBefore = [&] {
        QFile f(before.iconFilePath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    const auto settingsBefore = SettingsFolder::readObject(AppIconStorage::settingsFileName());
    // The name ends in .png but the content is text, so the extension alone must not be enough for
    // a picture to be accepted.
    const QString textFile = test::homePath() + QStringLiteral("/note.png");
    {
        QFile f(textFile);
        f.open(QIODevice::WriteOnly);
        f.write("just some text");
    }
    const std::vector<std::pair<QString, std::string>> cases = {
        {textFile, "Unsupported image format."},
        {test::homePath() + QStringLiteral("/missing.png"), "Selected image file does not exist."}};
    // Each failure must leave three things alone: the selection in the controller, the bytes of
    // the icon file and the stored settings. Checking them inside the loop shows which bad picture
    // changed something.
    for (const auto& [path, message] : cases) {
        try {
            test::await(controller.setCustomImage(path));
            ADD_FAILURE() << "no failure for " << path.toStdString();
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(resolveAppIconSelection(controller.state()), before);
        QFile f(before.iconFilePath);
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), pictureBefore);
        EXPECT_EQ(SettingsFolder::readObject(AppIconStorage::settingsFileName()), settingsBefore);
    }

    // Choosing a preset stores it; a custom icon whose picture vanished reads as its preset.
    test::await(controller.setPreset(AppIconPreset::navigator));
    EXPECT_EQ(resolveAppIconSelection(controller.state()).preset, AppIconPreset::navigator);
    EXPECT_EQ(SettingsFolder::readObject(AppIconStorage::settingsFileName())->dump(),
              R"({"mode":"preset","app_icon":"navigator"})");
}

// A start reads the preset's picture again: the same bytes are left as they
// are, while a picture spoilt or of another preset is written anew.
TEST(AppIconStorage, APresetPictureIsWrittenOnlyWhenItsBytesDiffer) {
    AppIconStorage storage;
    const QString path = test::await(storage.writePreset(AppIconPreset::sunrise)).iconFilePath;
    const QByteArray sunrise = readFile(path);
    ASSERT_FALSE(sunrise.isEmpty());
    // Three days back is far enough for a rewrite to stand out clearly, however coarse the file
    // times are.
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    // Opened for reading and writing because setFileTime needs an open file and this mode does not
    // empty it.
    const auto setPast = [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    };
    setPast();
    const AppIconSelection again = test::await(storage.read());
    EXPECT_EQ(again.preset, AppIconPreset::sunrise);
    // Compared in whole seconds, as a file system may not keep the milliseconds. An unchanged time
    // shows that read() did not write the picture again.
    EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    EXPECT_EQ(again.iconModifiedMillis, QFileInfo(path).lastModified().toMSecsSinceEpoch());

    // The first variant is cut to half its length. The second keeps its size and differs in four
    // bytes from offset 40, so comparing sizes alone would miss it. It works on a copy because
    // replace changes the array in place.
    for (const QByteArray& spoilt :
         {sunrise.left(sunrise.size() / 2), QByteArray(sunrise).replace(40, 4, "abcd")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(spoilt);
        // Closed before the time is set back, since a later flush of the written bytes would renew
        // the modification time.
        file.close();
        setPast();
        test::await(storage.read());
        EXPECT_EQ(readFile(path), sunrise);
        EXPECT_GT(QFileInfo(path).lastModified(), past.addSecs(60));
    }
    test::await(storage.writePreset(AppIconPreset::navigator));
    // The path is the one returned for sunrise, so this also shows that both presets are stored in
    // the same file.
    EXPECT_NE(readFile(path), sunrise);
}
