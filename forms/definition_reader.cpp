// Form definitions: the reader. It walks the items once; each part's reader
// is entered on the part's first item and leaves on the first item that is
// not its own, which the caller then takes. Every part reader consumes at
// least the item it is entered on, so the walk always ends, and every block
// is read through the tagged-item reader, which never reads past the bytes.
#include <algorithm>

#include "engine/bytes.h"
#include "engine/objinfo_old.h"
#include "engine/tagged.h"
#include "forms/definition_check.h"
#include "forms/form_definition.h"
#include "forms/form_field_check.h"
#include "forms/older_definitions.h"
#include "forms/window_kinds.h"

namespace {

// No list, item chain or font table can hold more than its 16-bit count.
constexpr size_t kMaxEntries = 0xFFFF;

// Keeps one item of lookahead: tag_ and value_ describe the item at hand while have_ is true, and
// a part reader returns with the item after its part already fetched. The flags and counters are
// not reset between reads, so one object serves one read.
class CDefinitionReader {
 public:
  // The options and the definition are held by reference, so both must outlive the reader.
  CDefinitionReader(std::span<const uint8_t> bytes, const FORMREADOPTS& opts, FORMDEF& def)
      : r_(bytes), opts_(opts), def_(def) {}

  void Read();
  // One box record from its item 85 through its item 116, followed by the
  // end item (tag 6, value 0): false when the bytes hold anything else.
  bool ReadLoneBox(BOXDEF& box, size_t& consumed);
  // A font table alone (item 14, its count, the fonts), using every byte.
  bool ReadLoneFontTable();

 private:
  // Moves to the next tag. An item's block is still unread when its tag is at hand, so it has to
  // be taken by ReadBlock or ReadString, or passed over by SkipItem, before the next call;
  // otherwise its bytes would be read as tags.
  bool Next() { return have_ = r_.ReadTag(tag_, value_); }
  // Passes over the current item (its block, if it has one).
  void SkipItem() {
    // Cases that have already read their block end here too, so this relies on Skip passing over
    // nothing more once the block has been taken.
    r_.Skip();
    Next();
  }

  void ReadFormItem();
  void ReadBoxList(uint8_t code, bool listTagRead);
  void ReadBox(BOXDEF& box);
  void ReadBoxField(BOXDEF& box);
  void ReadAnchors(BOXDEF& box);
  void ReadItems(BOXDEF& box);
  void ReadFontTable();
  LOGFONT ReadFont(std::span<const uint8_t> record);
  void SkipOldObjectLists();
  void ApplyDefaults();

