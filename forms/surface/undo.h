// The layout surface's undo: whole snapshots of the form. After each change
// the surface (and the designers) take a checkpoint, a snapshot of the
// complete form kept in memory; undoing loads the snapshot before it in
// place of the form. CUndo keeps the two lists and leaves writing and
// loading a snapshot to the class it is a base of (Serialize).
#pragma once

#include <QByteArray>
#include <cstdint>
#include <deque>

class CUndo {
 public:
  static constexpr int kDefaultLevels = 4;
  static constexpr int kMostLevels = 50;
  static constexpr int kDefaultGrowth = 32768;

  CUndo() = default;
  virtual ~CUndo() = default;
  CUndo(const CUndo&) = delete;
  CUndo& operator=(const CUndo&) = delete;

  // Stores the current state at the head of the undo list, dropping the
  // oldest snapshot beyond levels + 1, and empties the redo list.
  void Checkpoint();
  void ClearUndoList() { m_undo.clear(); }
  void ClearRedoList() { m_redo.clear(); }

  // Steps kept besides the current state (0 to 50).
  int Levels() const { return m_levels; }
  void SetLevels(int levels) { m_levels = levels; }
  // Bytes a snapshot reserves up front.
  int Growth() const { return m_growth; }
  void SetGrowth(int growth) { m_growth = growth; }
  size_t UndoCount() const { return m_undo.size(); }
  size_t RedoCount() const { return m_redo.size(); }

 protected:
  // Writes the current state into `snapshot` (storing) or loads it from
  // there.
  virtual void Serialize(QByteArray& snapshot, bool storing) = 0;

  void StoreSnapshot(QByteArray& snapshot);
  void LoadSnapshot(QByteArray& snapshot) { Serialize(snapshot, false); }

  // Moves the head of the undo list to the redo list and loads the new
  // head; false (nothing loaded) with one snapshot or none.
  bool StepBack();
  // Moves the head of the redo list back (dropping the oldest undo
  // snapshot when the list is full) and loads it; false with none.
  bool StepForward();

 private:
  void DropOldest();

  std::deque<QByteArray> m_undo;  // newest first: its head is the state shown
  std::deque<QByteArray> m_redo;  // the most recently undone first
  int m_levels = kDefaultLevels;
  int m_growth = kDefaultGrowth;
};
