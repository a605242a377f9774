// WSRECORD: one record of a report that formatting reached: where it lies
// in the report, and the layout snapshot its record pane is restored from.
// The report helper owns one per record, in set order.
#pragma once

#include <cstdint>
#include <memory>

class CReportViewRecordPane;

struct WSRECORD {
  int32_t recno = 0;         // engine record number
  int32_t setPosition = 0;   // position in the set's ordered copy
  int32_t index = 0;         // index of the entry in the report's array
  uint8_t readFlags = 0;     // the engine's read-record flags (READF_*) when it was formatted
  int32_t top = 0;           // y of the record in the report, pixels
  int32_t width = 0;         // width of the laid-out record, pixels
  int32_t height = 0;        // height of the laid-out record, pixels
  CReportViewRecordPane* pane = nullptr;  // the record pane that shows it, or none
  uint8_t formatted = 0;     // 1 once the record was laid out
  uint32_t snapshotLength = 0;
  std::unique_ptr<uint8_t[]> snapshot;  // the layout snapshot, owned by the entry

  int32_t Bottom() const { return top + height; }
};
