// The image list: filling it from a record's Image fields and reading it.
#include "imaging/image_list.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "imaging/image_table.h"

namespace {

constexpr size_t kSubfolderChars = 80;
constexpr size_t kPathChars = 520;
constexpr uint16_t IDS_SERIES_CUT = 63503;  // "Image entry '%s' names a series longer than can be shown (count: %d); ..."

// A field's whole value of the record (through the link, its n-th linked
// record); empty when it cannot be read, nothing left pending.
std::string FieldValue(CDBCtx& dbctx, int32_t recno, uint16_t field, uint16_t linkField, int32_t linkEntry) {
  CFldVal reader;
  reader.Initialize(dbctx);
  const STATUS status =
      linkField ? reader.InitField(recno, field, linkField, linkEntry) : reader.InitField(recno, field);
  if (status != ST_OK) {
    if (CTX* ctx = dbctx.Ctx()) uResetError(*ctx, nullptr);
    return {};
  }
  std::string value(reader.data, reader.len);
  while (reader.continued && reader.MoreField() == 0) value.append(reader.data, reader.len);
  return value;
}

// The first characters (not bytes) of a text.
std::string FirstChars(const std::string& text, size_t chars) {
  size_t i = 0;
  for (size_t n = 0; i < text.size() && n < chars; ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

void imgResetImageList(IMAGELIST& list) {
  list.entries.clear();
  list.current = 0;
  list.entry = IMAGELISTENTRY{};
  list.note.clear();
}

bool imgReadListEntry(const IMAGELIST& list, int32_t index, IMAGELISTENTRY& entry) {
  if (index < 0 || index >= list.Count()) return false;
  entry = list.entries[static_cast<size_t>(index)];
  return true;
}

int32_t imgCopyImageList(IMAGELIST& target, uint32_t targetKind, const IMAGELIST& source, uint32_t sourceKind) {
  if (targetKind == sourceKind) return 0;
  target.open = true;
  target.entries = source.entries;
  return target.Count();
}

bool imgIsFieldSelected(const std::vector<IMAGEFIELDPAIR>& pairs, uint16_t field, uint16_t linkField) {
  return std::find(pairs.begin(), pairs.end(), IMAGEFIELDPAIR{field, linkField}) != pairs.end();
}

namespace {

// The annotation files the image-annotation table names for the entries
// of one list: none to look for when the table is empty, the table read
// once when it is smaller than the entries (a long series), else a lookup
// per entry.
class AnnotationTable {
 public:
  AnnotationTable(CDBHeader* owner, size_t entries) : owner_(owner) {
    if (!owner_ || entries <= 1) return;
    const int32_t count = owner_->Database().IATableCount();
    if (count < 0 || static_cast<size_t>(count) >= entries) return;
    whole_ = true;
    owner_->Database().IATableEach([this](std::string_view key, std::string_view path) {
      paths_.emplace(std::string(key), std::string(path));
      return true;
    });
  }
  bool Find(const std::string& key, std::string& path) const {
    if (!owner_) return false;
    if (!whole_) return owner_->Database().IATableLookup(key, path) == ST_OK;
    const auto it = paths_.find(key);
    if (it == paths_.end()) return false;
    path = it->second;
    return true;
  }

 private:
  CDBHeader* owner_;
  bool whole_ = false;
  std::unordered_map<std::string, std::string> paths_;
};

// Adds one entry of a list (the page and page count given), with the
// annotation file the table names for it.
void WriteListEntry(IMAGELIST& list, const AnnotationTable& annotations, uint16_t field, uint16_t linkField,
                    int32_t page, int32_t pageCount, const IMAGEPATHREC& rec) {
  IMAGELISTENTRY entry;
  entry.field = field;
  entry.linkField = linkField;
  entry.page = page;
  entry.pageCount = pageCount;
  entry.driveGiven = rec.driveGiven;
  entry.directoryGiven = rec.directoryGiven;
  entry.imagePath = rec.Path();
  // The short-name key of other systems is the same key here.
  const std::string key = imgMakeAnnotationKey(rec, page, pageCount);
  std::string stored;
  if (annotations.Find(key, stored)) entry.annotationPath = imgCompleteAnnotationPath(rec, stored);
  list.entries.push_back(std::move(entry));
}

// The names of a series of `files` numbered files, the first as given: the
// last run of digits one up each time, leading zeros kept where the first
// was written with them (scan009.tif, scan010.tif), as the engine's own
// increment counts. Fewer when a name would pass the bound of a path.
std::vector<std::string> SeriesNames(const std::string& first, int32_t files) {
  std::vector<std::string> names{first};
  size_t end = first.size();
  while (end > 0 && !(first[end - 1] >= '0' && first[end - 1] <= '9')) --end;
  size_t start = end;
  while (start > 0 && first[start - 1] >= '0' && first[start - 1] <= '9') --start;
  if (start == end || end - start > 15) {
    // No digits, or too many for a plain number: the engine counts.
    for (int32_t i = 1; i < files; ++i) {
      std::string next = names.back();
      if (vStrIncr(next, kPathChars) != ST_OK) break;
      names.push_back(std::move(next));
    }
    return names;
  }
  const std::string head = first.substr(0, start);
  const std::string tail = first.substr(end);
  const size_t width = end - start;
  const bool padded = width > 1 && first[start] == '0';
  const int64_t base = std::stoll(first.substr(start, width));
  names.reserve(static_cast<size_t>(files));
  for (int32_t i = 1; i < files; ++i) {
    std::string digits = std::to_string(base + i);
    if (padded && digits.size() < width) digits.insert(0, width - digits.size(), '0');
    std::string name = head + digits + tail;
    if (name.size() > kPathChars && FirstChars(name, kPathChars).size() < name.size()) break;
    names.push_back(std::move(name));
  }
  return names;
}

// The files of one item, its page counts left at 1.
IMAGELISTFILES FindItemFiles(const IMAGELISTITEM& item) {
  IMAGELISTFILES found;
  found.named = imgResolveImagePathIn(item.entry, found.rec);
  if (!found.named) return found;
  // A series is cut at a bound: a record can name billions of files.
  found.names = SeriesNames(found.rec.name + found.rec.extension, std::clamp(found.rec.pageCount, 1, kImgMaxSeries));
  found.pages.assign(found.names.size(), 1);
  return found;
}

// The textbase that holds an item's field, as the window's context reaches
// it now.
CDBHeader* ItemOwner(CDBCtx& dbctx, const IMAGELISTITEM& item) {
  if (!item.linkField) return dbctx.engPrimaryDBh();
  CDBHeader* owner = lnkGetLinkedTB(dbctx, item.linkField);
  if (!owner)
    if (CTX* ctx = dbctx.Ctx()) uResetError(*ctx, nullptr);
  return owner;
}

// The entries of one item: one per page of each of its files, at most the
// bound.
void WriteItemFiles(CDBCtx& dbctx, IMAGELIST& list, const IMAGELISTITEM& item, const IMAGELISTFILES& found) {
  if (!found.named) return;
  const int32_t before = list.Count();
  CDBHeader* owner = ItemOwner(dbctx, item);
  const AnnotationTable annotations(owner, found.names.size());
  IMAGEPATHREC rec = found.rec;
  rec.header = owner;
  // A series longer than the bound shows its first files; pages past the
  // bound are cut as well.
  bool cut = rec.pageCount > kImgMaxSeries;
  bool full = false;
  for (size_t i = 0; i < found.names.size() && !full; ++i) {
    IMAGEPATHREC each = rec;
    if (i > 0) {
      // The extension is where the first file had one, counted or not.
      const std::string& name = found.names[i];
      const size_t dot = rec.extension.empty() ? std::string::npos : name.rfind('.');
      each.name = dot == std::string::npos ? name : name.substr(0, dot);
      each.extension = dot == std::string::npos ? std::string() : name.substr(dot);
    }
    const int32_t pages = found.pages[i];
    for (int32_t page = 0; page < pages; ++page) {
      if (list.Count() - before >= kImgMaxSeries) {
        cut = full = true;
        break;
      }
      WriteListEntry(list, annotations, item.field, item.linkField, page, pages, each);
    }
  }
  if (cut && dbctx.Ctx() && list.note.empty())
    wuLoadString(*dbctx.Ctx(), list.note, IDS_SERIES_CUT, item.entry.text, rec.pageCount, kImgMaxSeries);
}

}  // namespace

bool imgAddEntryItem(IMAGELISTITEMS& items, std::string_view entryText, const CDBHeader* owner, uint16_t field,
                     uint16_t linkField, std::string_view subfolder) {
  IMAGELISTITEM item;
  item.entry.win3x = imgWin3xFileNames();
  if (!imgEntryNamesAFile(entryText, item.entry.win3x)) return false;
  item.entry.text = std::string(entryText);
  item.entry.home = owner ? owner->folder : std::string();
  item.entry.subfolder = std::string(subfolder);
  item.field = field;
  item.linkField = linkField;
  items.push_back(std::move(item));
  return true;
}

int32_t imgAddFieldItems(CDBCtx& dbctx, IMAGELISTITEMS& items, int32_t recno, const CDBHeader* owner, uint16_t field,
                         uint16_t linkField) {
  if (!owner || lnkTestFieldAccess(dbctx, field, linkField) == 0) return 0;
  const FLDDEF* def = owner->Field(field);
  if (!def || def->type != FT_IMAGE) return 0;
  const size_t before = items.size();
  const int32_t linked = linkField ? std::max<int32_t>(1, lnkGetLinkEntryCnt(dbctx, recno, linkField)) : 1;
  if (linkField)
    if (CTX* ctx = dbctx.Ctx()) uResetError(*ctx, nullptr);
  for (int32_t n = 0; n < linked; ++n) {
    std::string subfolder;
    if (owner->imageFolderField)
      subfolder = FirstChars(FieldValue(dbctx, recno, owner->imageFolderField, linkField, n), kSubfolderChars);
    const std::string value = FieldValue(dbctx, recno, field, linkField, n);
    size_t start = 0;
    while (start <= value.size()) {
      size_t end = value.find(kEntrySeparator, start);
      if (end == std::string::npos) end = value.size();
      if (end > start)
        imgAddEntryItem(items, std::string_view(value).substr(start, end - start), owner, field, linkField, subfolder);
      start = end + 1;
    }
  }
  return static_cast<int32_t>(items.size() - before);
}

bool imgIsUsableField(const CDBHeader& header, uint16_t field) {
  const FLDDEF* def = header.Field(field);
  return def && (def->flags & (FF_HIDDEN | FF_GONE)) == 0;
}

int32_t imgAddLinkedFieldItems(CDBCtx& dbctx, IMAGELISTITEMS& items, int32_t recno) {
  CDBHeader* primary = dbctx.engPrimaryDBh();
  if (!primary) return 0;
  const size_t before = items.size();
  for (uint16_t link = 1; link <= primary->FieldCount(); ++link) {
    if (!imgIsUsableField(*primary, link) || primary->Field(link)->type != FT_LINK) continue;
    CDBHeader* linked = lnkGetLinkedTB(dbctx, link);
    if (!linked) {
      if (CTX* ctx = dbctx.Ctx()) uResetError(*ctx, nullptr);
      continue;
    }
    for (uint16_t field = 1; field <= linked->FieldCount(); ++field)
      imgAddFieldItems(dbctx, items, recno, linked, field, link);
  }
  return static_cast<int32_t>(items.size() - before);
}

int32_t imgReadRecordItems(CDBCtx& dbctx, IMAGELISTITEMS& items, int32_t recno) {
  CDBHeader* primary = dbctx.engPrimaryDBh();
  if (!primary || recno <= 0) return 0;
  const size_t before = items.size();
  for (uint16_t field = 1; field <= primary->FieldCount(); ++field)
    imgAddFieldItems(dbctx, items, recno, primary, field, 0);
  imgAddLinkedFieldItems(dbctx, items, recno);
  return static_cast<int32_t>(items.size() - before);
}

std::vector<IMAGELISTFILES> imgFindListFiles(const IMAGELISTITEMS& items, bool multiplePages) {
  std::vector<IMAGELISTFILES> files;
  files.reserve(items.size());
  std::vector<std::string> paths;
  for (const IMAGELISTITEM& item : items) {
    files.push_back(FindItemFiles(item));
    for (const std::string& name : files.back().names) paths.push_back(files.back().rec.directory + name);
  }
  // Counted all at once: the files of every item share the threads and
  // the one clock limit.
  if (!multiplePages || paths.empty()) return files;
  const std::vector<int32_t> counts = imgCountPagesAway(paths);
  size_t next = 0;
  for (IMAGELISTFILES& found : files)
    for (int32_t& pages : found.pages) pages = counts[next++];
  return files;
}

void imgRequestListFiles(std::weak_ptr<const void> wanted, IMAGELISTITEMS items,
                         std::function<void(const IMAGELISTITEMS&, const std::vector<IMAGELISTFILES>&)> done) {
  // The preference is read here: the loading thread reads no options.
  const bool multiplePages = imgMultiplePages();
  struct Work {
    IMAGELISTITEMS items;
    std::vector<IMAGELISTFILES> files;
  };
  auto work = std::make_shared<Work>();
  work->items = std::move(items);
  imgRequestWork(
      wanted, [work, multiplePages] { work->files = imgFindListFiles(work->items, multiplePages); },
      [work, wanted, done = std::move(done)] {
        if (!wanted.expired()) done(work->items, work->files);
      });
}

int32_t imgWriteListFiles(CDBCtx& dbctx, IMAGELIST& list, const IMAGELISTITEMS& items,
                          const std::vector<IMAGELISTFILES>& files, std::vector<int32_t>* firsts) {
  const int32_t before = list.Count();
  for (size_t i = 0; i < items.size() && i < files.size(); ++i) {
    if (firsts) firsts->push_back(list.Count());
    WriteItemFiles(dbctx, list, items[i], files[i]);
  }
  return list.Count() - before;
}

int32_t imgAddEntryImages(CDBCtx& dbctx, IMAGELIST& list, std::string_view entryText, CDBHeader* owner, uint16_t field,
                          uint16_t linkField, std::string_view subfolder) {
  IMAGELISTITEMS items;
  if (!imgAddEntryItem(items, entryText, owner, field, linkField, subfolder)) return 0;
  return imgWriteListFiles(dbctx, list, items, imgFindListFiles(items, imgMultiplePages()));
}

int32_t imgLoadRecordImages(CDBCtx& dbctx, IMAGELIST& list, int32_t recno) {
  IMAGELISTITEMS items;
  imgReadRecordItems(dbctx, items, recno);
  return imgWriteListFiles(dbctx, list, items, imgFindListFiles(items, imgMultiplePages()));
}
