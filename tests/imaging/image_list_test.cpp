// The image list on a real textbase of pictures with Image fields of its
// own and one reached through a Link field: how an entry becomes a file
// (the textbase's folder, counted file series, quotes, the Win3xFileName
// rule, the subfolder, drive letters), the page-count parser, annotation
// keys and relative annotation paths, and a record's list with the
// annotation files the image-annotation table names.
#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "engine/header.h"
#include "engine/records.h"
#include "imaging/image_list.h"
#include "tests/forms/window_fixture.h"
#include "tests/imaging/imaging_fixture.h"

namespace {

using testing_support::TextbaseFixture;

// Follows an image entry from the text in a record to the files it stands for: the entry is
// resolved to a path and a count, expanded into list entries by file or page, and matched by key
// with annotation files. The fixture closes the textbase its base class holds in db and opens a
// pictures textbase there instead, beside a makers textbase that a Link field reaches. Tests then
// put files in the textbase's folder and compare the paths that come back. Program options change
// the results, so they are set before the calls that depend on them.
class ImageList : public formtest::WindowTest {
 protected:
  ImageList() {
    dbCloseTextbase(db);
    EXPECT_TRUE(tb.Create("makers", imgtest::kMakersDefinition));
    EXPECT_TRUE(tb.Create("pics", imgtest::kPicsDefinition));
    EXPECT_EQ(tb.Open(db, 0, "pics", {}, &app), ST_OK);
    app.appOptions->MultiplePageImage = 1;
    folder = tb.folder();
  }
  void Touch(const std::string& name) {
    // Parent folders are made first, so a name such as covers/c.tif works. One byte is enough
    // content where only the file's name and presence matter.
    std::filesystem::create_directories(std::filesystem::path(folder + name).parent_path());
    QFile file(QString::fromStdString(folder + name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }

  // Names are appended to it directly, so it has to end with a slash.
  std::string folder;
};

TEST_F(ImageList, AnEntryBecomesItsFile) {
  // Only the first file of the scan series is made, yet "scan001.tif 3" must give 3: the count
  // comes from the entry, not from the files found. photo.tif is not made either, so its row
  // expects the bare name, with the 3 taken off but not used as a count.
  for (const char* name : {"a.tif", "scan001.tif", "my scan01.tif", "covers/c.tif", "pics/p.tif"}) Touch(name);
  const struct {
    const char* name;
    const char* entry;
    const char* subfolder;
    uint8_t win3x;
    std::string path;
    int32_t count;
    bool drive;
    bool directory;
  } cases[] = {
      {"a bare name in the textbase's folder", "a.tif", "", 0, folder + "a.tif", 1, false, false},
      {"blanks around it", "  a.tif\t", "", 0, folder + "a.tif", 1, false, false},
      {"a counted series", "scan001.tif 3", "", 0, folder + "scan001.tif", 3, false, false},
      {"a count without a digit in the name", "photo.tif 3", "", 0, "photo.tif", 1, false, false},
      {"a quoted name with a blank and a count", "\"my scan01.tif\" 2", "", 0, folder + "my scan01.tif", 2, false,
       false},
      {"the same name unquoted", "my scan01.tif", "", 0, folder + "my scan01.tif", 1, false, false},
      {"Win3xFileName: the first blank ends the name", "a.tif and more", "", 1, folder + "a.tif", 1, false, false},
      {"Win3xFileName with a count", "scan001.tif 3", "", 1, folder + "scan001.tif", 3, false, false},
      {"the subfolder", "c.tif", "covers", 0, folder + "covers/c.tif", 1, false, false},
      {"a drive letter, below the textbase", "C:\\pics\\p.tif", "", 0, folder + "pics/p.tif", 1, true, true},
      {"a relative folder", "pics/p.tif", "", 0, folder + "pics/p.tif", 1, false, true},
      {"nowhere: the name as the entry gives it", "gone.tif", "covers", 0, "gone.tif", 1, false, false},
      {"nowhere: an absolute path as it stands", "/quillon-none/gone.tif", "", 0, "/quillon-none/gone.tif", 1, false,
       true},
      {"nowhere, with a drive: below the textbase", "D:\\none\\gone.tif", "", 0, folder + "none/gone.tif", 1, true,
       true},
  };
  for (const auto& c : cases) {
    // The option is set for each row, as rows with both values share one program context; it is
    // put back after the loop so that the later checks run under the usual rule.
    app.appOptions->Win3xFileName = c.win3x;
    IMAGEPATHREC rec;
    // The header has to be set before the call: it ties the record to the open textbase, whose
    // folder the expected paths start with.
    rec.header = &header();
    ASSERT_TRUE(imgResolveImagePath(c.entry, rec, c.subfolder)) << c.name;
    EXPECT_EQ(rec.Path(), c.path) << c.name;
    EXPECT_EQ(rec.pageCount, c.count) << c.name;
    EXPECT_EQ(rec.driveGiven, c.drive) << c.name;
    EXPECT_EQ(rec.directoryGiven, c.directory) << c.name;
  }
  app.appOptions->Win3xFileName = 0;
  IMAGEPATHREC rec;
  EXPECT_FALSE(imgResolveImagePath("   ", rec, "")) << "blanks only";
  EXPECT_EQ(imgFindImagePath(IMAGEENTRY{"a.tif", folder, "", false}), folder + "a.tif") << "the picture boxes' form";
}

TEST_F(ImageList, ThePageCountParserTakesOneNumberAndNoLetters) {
  // The text is what follows the name in an entry, and 0 means no usable count. A blank ends the
  // number, so " 3 x" gives 3. The bytes C2 A0 are a no-break space in UTF-8: it may trail the
  // number, but with a letter after it the result is 0.
  const struct {
    const char* text;
    int32_t count;
  } cases[] = {
      {" 3", 3}, {" 12 ", 12}, {" (3)", 3}, {" 3a", 0}, {" p3", 0}, {" 3-4", 0},
      {" 3\xC2\xA0x", 0}, {" 3\xC2\xA0", 3}, {" 3 x", 3}, {" ", 0}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(imgParsePageCount(c.text), c.count) << "[" << c.text << "]";
}

TEST_F(ImageList, KeysAndRelativeAnnotationPaths) {
  Touch("Scan.TIF");
  IMAGEPATHREC rec;
  rec.header = &header();
  ASSERT_TRUE(imgResolveImagePath("Scan.TIF", rec, ""));
  EXPECT_EQ(imgMakeAnnotationKey(rec, 0, 1), "scan.tif") << "no folder named: the name only";
  // The last two arguments are the page, counted from 0, and the number of pages. The page goes
  // into the key only when there are several: page 2 of 3 adds <2>, page 0 of 1 adds nothing.
  EXPECT_EQ(imgMakeAnnotationKey(rec, 2, 3), "scan.tif<2>");
  // The annotation file beside the image keeps only its name, in its case.
  std::string beside = folder + "Notes/../Scan.ANN";
  imgMakeAnnotationKey(rec, 0, 1, &beside);
  EXPECT_EQ(beside, folder + "Notes/../Scan.ANN") << "another folder is kept";
  std::string same = folder + "Scan.ANN";
  imgMakeAnnotationKey(rec, 0, 1, &same);
  EXPECT_EQ(same, "Scan.ANN");
  EXPECT_EQ(imgCompleteAnnotationPath(rec, same), folder + "Scan.ANN") << "completed in the textbase's folder";

  IMAGEPATHREC drive;
  drive.header = &header();
  ASSERT_TRUE(imgResolveImagePath("D:\\Img\\A.tif", drive, ""));
  // The key keeps the drive letter in front of the path below the textbase's folder, all in lower
  // case, so the folder is lowered here too.
  EXPECT_EQ(imgMakeAnnotationKey(drive, 0, 1), "d:" + QString::fromStdString(folder).toLower().toStdString() + "img/a.tif");
  std::string whole = "E:/notes/A.ann";
  imgMakeAnnotationKey(drive, 0, 1, &whole);
  EXPECT_EQ(whole, "E:/notes/A.ann") << "a drive named: kept whole";

  IMAGEPATHREC directory;
  directory.header = &header();
  ASSERT_TRUE(imgResolveImagePath("img/a.tif", directory, ""));
  std::string other = "E:/notes/A.ann";
  imgMakeAnnotationKey(directory, 0, 1, &other);
  EXPECT_EQ(other, "E:/notes/A.ann") << "another drive is kept";
}

// A series whose count passes the bound lists its first files up to it
// and says so; one within the bound is listed whole and says nothing.
TEST_F(ImageList, ASeriesIsListedUpToItsBound) {
  // Only the first file exists; the rest of the series is listed by counting up its name. From
  // 001, the 10,000th name is red10000.png: the number outgrows its three digits.
  ASSERT_TRUE(imgtest::WritePng(folder + "red001.png", imgtest::Filled(8, 8, Qt::red)));
  const struct {
    const char* entry;
    int32_t listed;
    std::string note;
  } cases[] = {
      {"red001.png 3", 3, ""},
      {"red001.png 2000000000", kImgMaxSeries,
       "Image entry 'red001.png 2000000000' names a series longer than can be shown (count: 2000000000); shown: the "
       "first 10000."},
  };
  for (const auto& c : cases) {
    IMAGELIST list;
    list.open = true;
    EXPECT_EQ(imgAddEntryImages(db, list, c.entry, &header(), 2, 0, ""), c.listed) << c.entry;
    EXPECT_EQ(list.note, c.note) << c.entry;
    ASSERT_EQ(list.Count(), c.listed) << c.entry;
    EXPECT_EQ(list.entries.front().imagePath, folder + "red001.png") << c.entry;
    EXPECT_EQ(list.entries.back().imagePath, folder + (c.listed == 3 ? "red003.png" : "red10000.png")) << c.entry;
  }
}

TEST_F(ImageList, ARecordListsItsOwnAndLinkedImagesWithTheirAnnotations) {
  ASSERT_TRUE(imgtest::WriteTiffPages(folder + "three.tif", 3, 20, 10));
  std::filesystem::create_directories(folder + "logos");
  std::filesystem::create_directories(folder + "hidden");
  for (const char* name : {"scan001.png", "scan002.png", "scan003.png", "logos/logo.png", "hidden/secret.png"})
    ASSERT_TRUE(imgtest::WritePng(folder + name, imgtest::Filled(8, 8, Qt::blue)));
  CDBCtx makers;
  ASSERT_EQ(tb.Open(makers, 0, "makers", {}, &app), ST_OK);
  TextbaseFixture::Write(makers, {{"Code", "ACME"}, {"Logo", "logos/logo.png"}});
  dbCloseTextbase(makers);
  // The byte 1F separates two entries of one field. "acme" must find the maker written as "ACME",
  // so the link ignores case, and secret.png is found through the folder named in the record's
  // Folder field.
  const int32_t recno = TextbaseFixture::Write(
      db, {{"Title", "Scans"}, {"Scan", "three.tif\x1F" "scan001.png 3"}, {"Maker", "acme"}, {"Photo", "secret.png"},
           {"Folder", "hidden"}});
  // The first page of three.tif has an annotation file in the table.
  ASSERT_EQ(header().Database().IATableAdd("three.tif<0>", "three-0.ann"), ST_OK);

  IMAGELIST list;
  list.open = true;
  // Three pages of the TIFF, three files of the series, the photo and the linked logo make 8.
  EXPECT_EQ(imgLoadRecordImages(db, list, recno), 8);
  const struct {
    uint16_t field;
    uint16_t link;
    std::string path;
    int32_t page;
    int32_t pages;
  } expected[] = {
      {2, 0, folder + "three.tif", 0, 3},          {2, 0, folder + "three.tif", 1, 3},
      {2, 0, folder + "three.tif", 2, 3},          {2, 0, folder + "scan001.png", 0, 1},
      {2, 0, folder + "scan002.png", 0, 1},        {2, 0, folder + "scan003.png", 0, 1},
      {5, 0, folder + "hidden/secret.png", 0, 1},  {2, 4, folder + "logos/logo.png", 0, 1},
  };
  for (int32_t i = 0; i < 8; ++i) {
    IMAGELISTENTRY entry;
    ASSERT_TRUE(imgReadListEntry(list, i, entry));
    EXPECT_EQ(entry.field, expected[i].field) << i;
    EXPECT_EQ(entry.linkField, expected[i].link) << i;
    EXPECT_EQ(entry.imagePath, expected[i].path) << i;
    EXPECT_EQ(entry.page, expected[i].page) << i;
    EXPECT_EQ(entry.pageCount, expected[i].pages) << i;
    // The table's key names page 0 alone, so the other two pages get no annotation file. The
    // relative name stored there comes back completed with the textbase's folder.
    EXPECT_EQ(entry.annotationPath, i == 0 ? folder + "three-0.ann" : "") << i;
  }
  IMAGELISTENTRY past;
  EXPECT_FALSE(imgReadListEntry(list, 8, past));
  EXPECT_FALSE(db.ErrorDesc().Pending());

  // Without multi-page images a file is one entry, its key without a page.
  app.appOptions->MultiplePageImage = 0;
  imgResetImageList(list);
  // The TIFF now counts once, so 1 + 3 + 1 + 1 gives 6.
  EXPECT_EQ(imgLoadRecordImages(db, list, recno), 6);
  EXPECT_EQ(list.entries[0].pageCount, 1);
  EXPECT_EQ(list.entries[0].annotationPath, "") << "the key has no page now";

  // Copies go between windows of different kinds only; the chosen pairs.
  IMAGELIST copy;
  EXPECT_EQ(imgCopyImageList(copy, 136, list, 136), 0);
  EXPECT_EQ(imgCopyImageList(copy, 137, list, 136), 6);
  // Each pair is a field and the link field it is reached through, 0 for the record's own, so
  // field 2 can be chosen directly and through link 4 separately.
  EXPECT_TRUE(imgIsFieldSelected({{2, 0}, {2, 4}}, 2, 4));
  EXPECT_FALSE(imgIsFieldSelected({{2, 0}, {2, 4}}, 5, 0));
}

}  // namespace
