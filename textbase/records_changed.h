// Records written while windows show them. After a write has committed
// (a record saved, Batch Modify, an import, a script's or another
// program's recordset), the document tells its windows which records
// changed through the framework's update of all views: the hint
// HINT_RECORDS_CHANGED with a CRecordsChanged. Each window kind shows
// again what it shows when one of those records is among it, from the
// event loop, never from inside the write.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/framework/cmd_target.h"
#include "platform/framework/types.h"

class CDBCtx;

// The hint of CDocument::UpdateAllViews whose hint object is a
// CRecordsChanged.
constexpr LPARAM HINT_RECORDS_CHANGED = 0x52430001;

class CRecordsChanged : public CCmdTarget {
 public:
  // Whether a window showing the record must show it again.
  bool Contains(int32_t recno) const { return recno > 0 && (m_all || m_recnos.count(recno) != 0); }
  // A bulk change: any record may have changed.
  bool All() const { return m_all; }
  bool Empty() const { return !m_all && m_recnos.empty(); }
  void Add(const std::vector<int32_t>& recnos) {
    if (recnos.empty()) m_all = true;
    if (m_all) {
      m_recnos.clear();
      return;
    }
    for (const int32_t recno : recnos)
      if (recno > 0) m_recnos.insert(recno);
  }

 private:
  bool m_all = false;
  std::set<int32_t> m_recnos;
};

// A write through `writer` committed: every open document on the same
// textbase (the writer's own, or one the writer reached through a
// connection of its own, as a script's recordset does) tells its windows.
// No records: many or all. Called on the user-interface thread.
void docRecordsWritten(const CDBCtx& writer, const std::vector<int32_t>& recnos);
