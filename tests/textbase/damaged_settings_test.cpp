// A textbase's settings file that cannot be read (a folder where the file
// should be): the textbase's windows open at their default places, the
// program says so once, and the folder is left as it was.
#include <filesystem>

#include "tests/textbase/document_fixture.h"

namespace doctest {

namespace {

TEST_F(DocumentTest, ATextbaseSettingsFileThatCannotBeReadIsToldOnceAndLeftAlone) {
  const std::string settings = app.Context().userFilePath + "books.tbs";
  std::filesystem::create_directory(settings);
  boxes.answer(IDOK);
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(doc->ShowWindowOfKind(130), nullptr);  // its placement is read from the settings file
  app.OnIdle(0);
  app.OnIdle(0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"File '" + settings + "' cannot be read by the software."});
  doc->CloseWindowOfKind(130);  // its placement is not written over the folder
  doc->OnFileClose();
  app.OnIdle(0);
  EXPECT_EQ(Boxes().size(), 1u) << "said once";
  EXPECT_TRUE(std::filesystem::is_directory(settings));
}

}  // namespace

}  // namespace doctest
