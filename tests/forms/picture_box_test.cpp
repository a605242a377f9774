// The picture box in real form windows (fixed metrics, 96 pixels per inch)
// with images the tests write: a file source fitted or at its own size and
// not read twice, a field source on the books textbase, an unreadable file,
// the design surface's placeholder, the layout snapshot, printing into an
// image, and its names and defaults; a picture the imaging layer refuses
// told in the box's place and not read again.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <filesystem>

#include "forms/box_list.h"
#include "forms/boxes/picture_box.h"
#include "forms/form_units.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

// The tests compare this colour exactly after a trip through a PNG file, which works because PNG
// loses nothing.
const QColor kRed(220, 20, 20);

// Sizes are in 1/100 inch, so the default 100 x 100 comes to 96 x 96 pixels at the fixture's 96
// pixels per inch.
BOXDEF PictureDef(const std::string& file, int16_t width = 100, int16_t height = 100) {
  return PictureBoxDef(file, width, height);
}

// The constructor writes the image files, Show opens a form on them, and At and CentreOf look at
// the result. The pointers At gives belong to the helper's box list, so a test has to hold on to
// the helper for as long as it uses them.
class PictureBox : public ViewTest {
 protected:
  // The checks here are EXPECT, since the ASSERT macros return from the function and cannot be
  // used in a constructor. The red image is twice as wide as high, so that a fit that ignored its
  // shape would show in the numbers.
  PictureBox() {
    red = tb.dir().file("red.png");
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(kRed);
    EXPECT_TRUE(image.save(QString::fromStdString(red)));
    broken = tb.dir().file("broken.png");
    QFile file(QString::fromStdString(broken));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The first four bytes are those of a real PNG signature and the rest is not, so the file
    // opens but cannot be decoded. The bytes are surely on disk once the QFile goes out of scope
    // at the constructor's end, before a test body runs.
    file.write("\x89PNG not really");
  }

  // Record numbers count from 1 and the position handed along with them from 0, hence recno - 1.
  // The boxes keep the order of the list, which is the order At counts in.
  std::unique_ptr<CPersistentViewHelper> Show(std::vector<BOXDEF> boxes, int32_t recno = 1) {
    auto helper = ViewHelper();
    FORMDEF def = EmptyForm();
    def.recordBoxes = std::move(boxes);
    Open(*helper, def);
    EXPECT_EQ(helper->ShowRecord(recno, recno - 1, false), 0);
    Pump();
    return helper;
  }
  // Gives null when the box at that place is not a picture box.
  static CPictureBox* At(CFormWindowViewHelper& helper, size_t n) {
    return dynamic_cast<CPictureBox*>(helper.Context().recordBoxes.At(n));
  }
  // Grabbing renders the widget into a pixmap of its own, so the colour is what the box paints and
  // not what happens to be on the screen.
  static QColor CentreOf(QWidget* widget) {
    const QImage shot = widget->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
  }

  std::string red;
  std::string broken;
};

