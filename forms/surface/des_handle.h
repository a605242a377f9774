// CDesHandle: one of the three sizing handles the layout surface shows on
// the one selected box: a small square in the highlight colour at the
// middle of the box's left edge (position 0), of its right edge (1) or at
// its bottom-right corner (2). A press on it starts a resize through the
// surface. The handle window is a child of the view's content, so it
// scrolls with the boxes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

class CBox;
class CDesignUtilViewHelper;

enum : uint8_t {
  HANDLE_LEFT = 0,
  HANDLE_RIGHT = 1,
  HANDLE_CORNER = 2,
};

class CDesHandle {
 public:
  static constexpr int kSize = 8;

  explicit CDesHandle(uint8_t position) : m_position(position) {}
  ~CDesHandle();
  CDesHandle(const CDesHandle&) = delete;
  CDesHandle& operator=(const CDesHandle&) = delete;

  // Makes the handle window in `content`, hidden; false when there is no
  // content to make it in.
  bool Create(CDesignUtilViewHelper* surface, QWidget* content);
  void Destroy();
  QWidget* Window() const { return m_window; }

  void AttachToBox(CBox* box, uint8_t position);
  CBox* Box() const { return m_box; }
  uint8_t Position() const { return m_position; }
  void Show(bool show);
  // Places the handle on its box's edge, above the box windows.
  void MoveToBox();

 private:
  QPointer<QWidget> m_window;
  CBox* m_box = nullptr;
  uint8_t m_position;
};
