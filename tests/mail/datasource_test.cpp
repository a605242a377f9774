/*
 * Runs the buffer, file, mapped file and memory sources through the calls they share: open, read,
 * write, seek, find and clone. Open's argument decides what happens to the content: 0 reads it, 1
 * starts it anew and 2 appends to it. The tests therefore write, close or reopen, and then read
 * back through the same source, a clone or the file on disk. Text lines end in CR LF, which
 * WriteLine adds but leaves out of its answer.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mail/datasource.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Takes each line by the length ReadLine answers. Zero and negative answers both end the loop, so
// an error looks like the end of the content.
std::vector<std::string> readLines(CUT_DataSource& source, size_t size) {
  std::vector<std::string> lines;
  std::vector<char> out(size);
  long got;
  while ((got = source.ReadLine(out.data(), size)) > 0) lines.emplace_back(out.data(), static_cast<size_t>(got));
  return lines;
}

// The same text read line by line through each kind of source.
TEST(MailDataSources, ReadLineOfEachSource) {
  TempDir dir;
  // The size is the room given to ReadLine and includes the terminator: with 6, "abcdef" comes as
  // "abcde" and then "f\r\n". There are two expected lists because a lone CR ends a line in the
  // buffer, map and memory sources but not in the file source.
  struct Case {
    std::string text;
    size_t size;
    std::vector<std::string> buffer;  // buffer and map sources
    std::vector<std::string> file;
  };
  const std::string long1500(1500, 'a');
  // A lone LF ends no line in these sources, so "one\ntwo\n" comes back whole.
  const std::vector<Case> cases = {
      {"one\r\ntwo\r\n", 100, {"one\r\n", "two\r\n"}, {"one\r\n", "two\r\n"}},
      {"one\ntwo\n", 100, {"one\ntwo\n"}, {"one\ntwo\n"}},
      {"a\rb", 100, {"a\r", "b"}, {"a\rb"}},
      {long1500, 1000, {std::string(999, 'a'), std::string(501, 'a')}, {std::string(999, 'a'), std::string(501, 'a')}},
      {"abcdef\r\nx", 6, {"abcde", "f\r\n", "x"}, {"abcde", "f\r\n", "x"}},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    CUT_BufferDataSource buffer(text.data(), text.size());
    ASSERT_EQ(buffer.Open(0), 0);
    EXPECT_EQ(readLines(buffer, c.size), c.buffer) << c.text.substr(0, 20);

    testing_support::writeFile(dir.file("f.txt"), c.text);
    CUT_FileDataSource file(dir.file("f.txt").c_str());
    ASSERT_EQ(file.Open(0), 0);
    EXPECT_EQ(readLines(file, c.size), c.file) << c.text.substr(0, 20);

    // Reads the same file as the file source above, yet is held to the buffer's list.
    CUT_MapFileDataSource map(0, 0, "m", dir.file("f.txt").c_str());
    ASSERT_EQ(map.Open(0), 0);
    EXPECT_EQ(readLines(map, c.size), c.buffer) << c.text.substr(0, 20);

    CUT_MemoryDataSource memory;
    ASSERT_EQ(memory.Open(1), 0);
    ASSERT_EQ(memory.Write(c.text.data(), c.text.size()), static_cast<long>(c.text.size()));
    // Opening again for reading goes back to the start of what was just written.
    ASSERT_EQ(memory.Open(0), 0);
    EXPECT_EQ(readLines(memory, c.size), c.buffer) << c.text.substr(0, 20);
  }
}

TEST(MailDataSources, MemoryStoreGrowsOverwritesAndIsEmptiedForTheNextContent) {
  CUT_MemoryDataSource store;
  ASSERT_EQ(store.Open(1), 0);
  const std::string line(70, 'z');
  // The answer is 70, but each line takes 72 bytes in the store, 360000 for all of them.
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(store.WriteLine(line.c_str()), 70);
  EXPECT_EQ(store.Length(), 5000u * 72);
  // Puts "ab" over the third and fourth bytes; the clone's first five bytes read "zzabz" further
  // down.
  EXPECT_EQ(store.Seek(2, 0), 2);
  EXPECT_EQ(store.Write("ab", 2), 2);
  EXPECT_EQ(store.Length(), 5000u * 72) << "writing inside overwrites";
  EXPECT_EQ(store.Close(), 0);
  ASSERT_EQ(store.Open(2), 0);
  EXPECT_EQ(store.Write("tail", 4), 4);
  std::unique_ptr<CUT_DataSource> copy(store.Clone());
  ASSERT_EQ(copy->Open(0), 0);
  // Find ignores case unless told otherwise, and the appended text starts right after the 5000
  // lines.
  EXPECT_EQ(copy->Find("TAIL"), 5000 * 72);
  char out[8];
  ASSERT_EQ(copy->Seek(0, 0), 0);
  EXPECT_EQ(copy->Read(out, 5), 5);
  EXPECT_EQ(std::string(out, 5), "zzabz");
  const size_t room = store.Capacity();
  ASSERT_EQ(store.Open(1), 0);
  EXPECT_EQ(store.Length(), 0u);
  EXPECT_EQ(store.Capacity(), room) << "the room is kept for the next message";
  EXPECT_EQ(store.ReadLine(out, sizeof out), 0);
}

TEST(MailDataSources, BufferWriteCutsTheContentAndSeekStaysInside) {
  // No buffer is handed over, only a capacity of ten bytes, which the source provides itself.
  CUT_BufferDataSource source(nullptr, 10);
  ASSERT_EQ(source.Open(1), 0);
  EXPECT_EQ(source.Write("0123456789AB", 12), 10) << "at most the capacity";
  EXPECT_EQ(source.Seek(3, 0), 3);
  // Unlike the memory store, a write in the middle ends the content there: three bytes kept and
  // two written make "012xy".
  EXPECT_EQ(source.Write("xy", 2), 2);
  EXPECT_EQ(source.Length(), 5u);
  // Six lies past the five bytes of content and is refused. The next call counts back from the
  // end: 5 - 2 = 3.
  EXPECT_EQ(source.Seek(6, 0), -1);
  EXPECT_EQ(source.Seek(2, 2), 3);
  char out[16];
  EXPECT_EQ(source.Read(out, sizeof out), 2);
  // Read puts a terminator after the bytes, which the string comparison relies on.
  EXPECT_STREQ(out, "xy");
  std::unique_ptr<CUT_DataSource> copy(source.Clone());
  copy->Open(0);
  EXPECT_EQ(copy->Read(out, sizeof out), 5);
  EXPECT_STREQ(out, "012xy");
}

TEST(MailDataSources, MapSourceGrowsAndIsCutToItsContentAtClose) {
  TempDir dir;
  // Has to come before the source is made, since its constructor picks the place of the temporary
  // file.
  setenv("TMPDIR", dir.path().c_str(), 1);
  std::string tempPath;
  {
    CUT_MapFileDataSource map(0, 100);
    tempPath = map.FilePath();
    EXPECT_EQ(std::filesystem::path(tempPath).parent_path(), dir.path());
    EXPECT_EQ(std::filesystem::path(tempPath).filename().string().rfind("Map", 0), 0u);
    ASSERT_EQ(map.Open(1), 0);
    std::string line(70, 'z');
    long total = 0;
    for (int i = 0; i < 5000; ++i) total += map.WriteLine(line.c_str()) + 2;
    EXPECT_EQ(total, 5000 * 72);
    // While open, the mapping may be larger than the content; Close cuts the file to exactly
    // 360000 bytes.
    EXPECT_GE(map.MappedSize(), 5000u * 72);
    EXPECT_EQ(map.Close(), 0);
    EXPECT_EQ(std::filesystem::file_size(tempPath), 5000u * 72);

    // A closed source's clone shares its file.
    std::unique_ptr<CUT_DataSource> clone(map.Clone());
    ASSERT_EQ(clone->Open(0), 0);
    EXPECT_EQ(clone->Seek(0, 2), 5000 * 72);
    EXPECT_EQ(clone->Write("x", 1), -1) << "read mode";
    clone->Close();
    // An open source's clone copies into a file of its own.
    ASSERT_EQ(map.Open(2), 0);
    map.Write("tail", 4);
    std::unique_ptr<CUT_DataSource> copy(map.Clone());
    ASSERT_EQ(copy->Open(0), 0);
    EXPECT_EQ(copy->Find("TAIL"), 5000 * 72);
  }
  EXPECT_FALSE(std::filesystem::exists(tempPath)) << "the temporary file goes with its source";
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  const std::string kept = dir.file("kept.bin");
  {
    // A source given a path of its own leaves the file behind when it goes, unlike the temporary
    // one above.
    CUT_MapFileDataSource map(0, 0, "kept", kept.c_str());
    ASSERT_EQ(map.Open(1), 0);
    map.Write("hello", 5);
    map.Close();
  }
  EXPECT_EQ(testing_support::readFile(kept), "hello");
  unsetenv("TMPDIR");
}

TEST(MailDataSources, FindAcrossWindowsAndWithinLimits) {
  std::string text(4093, '.');
  text += "Needle";  // straddles the first 4095-byte window
  text += std::string(100, '.');
  CUT_BufferDataSource source(text.data(), text.size());
  source.Open(0);
  // The match covers bytes 4093 to 4098, so a search that did not overlap its windows would miss
  // it.
  EXPECT_EQ(source.Find("needle"), 4093);
  EXPECT_EQ(source.Find("needle", 0, true), -1);
  EXPECT_EQ(source.Find("Needle", 0, true), 4093);
  // The search starts one byte after the 'N', so only "eedle" is left.
  EXPECT_EQ(source.Find("Needle", 4094, true), -1);
  EXPECT_EQ(source.Find("needle", 0, false, 4000), -1) << "beyond start + limit";
  EXPECT_EQ(source.Find("needle", 0, false, 5000), 4093);
  EXPECT_EQ(source.Find(""), -1);
  EXPECT_EQ(source.Find(std::string(4096, '.').c_str()), -1);
}

TEST(MailDataSources, FileSourceModesAndFileWrapper) {
  TempDir dir;
  const std::string path = dir.file("f.txt");
  CUT_FileDataSource source(path.c_str());
  EXPECT_EQ(source.Open(0), -1) << "reading needs the file";
  ASSERT_EQ(source.Open(1), 0);
  EXPECT_EQ(source.WriteLine("one"), 3);
  source.Close();
  ASSERT_EQ(source.Open(2), 0);
  // A line that already ends in CR LF gets no second one, which makes the file 5 + 5 = 10 bytes.
  source.WriteLine("two\r\n");
  source.Close();
  EXPECT_EQ(testing_support::readFile(path), "one\r\ntwo\r\n");
  // A null path is accepted by the constructor and refused by Open.
  EXPECT_EQ(CUT_FileDataSource(nullptr).Open(0), -1);

  CUT_File file;
  EXPECT_EQ(file.Open(("  " + path + " ").c_str(), O_RDONLY), 0) << "blanks around the path";
  EXPECT_EQ(file.GetSize(), 10);
  EXPECT_EQ(file.Close(), 0);
  // Once closed, the file answers -1 to a second Close and to Read.
  EXPECT_EQ(file.Close(), -1);
  EXPECT_EQ(file.Read(nullptr, 1), -1);
}

}  // namespace