TEST_F(PictureBox, AFileIsFittedKeepingItsShapeOrTakesItsOwnSize) {
  BOXDEF own = PictureDef(red);
  // Only this flag sets the two boxes apart: both ask for 100 x 100 and name the same file.
  own.m_items[0].itemFlags |= PICF_SIZE_TO_IMAGE;
  auto helper = Show({PictureDef(red), own});
  CPictureBox* fitted = At(*helper, 0);
  CPictureBox* sized = At(*helper, 1);
  ASSERT_TRUE(fitted->IsImageLoaded());
  EXPECT_FALSE(fitted->IsHidden());
  EXPECT_EQ(fitted->ImageWidth(), 40);
  EXPECT_EQ(fitted->ImageHeight(), 20);
  // One inch square (96 pixels): the 2:1 image takes its width.
  EXPECT_EQ(fitted->m_contentsRect, (RECT{0, 0, 96, 48}));
  EXPECT_EQ(fitted->CanResize(), 1);
  EXPECT_EQ(sized->m_contentsRect, (RECT{0, 0, 40, 20}));
  EXPECT_EQ(sized->m_boxRect.Height(), 20);
  // 40 pixels * 100 / 96 is 41.67, stored rounded as 42.
  EXPECT_EQ(sized->m_width, 42) << "a file's picture stores the size it took (40 pixels in 1/100 inch)";
  EXPECT_EQ(sized->CanResize(), 0);
  EXPECT_EQ(CentreOf(fitted->GetWidget()), kRed);

  // The same file is not read again, on a refresh or the next record.
  const int32_t handle = fitted->ImageHandle();
  // Both are compared afterwards: the handle shows that the box kept its image, the count that no
  // further one was loaded beside it.
  const size_t loaded = imgLoadedCount();
  fitted->Refresh();
  ASSERT_EQ(helper->ShowRecord(2, 1, false), 0);
  EXPECT_EQ(fitted->ImageHandle(), handle);
  EXPECT_EQ(imgLoadedCount(), loaded);
  EXPECT_TRUE(fitted->IsImageLoaded());
}

TEST_F(PictureBox, AFieldNamesTheImageOfEachRecord) {
  // These two become records 4 and 5, after the three the books textbase starts with. The second
  // entry names a file that is never written, so an image can only come from the first.
  testing_support::TextbaseFixture::Write(db, {{"Title", "Pictured"}, {"Notes", red + "\x1F" "second.png"}});
  testing_support::TextbaseFixture::Write(db, {{"Title", "Broken"}, {"Notes", broken}});
  BOXDEF box = PictureDef("");
  box.m_items[0].type = ITEM_FIELD;
  // Field 4 is Notes, the field the two records above were given their paths in.
  box.m_items[0].field = 4;
  auto helper = Show({box}, 4);
  CPictureBox* picture = At(*helper, 0);
  EXPECT_EQ(picture->GetSourceKind(), ITEM_FIELD);
  ASSERT_TRUE(picture->IsImageLoaded()) << "the first entry names the file";
  EXPECT_EQ(picture->ImagePath(), red);
  EXPECT_FALSE(picture->IsHidden());
  EXPECT_EQ(picture->m_width, 100) << "a field's picture keeps its stored size";

  // A record without a value hides the box; one whose file cannot be read
  // tells it in the box's place, with nothing loaded and nothing pending.
  ASSERT_EQ(helper->ShowRecord(1, 0, false), 0);
  Pump();
  EXPECT_TRUE(picture->IsHidden());
  ASSERT_EQ(helper->ShowRecord(5, 0, false), 0);
  Pump();
  EXPECT_FALSE(picture->IsHidden());
  EXPECT_FALSE(picture->IsImageLoaded());
  EXPECT_EQ(picture->ImageHandle(), kNoImage);
  EXPECT_EQ(picture->ImagePath(), broken);
  EXPECT_NE(picture->LoadError().find("'" + broken + "'"), std::string::npos) << picture->LoadError();
  // The failure is the box's own to tell: left pending on the textbase, it would be taken for an
  // error of whatever runs next.
  EXPECT_FALSE(db.ErrorDesc().Pending());
  // Back from the unreadable file to the good one: the failure must not stick to the box.
  ASSERT_EQ(helper->ShowRecord(4, 3, false), 0);
  Pump();
  EXPECT_FALSE(picture->IsHidden());
  EXPECT_TRUE(picture->IsImageLoaded());
  std::string described;
  picture->GetDescription(described);
  EXPECT_EQ(described, "<picture=Notes>");
}

