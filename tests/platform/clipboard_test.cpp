// The clipboard service: every format goes on and comes back, alone or
// together, and a private format is found only by its own name.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/framework/clipboard.h"

namespace {

namespace clipboard = platform::clipboard;
const QString kBoxFormat = "_Trellic FLVR DesFObject";

TEST(Clipboard, FormatsRoundTripTogether) {
  platform::ClipboardContent content;
  content.text = "Title\tAuthor\nÉtude";
  content.rtf = QByteArray("{\\rtf1\\ansi Hello\\par}");
  content.html = "<p>Hello</p>";
  QByteArray boxes("\x01\x00\x02\x00\xFF", 5);  // stored layouts carry zero bytes
  content.privateFormats.push_back({kBoxFormat, boxes});
  clipboard::set(content);

  EXPECT_TRUE(clipboard::hasText());
  EXPECT_TRUE(clipboard::hasRtf());
  EXPECT_TRUE(clipboard::hasHtml());
  EXPECT_TRUE(clipboard::hasPrivate(kBoxFormat));
  EXPECT_FALSE(clipboard::hasPrivate("_Trellic FLVR Other"));
  EXPECT_EQ(clipboard::text(), "Title\tAuthor\nÉtude");
  EXPECT_EQ(clipboard::rtf(), "{\\rtf1\\ansi Hello\\par}");
  EXPECT_EQ(clipboard::html(), "<p>Hello</p>");
  EXPECT_EQ(clipboard::privateData(kBoxFormat), boxes);
  EXPECT_EQ(clipboard::privateMimeType(kBoxFormat), "application/x-quillon-_Trellic%20FLVR%20DesFObject");
}

TEST(Clipboard, NewContentsReplaceAllFormats) {
  platform::ClipboardContent content;
  content.privateFormats.push_back({kBoxFormat, "boxes"});
  clipboard::set(content);
  EXPECT_FALSE(clipboard::hasText());

  clipboard::setText("plain");
  EXPECT_EQ(clipboard::text(), "plain");
  EXPECT_FALSE(clipboard::hasPrivate(kBoxFormat));
  EXPECT_TRUE(clipboard::privateData(kBoxFormat).isEmpty());

  clipboard::clear();
  EXPECT_FALSE(clipboard::hasText());
}

// RTF put there by other programs under the other common type.
TEST(Clipboard, ReadsRtfUnderEitherType) {
  auto* mime = new QMimeData;
  mime->setData("application/rtf", "{\\rtf1 x}");
  QGuiApplication::clipboard()->setMimeData(mime);
  EXPECT_TRUE(clipboard::hasRtf());
  EXPECT_EQ(clipboard::rtf(), "{\\rtf1 x}");
}

}  // namespace