  CTagReader r_;
  const FORMREADOPTS& opts_;
  FORMDEF& def_;
  uint8_t tag_ = 0;
  uint16_t value_ = 0;
  bool have_ = false;
  // Set when the form brings its own HTML options; ApplyDefaults fills them in otherwise.
  bool sawHtmlOptions_ = false;
  // Tells a box closed by its end item from one cut short by a list end; ReadLoneBox accepts the
  // first kind alone.
  bool sawBoxEnd_ = false;
  // The count the font table announced, kept because ReadFontTable may stop with fewer fonts and
  // ReadLoneFontTable has to notice.
  size_t declaredFonts_ = 0;
  // Texts and numbers are counted apart, so the second text and the second number both land in
  // slot 2 however the two kinds are interleaved.
  size_t seamTexts_ = 0;
  size_t seamNumbers_ = 0;
};

COLORREF ReadColor(std::span<const uint8_t> block) { return CByteReader(block).U32(0); }

// The defaults wait until the walk is over because they depend on what was seen anywhere in it,
// and the box lists are checked last, against the finished form fields.
void CDefinitionReader::Read() {
  def_ = FORMDEF();
  Next();
  while (have_ && tag_ != TI_END) ReadFormItem();
  ApplyDefaults();
  for (uint8_t code : {BOXLIST_RECORD, BOXLIST_MARGIN}) frmCheckBoxList(def_, code, opts_);
}

// On false, consumed is left as it was and the box may hold the fields read so far.
bool CDefinitionReader::ReadLoneBox(BOXDEF& box, size_t& consumed) {
  Next();
  if (!have_ || tag_ != TI_BOX_KIND) return false;
  ReadBox(box);
  if (!sawBoxEnd_ || !have_ || tag_ != TI_LIST_END || value_ != 0 || r_.Failed()) return false;
  // The end item has already been fetched as lookahead, so this position counts it as well.
  consumed = r_.Position();
  return true;
}

bool CDefinitionReader::ReadLoneFontTable() {
  Next();
  if (!have_ || tag_ != TI_FONT_TABLE || value_ != 0) return false;
  ReadFontTable();
  // Having no item left can mean the bytes ran out or a read failed, hence the separate test. With
  // a count of 3 and two fonts the sizes differ; with a count of 2 and three fonts the third is
  // still at hand. Both give false.
  return !have_ && !r_.Failed() && def_.form.fonts.size() == declaredFonts_;
}

// Handles one item of the form itself. Cases that break still stand on their item and let SkipItem
// move on; cases that return have handed over to a list reader that already stands on the next
// item, and skipping there would lose it.
void CDefinitionReader::ReadFormItem() {
  FORMFIELDS& form = def_.form;
  switch (tag_) {
    case TI_LAYOUT_KIND:
      form.layoutKind = static_cast<uint8_t>(value_);
      // The item's presence marks version 2, which also stops HTML options read after it from
      // replacing the background colour.
      def_.version = 2;
      break;
    case TI_H_UNITS:
      form.horizontalUnits = static_cast<uint8_t>(value_);
      break;
    case TI_V_UNITS:
      form.verticalUnits = static_cast<uint8_t>(value_);
      break;
    case TI_FORM_OPTIONS:
      form.options = value_;
      break;
    case TI_RECORD_SPACING:
      form.recordSpacing = value_;
      break;
    case TI_H_GRID:
      form.horizontalGrid = value_;
      break;
    case TI_V_GRID:
      form.verticalGrid = value_;
      break;
    case TI_SCRIPT_LANGUAGE:
      form.scriptLanguage = static_cast<uint8_t>(value_);
      break;
    case TI_MENU_REFERENCE: {
      const auto block = r_.ReadBlock();
      // This tests the layout kind read so far, so the kind has to come before the reference in
      // the items. A block of neither known size leaves the reference unchanged.
      if (form.layoutKind != LAYOUT_MENU_SCREEN) break;
      if (block.size() == FORMFIELDS::kReferenceSize) {
        std::copy(block.begin(), block.end(), form.menuReference.begin());
      } else if (block.size() == kObjInfoOldSize) {
        form.menuReference = tbfObjInfoFromOld(block);
        def_.olderVersion = true;
      }
      break;
    }
    case TI_SORT: {
      const auto block = r_.ReadBlock();
      if (block.size() == SORTDESC::kPackedSize) {
        form.sort.Unpack(block);
      } else {
        SORTDESC_old::CopyNew(block, form.sort);
        def_.olderVersion = true;
      }
      // A sort key naming a field the textbase no longer has is dropped;
      // keys that cannot be told here (a linked textbase out of reach) stay.
      const bool repaired = form.sort.Validate([this](const SORTFLDID& key) {
        return !opts_.fields || opts_.fields->Field(key.field, key.linkField).state != FIELD_INVALID;
      });
      if (repaired) def_.readFlags |= FREAD_REPAIRED;
      break;
    }
    case TI_FORM_COLOR:
      form.backgroundColor = ReadColor(r_.ReadBlock());
      break;
    case TI_SEAM_TEXT: {
      std::string text = r_.ReadString();
      // Slot 0 is not filled here: the first text goes to slot 1, the second to slot 2, up to slot
      // kIncludes - 1. Further texts are read and dropped.
      if (seamTexts_ < FORMFIELDS::kIncludes - 1) form.includeTexts[1 + seamTexts_++] = std::move(text);
      break;
    }
    case TI_SEAM_NUMBER:
      if (seamNumbers_ < FORMFIELDS::kIncludes - 1) form.includeNumbers[1 + seamNumbers_++] = value_;
      break;
    case TI_RECORD_BOXES:
    case TI_MARGIN_BOXES:
      ReadBoxList(tag_, true);
      return;
    case TI_FONT_TABLE:
      ReadFontTable();
      return;
    case TI_PAGE_SETUP:
      form.pageSetup.Unpack(r_.ReadBlock());
      break;
    case TI_HTML_OPTIONS:
      form.htmlOptions.Unpack(r_.ReadBlock());
      sawHtmlOptions_ = true;
      // Version-1 forms kept their own background colour in the HTML options.
      if (def_.version == 1 && (form.htmlOptions.WebFlags() & HTMLW_C)) {
        // The option bit is set together with the colour, so the form's own fields carry both.
        form.options |= FORMO_BACKGROUND;
        form.backgroundColor = form.htmlOptions.BackgroundColor();
      }
      break;
    case TI_LEAD_LOGO:
      form.htmlOptions.leadLogo = r_.ReadString();
      break;
    case TI_TRAIL_LOGO:
      form.htmlOptions.trailLogo = r_.ReadString();
      break;
    case TI_BACKGROUND_IMAGE:
      form.htmlOptions.backgroundImage = r_.ReadString();
      break;
    case TI_WEB_SETTINGS: {
      const auto block = r_.ReadBlock();
      if (block.size() == WEBPUBSETTINGS::kPackedSize) {
        std::copy(block.begin(), block.end(), form.webSettings.bytes.begin());
      } else {
        form.webSettings.ConvertOlder(block);
        def_.olderVersion = true;
      }
      break;
    }
    case TI_SCRIPT:
      form.script = r_.ReadString();
      break;
    case TI_SCRIPT_MORE:
      // Appends to the script read so far, so the pieces must come in order after the TI_SCRIPT
      // item, which replaces the text.
      form.script += r_.ReadString();
      break;
    case TI_HEAD_TEXT:
      form.headText = r_.ReadString();
      break;
    case TI_OLD_FORM:
      frmReadOldFormRecord(r_.ReadBlock(), def_);
      // The record-area list follows at once, without its list tag.
      Next();
      ReadBoxList(BOXLIST_RECORD, false);
      return;
    case TI_OLD_LISTS:
      SkipOldObjectLists();
      return;
    default:
      break;
  }
  SkipItem();
}

// Reads a list from its count, or from its list tag when listTagRead is true. The count matters
// only as zero or not: a zero count returns at once without looking for a list end, and otherwise
// the boxes run until an end item.
void CDefinitionReader::ReadBoxList(uint8_t code, bool listTagRead) {
  if (listTagRead) Next();
  if (!have_ || tag_ != TI_COUNT) return;
  const uint16_t count = value_;
  Next();
  if (count == 0) return;
  std::vector<BOXDEF>& list = def_.List(code);
  while (have_ && tag_ != TI_LIST_END && tag_ != TI_END) {
    BOXDEF box;
    ReadBox(box);
    // A box past the limit is still read in full, because the walk has to get beyond its items.
    if (list.size() < kMaxEntries) list.push_back(std::move(box));
  }
  if (have_ && tag_ == TI_LIST_END) Next();
  // Unwanted margin boxes are dropped only after reading, since their items have to be passed
  // anyway.
  if (code == BOXLIST_MARGIN && !opts_.keepMargin) list.clear();
}

// Fills one box up to its end item, or up to an item that belongs to the list around it. An
// opening TI_OLD_BOX is taken before the loop, because inside the loop the same tag means the next
// box has begun.
void CDefinitionReader::ReadBox(BOXDEF& box) {
  if (tag_ == TI_BOX_KIND) {
    box.m_kind = value_;
    Next();
  } else if (tag_ == TI_OLD_BOX) {
    frmReadOldBoxRecord(r_.ReadBlock(), box);
    def_.olderVersion = true;
    Next();
  }
  bool oldFileAlt = false;
  std::string fileAlt;
  while (have_) {
    if (tag_ == TI_BOX_END) {
      sawBoxEnd_ = true;
      Next();
      break;
    }
    if (tag_ == TI_OLD_BOX || tag_ == TI_LIST_END || tag_ == TI_END) break;  // the caller's
    if (tag_ == TI_ANCHORS) {
      ReadAnchors(box);
    } else if (tag_ == TI_COUNT) {
      ReadItems(box);
    } else if (tag_ == TI_OLD_FILE_ALT) {
      fileAlt = r_.ReadString();
      oldFileAlt = true;
      def_.olderVersion = true;
      Next();
    } else {
      ReadBoxField(box);
    }
  }
  // Applied after the loop because the old text belongs to the whole box and may come before its
  // content items. It replaces the alternative text of each item.
  if (oldFileAlt)
    for (FBOXITEM& item : box.m_items) item.fileAltText = fileAlt;
  // As the reader found it: boxes with a menu line are menu-screen boxes,
  // picture boxes have no kind part. The window that builds the boxes
  // decides their classes.
  box.m_kindPart = box.m_kind == BOXK_PICTURE ? KINDPART_NONE : box.m_menuLine ? KINDPART_MENU : KINDPART_DISPLAY;
}

// Stores one field and moves past its item; an unknown tag is passed over with its block.
// Positions and sizes are signed, so 0xFFF6 becomes -10, while byte fields keep the low eight
// bits, so 0x0102 becomes 2.
void CDefinitionReader::ReadBoxField(BOXDEF& box) {
  const uint16_t v = value_;
  switch (tag_) {
    case TI_BOX_KIND: box.m_kind = v; break;
    case TI_BOX_TYPE: box.m_type = v; break;
    case TI_BOX_AREA: box.m_area = v; break;
    case TI_BOX_LEFT: box.m_left = static_cast<int16_t>(v); break;
    case TI_BOX_TOP: box.m_top = static_cast<int16_t>(v); break;
    case TI_BOX_WIDTH: box.m_width = static_cast<int16_t>(v); break;
    case TI_BOX_MIN_LINES: box.m_minLines = static_cast<uint8_t>(v); break;
    case TI_BOX_MAX_LINES: box.m_maxLines = static_cast<uint8_t>(v); break;
    case TI_BOX_LABEL_FLAGS: box.m_labelFlags = v; break;
    case TI_BOX_LABEL_WIDTH: box.m_labelWidth = v; break;
    case TI_BOX_FLAGS: box.m_flags = v; break;
    case TI_BOX_LINE_BREAKS: box.m_lineBreakFlags = v; break;
    case TI_BOX_ANCHOR_MODE: box.m_anchorMode = static_cast<uint8_t>(v); break;
    case TI_BOX_INDENT: box.m_indent = v; break;
    case TI_BOX_LABEL_FONT: box.m_labelFont = v; break;
    case TI_BOX_TAB_ORDER: box.m_tabOrder = v; break;
    case TI_BOX_TAB_SKIP: box.m_tabSkip = static_cast<uint8_t>(v); break;
    case TI_BOX_WEB_FLAGS: box.m_webFlags = v; break;
    case TI_BOX_DROP_LIST: box.m_dropListCount = v; break;
    case TI_BOX_HEIGHT:
      box.m_height = static_cast<int16_t>(v);
      // A stored height is what makes the height fixed; without this item the flag is not set
      // here.
      box.m_fixedHeight = 1;
      break;
    case TI_LABEL_COLOR: box.m_labelColor = ReadColor(r_.ReadBlock()); break;
    case TI_BACKGROUND_COLOR: box.m_backgroundColor = ReadColor(r_.ReadBlock()); break;
    case TI_LABEL: box.m_label = r_.ReadString(); break;
    case TI_BOX_NAME: box.m_name = r_.ReadString(); break;
    case TI_MENU_LINE: {
      const auto block = r_.ReadBlock();
      MenuLineEx& line = box.m_menuLine.Make();
      if (block.size() == MenuLineEx::kMenuLineSize || block.size() == MenuLineEx::kOldPackedSize) {
        // The old layout is converted according to the box type, so the type item must have been
        // read before the menu line.
        line.Copy(block, box.m_type == BOXT_MENU_SCREEN ? 0 : 1);
        def_.olderVersion = true;
      } else {
        line.Unpack(block);
      }
      break;
    }
    default:
      break;
  }
  SkipItem();
}

// The count has to be there but its value is not used: anchors are taken as long as anchor items
// follow. A later anchor list in the same box replaces the earlier one.
void CDefinitionReader::ReadAnchors(BOXDEF& box) {
  Next();
  if (!have_ || tag_ != TI_COUNT) return;
  Next();
  box.anchors.clear();
  while (have_ && tag_ == TI_ANCHOR) {
    if (box.anchors.size() < kMaxEntries) box.anchors.push_back(value_);
    Next();
  }
  if (have_ && tag_ == TI_LIST_END) Next();
}

// Reads content items and the texts that follow them, entered on the count, whose value is not
// used. A text goes to the latest content item; one that comes before the first content item is
// skipped.
void CDefinitionReader::ReadItems(BOXDEF& box) {
  Next();
  FBOXITEM* item = nullptr;
  while (have_) {
    std::string* text = nullptr;
    switch (tag_) {
      case TI_CONTENT_ITEM: {
        const auto block = r_.ReadBlock();
        if (box.m_items.size() >= kMaxEntries) {
          // Clearing the pointer keeps the texts of a dropped item from overwriting those of the
          // last item kept.
          item = nullptr;
          break;
        }
        // Growing the vector may move its items, so the pointer is taken anew with each one and
        // refers to the last element.
        item = &box.m_items.emplace_back();
        if (block.size() == FBOXITEM::kPackedSize) {
          item->Unpack(block);
        } else {
          // Old items are unpacked with the box's web flags, so that field must have been read
          // before them.
          item->UnpackOld(block, box.m_webFlags);
          def_.olderVersion = true;
        }
        break;
      }
      case TI_BEGIN_TEXT: text = item ? &item->beginText : nullptr; break;
      case TI_END_TEXT: text = item ? &item->endText : nullptr; break;
      case TI_PUNCTUATION: text = item ? &item->punctuation : nullptr; break;
      case TI_SEPARATOR: text = item ? &item->separator : nullptr; break;
      case TI_DEFAULT_TEXT: text = item ? &item->defaultText : nullptr; break;
      case TI_FILE_ALT: text = item ? &item->fileAltText : nullptr; break;
      case TI_ITEM_TEXT:
      case TI_EXPRESSION:
      case TI_PROMPT: text = item ? &item->text : nullptr; break;
      case TI_LIST_END:
        Next();
        return;
      default:
        return;  // the box's next field
    }
    if (text) *text = r_.ReadString();
    SkipItem();
  }
}

// Replaces the fonts held so far, once the count has been found. It stops at the count even if
// more fonts follow; in a whole form ReadFormItem then skips those as unknown items.
void CDefinitionReader::ReadFontTable() {
  Next();
  if (!have_ || tag_ != TI_COUNT) return;
  const uint16_t count = value_;
  declaredFonts_ = count;
  Next();
  def_.form.fonts.clear();
  // A tag other than a font ends the table early; the table then holds the
  // fonts read, whatever the count said.
  while (have_ && tag_ == TI_FONT && def_.form.fonts.size() < count) {
    def_.form.fonts.push_back(ReadFont(r_.ReadBlock()));
    Next();
  }
}

// A 52-byte record is the old layout and has its own reader. Otherwise the numbers are 32-bit
// fields at offsets 4 to 20, the single-byte fields start at 24 and the face name takes up to 32
// bytes from offset 32.
LOGFONT CDefinitionReader::ReadFont(std::span<const uint8_t> record) {
  if (record.size() == 52) {
    def_.olderVersion = true;
    return frmReadOldFont(record);
  }
  const CByteReader r(record);
  LOGFONT f;
  // The height is converted with the screen's resolution, so the same record can give a different
  // lfHeight under another screenDpiY.
  f.lfHeight = frmPointsToFontHeight(r.S32(4), opts_.screenDpiY);
  f.lfWidth = r.S32(8);
  f.lfEscapement = r.S32(12);
  f.lfOrientation = r.S32(16);
  f.lfWeight = r.S32(20);
  frmReadFontBytes(record, 24, f);
  f.lfFaceName = r.Text(32, 32);
  return f;
}

// Keeps nothing of what it passes. For counts of 2 entries with 3 and 0 items it passes count,
// entry, count, three items, entry, count, and returns on the item after them.
void CDefinitionReader::SkipOldObjectLists() {
  // A count, then per entry an entry item, a count and that many items; a
  // mismatch ends the skipping on the item that did not fit.
  Next();
  if (!have_ || tag_ != TI_COUNT) return;
  const uint16_t entries = value_;
  Next();
  for (uint16_t i = 0; i < entries; ++i) {
    if (!have_ || tag_ != TI_OLD_LIST_ENTRY) return;
    Next();
    if (!have_ || tag_ != TI_COUNT) return;
    const uint16_t items = value_;
    Next();
    for (uint16_t j = 0; j < items; ++j) {
      if (!have_ || tag_ != TI_OLD_LIST_ITEM) return;
      Next();
    }
  }
}

// Must run after the whole walk: olderVersion can be set by a box, a font or a menu line late in
// the items.
void CDefinitionReader::ApplyDefaults() {
  FORMFIELDS& form = def_.form;
  if (!sawHtmlOptions_) {
    if (opts_.formType == 2 || opts_.windowKind == KIND_MENU_DESIGNER)
      form.htmlOptions.SetQueryScreenDefaults();
    else
      form.htmlOptions.SetUseRecordSeparator(1);
  }
  // The page setup has the last word here: its label flag overrides the layout kind the form
  // stored.
  if (form.pageSetup.flags & PAGE_LABELS) form.layoutKind = LAYOUT_LABELS;
  // One older part anywhere is enough to add the flag for these two form types. The other web
  // flags stay, including those the defaults above have just set.
  if (def_.olderVersion && (opts_.formType == 1 || opts_.formType == 2))
    form.htmlOptions.SetWebFlags(form.htmlOptions.WebFlags() | HTMLW_S);
}

}  // namespace