TEST_F(PictureBox, AnImageFieldOfALinkedTextbaseIsLookedForBesideThatTextbase) {
  // The publishers keep their logos in the folder their own image-folder
  // field names; the shelf reaches them through its Publisher field.
  using testing_support::TextbaseFixture;
  ASSERT_TRUE(tb.Create("publishers", "[textbase]\nformat=1\nimage-field=3\n"
                                      "[field 1]\nname=Code\ntype=1\nindex=0x1b\n"
                                      "[field 2]\nname=Logo\ntype=1\nindex=0x300\n"
                                      "[field 3]\nname=Folder\ntype=1\nindex=0x300\n"));
  CDBCtx publishers;
  ASSERT_EQ(tb.Open(publishers, 0, "publishers", {}, &app), ST_OK);
  TextbaseFixture::Write(publishers, {{"Code", "PEN"}, {"Logo", "logo.png"}, {"Folder", "logos"}});
  dbCloseTextbase(publishers);
  std::filesystem::create_directories(tb.dir().file("logos"));
  const std::string logo = tb.dir().file("logos") + "/logo.png";
  ASSERT_TRUE(std::filesystem::copy_file(red, logo));
  // The record set was made on the textbase about to be closed, so it goes first; a new one is
  // made below once the shelf is open.
  doc.set.reset();
  dbCloseTextbase(db);
  ASSERT_TRUE(tb.Create("shelf", "[textbase]\nformat=1\n[field 1]\nname=Title\ntype=1\nindex=0x31b\n"
                                 "[field 2]\nname=Publisher\ntype=9\nindex=0x1b\n"
                                 "link-textbase=publishers\nlink-folder=\nlink-field=1\n"));
  ASSERT_EQ(tb.Open(db, 0, "shelf", {}, &app), ST_OK);
  // The code is stored as PEN and named here as pen, so the link has to be found without regard to
  // case.
  TextbaseFixture::Write(db, {{"Title", "Dune"}, {"Publisher", "pen"}});
  TextbaseFixture::Write(db, {{"Title", "Emma"}});
  doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2}), nullptr, nullptr);

  BOXDEF box = PictureDef("");
  box.m_items[0].type = ITEM_FIELD;
  // Field 2 is the shelf's Publisher, the link; linkField 2 is Logo, counted in the publishers
  // textbase.
  box.m_items[0].field = 2;
  box.m_items[0].linkField = 2;
  auto helper = Show({box}, 1);
  CPictureBox* picture = At(*helper, 0);
  ASSERT_TRUE(picture->IsImageLoaded());
  // The path is put together from the linked record's Folder and Logo values, under the folder the
  // textbases lie in.
  EXPECT_EQ(picture->ImagePath(), logo);
  EXPECT_FALSE(picture->IsHidden());
  // A record without a linked record has no image.
  ASSERT_EQ(helper->ShowRecord(2, 1, false), 0);
  EXPECT_TRUE(picture->IsHidden());
  EXPECT_FALSE(db.ErrorDesc().Pending());
}

// A PNG file whose header claims 40000 x 40000 pixels, and whose data is
// none: the imaging layer refuses it from the header.
void WriteHugeHeader(const std::string& path) {
  QByteArray file("\x89PNG\r\n\x1a\n", 8);
  // PNG numbers are big-endian: 40000 is 0x9C40 and goes out as 00 00 9C 40.
  const auto put32 = [&](uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) file.append(static_cast<char>((value >> shift) & 0xFF));
  };
  // A chunk is its data's length, its type, the data and a checksum. The length counts the data
  // alone, while the checksum covers type and data. It is computed properly so that the file is
  // refused for its size and not as damaged.
  const auto chunk = [&](const char* type, const QByteArray& data) {
    put32(static_cast<uint32_t>(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    file += body;
    put32(static_cast<uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  QByteArray header;
  for (const uint32_t side : {40000u, 40000u})
    for (int shift = 24; shift >= 0; shift -= 8) header.append(static_cast<char>((side >> shift) & 0xFF));
  // The length is given because the bytes after the first are zeros, at which a plain literal
  // would end.
  header.append(QByteArray("\x01\x00\x00\x00\x00", 5));  // one-bit gray, not interlaced
  chunk("IHDR", header);
  chunk("IDAT", QByteArray());
  chunk("IEND", QByteArray());
  QFile out(QString::fromStdString(path));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(file);
}

TEST_F(PictureBox, ARefusedPictureIsToldInItsPlaceAndNotReadAgain) {
  const std::string huge = tb.dir().file("huge.png");
  // An ASSERT that fails in WriteHugeHeader returns from that function only; this wrapper ends the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(WriteHugeHeader(huge));
  auto helper = Show({PictureDef(huge), PictureDef(broken)});
  CPictureBox* refused = At(*helper, 0);
  EXPECT_FALSE(refused->IsHidden()) << "it keeps its place to tell why";
  EXPECT_FALSE(refused->IsImageLoaded());
  EXPECT_EQ(refused->LoadError(),
            "Image file '" + huge + "' is too large to show: it has more pixels than a picture may.");
  EXPECT_EQ(refused->ImagePath(), huge);
  EXPECT_FALSE(At(*helper, 1)->IsHidden()) << "a damaged file is told in its box too";
  EXPECT_NE(At(*helper, 1)->LoadError().find("'" + broken + "'"), std::string::npos) << At(*helper, 1)->LoadError();
  const QImage shot = refused->GetWidget()->grab().toImage();
  int marked = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) marked += shot.pixelColor(x, y) != QColor(192, 192, 192);
  EXPECT_GT(marked, 0) << "the text is drawn on the empty box";
  // Gone now, the file is not looked at again on a refresh: the box still
  // tells what it was refused for.
  std::filesystem::remove(huge);
  refused->Refresh();
  EXPECT_FALSE(refused->IsHidden());
  EXPECT_NE(refused->LoadError().find("too large"), std::string::npos) << refused->LoadError();
}

TEST_F(PictureBox, ADesignSurfaceShowsThePlaceholderWhereThereIsNoImage) {
  // The placeholder lies in the program's folder.
  const std::string program = tb.dir().file("program");
  std::filesystem::create_directories(program);
  // Eight pixels wide and not 40, so that the width alone tells the placeholder from the red
  // image.
  QImage placeholder(8, 8, QImage::Format_RGB32);
  placeholder.fill(Qt::blue);
  ASSERT_TRUE(placeholder.save(QString::fromStdString(program + "/MTImage.bmp"), "BMP"));
  app.programDir = program;
  auto helper = Show({PictureDef(""), PictureDef(broken)});
  CPictureBox* empty = At(*helper, 0);
  CPictureBox* unreadable = At(*helper, 1);
  EXPECT_TRUE(empty->IsHidden()) << "at run time an empty picture takes no room";
  EXPECT_FALSE(unreadable->LoadError().empty()) << "and an unreadable one tells why";
  EXPECT_EQ(empty->HasContentDefinition(), 0);

  // Both boxes were opened as run-time boxes and are turned into design ones here. The flag has to
  // be set before the refresh, which is what chooses the image anew.
  for (CPictureBox* box : {empty, unreadable}) {
    box->m_interaction |= BOXI_DISPLAY_ONLY;
    box->SetHidden(false);
    box->Refresh();
    EXPECT_TRUE(box->UsesPlaceholder());
    EXPECT_TRUE(box->IsImageLoaded());
    EXPECT_EQ(box->ImagePath(), program + "/MTImage.bmp");
    EXPECT_FALSE(box->IsHidden());
    EXPECT_EQ(box->ImageWidth(), 8);
  }
}

TEST_F(PictureBox, TheSnapshotBringsTheImageBack) {
  auto helper = Show({PictureDef(red), PictureDef("")});
  CPictureBox* shown = At(*helper, 0);
  // The path's length is part of the size, so a path of 20 bytes makes a record of 72.
  ASSERT_EQ(shown->GetSnapshotSize(), 52 + red.size());
  std::vector<uint8_t> record(shown->GetSnapshotSize());
  ASSERT_EQ(shown->SaveSnapshot(record), 1);
  EXPECT_EQ(At(*helper, 1)->GetSnapshotSize(), 51u) << "a hidden picture keeps no path";

  // This box had no file and no image, so whatever it shows after the restore came from the
  // record.
  CPictureBox* other = At(*helper, 1);
  ASSERT_EQ(other->RestoreSnapshot(record), 1);
  Pump();
  EXPECT_TRUE(other->IsImageLoaded());
  EXPECT_EQ(other->ImagePath(), red);
  EXPECT_EQ(other->ImageWidth(), 40);
  // The restored box loads an image of its own and does not share the handle of the box the record
  // was taken from.
  EXPECT_NE(other->ImageHandle(), shown->ImageHandle());
}

TEST_F(PictureBox, PrintsIntoAnImageOnceWithinThePage) {
  auto helper = Show({PictureDef(red)});
  CPictureBox* box = At(*helper, 0);
  // The output rectangles have to be computed before they are asked for, and the state set to
  // pending before the box takes part in any page.
  box->ComputeOutputRects();
  RECT at{};
  box->GetContentsOutputRect(at);
  ASSERT_EQ(at.Width(), 96);
  ASSERT_EQ(at.Height(), 48);
  box->SetOutputState(OUTPUT_PENDING);
  EXPECT_EQ(box->GetPrintParticipation(at.bottom + 1, at.bottom + 500), 0) << "a page below it";
  EXPECT_EQ(box->GetPrintParticipation(0, at.top - 1), 0) << "a page above it";
  EXPECT_EQ(box->IsPrintDone(), 0);

  QImage page(200, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  // The 10 and 20 shift the drawing on the page, which is why the pixels checked below add them to
  // the box's own place.
  EXPECT_EQ(box->RenderPage(painter, 10, 20, 0, 200, 1), 0);
  painter.end();
  EXPECT_EQ(page.pixelColor(at.left + 10 + 48, at.top + 20 + 24), kRed);
  // The picture is 48 pixels high, so 60 below its top is 12 past its end.
  EXPECT_EQ(page.pixelColor(at.left + 10 + 48, at.top + 20 + 60), QColor(Qt::white)) << "below the picture";
  EXPECT_EQ(box->GetOutputState(), OUTPUT_DONE);
  EXPECT_EQ(box->IsPrintDone(), 1);
  EXPECT_EQ(box->IsRenderingSlice(), 0);
  EXPECT_EQ(box->GetPrintParticipation(0, 200), 0) << "printed once";
}

TEST_F(PictureBox, NamesDefaultsAndTheSourceInTheDesigners) {
  auto helper = Show({});
  // The units are set before the defaults are applied, since the default size is worked out in
  // them: 25.4 mm is 254 tenths.
  helper->m_horizontalUnits = UNIT_MM_10;
  helper->m_verticalUnits = UNIT_MM_10;
  auto box = helper->CreateBox(BOXK_PICTURE);
  auto* picture = dynamic_cast<CPictureBox*>(box.get());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetKindNameId(), 33177);
  EXPECT_EQ(picture->GetKindPartSize(), 0u);
  picture->ApplyFormDefaults(0);
  EXPECT_EQ(picture->m_width, 254) << "one inch in tenths of a millimetre";
  EXPECT_EQ(picture->m_height, 254);

  // No such file exists and none is needed: the description takes the last part of the path and
  // leaves the folders out.
  picture->SetFileName("/some/where/photo.jpg");
  std::string described;
  picture->GetDescription(described);
  EXPECT_EQ(described, "<picture=\"photo.jpg\">");
  picture->SetFileName("");
  described.clear();
  picture->GetDescription(described);
  EXPECT_EQ(described, "<picture=\"\">");

  // A field picture brought into a query-screen designer names a file.
  picture->SetSourceKind(ITEM_FIELD);
  picture->SetField(4, 0);
  // The field item is replaced and not added to: one item is left, of the text kind, with no file
  // named yet.
  picture->AdaptToViewKind(KIND_QUERY_DESIGNER);
  EXPECT_EQ(picture->GetSourceKind(), ITEM_TEXT);
  EXPECT_EQ(picture->GetFileName(), "");
  EXPECT_EQ(picture->m_items.size(), 1u);
}

}  // namespace
}  // namespace formtest