// There is no failure result: if the items stop early, the definition holds what was read up to
// there, with the defaults applied.
FORMDEF frmParseDefinition(std::span<const uint8_t> bytes, const FORMREADOPTS& opts) {
  FORMDEF def;
  CDefinitionReader(bytes, opts, def).Read();
  return def;
}

// The reader needs a form definition to work on, but this one is discarded, so an olderVersion
// mark set while reading the box does not reach the caller. The box is reset first, so no earlier
// fields remain in it.
bool frmParseBox(std::span<const uint8_t> bytes, BOXDEF& box, size_t& consumed) {
  FORMDEF def;
  const FORMREADOPTS opts;
  box = BOXDEF();
  return CDefinitionReader(bytes, opts, def).ReadLoneBox(box, consumed);
}

// The caller's fonts are replaced only on success. The resolution is the one option set here, as
// ReadFont needs it for the heights.
bool frmParseFontTable(std::span<const uint8_t> bytes, int screenDpiY, std::vector<LOGFONT>& fonts) {
  FORMDEF def;
  FORMREADOPTS opts;
  opts.screenDpiY = screenDpiY;
  if (!CDefinitionReader(bytes, opts, def).ReadLoneFontTable()) return false;
  fonts = std::move(def.form.fonts);
  return true;
}
