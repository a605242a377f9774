// Form boxes: CScriptButtonBox, the script button: a push button whose
// caption is the box's label text ("Script Button" by default). A click
// runs the form-script procedure named by the box name followed by
// "_onClick"; an unnamed button beeps. The button takes the place of the
// contents control; its height is the connector buttons' (not stored).
#pragma once

#include <QPointer>
#include <QPushButton>

#include "forms/boxes/display_box.h"

class CScriptButtonBox;

// The button of a script button box.
class CScriptButton : public QPushButton {
 public:
  CScriptButton(CFormWindowViewHelper* helper, CScriptButtonBox* box, QWidget* parent);
  // What a click does (also reached by the keyboard).
  void OnClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  CFormWindowViewHelper* helper_;
  CScriptButtonBox* box_;
};

class CScriptButtonBox : public CDisplayBox {
 public:
  CScriptButtonBox();

  CScriptButton* Button() const { return m_button.data(); }

  uint32_t GetSnapshotSize() const override { return 51; }
  int SaveSnapshot(std::span<uint8_t> record) const override;
  int RestoreSnapshot(std::span<const uint8_t> record) override;
  int CanResize() const override;
  void FitWidthToCaption() override;
  // "<script button="...">".
  void GetDescription(std::string& text) const override;
  void CopyFormatFrom(const CBox* templ, const CBox* other, int options) override;
  void ApplyFormDefaults(int options) override;
  uint16_t GetKindNameId() const override;
  void Refresh() override;
  void SetCaption(const std::string& caption) override;
  void ApplyFont() override;
  void SetHidden(bool hidden) override;
  void Relayout() override;
  int OnGotFocus() override;
  int SetFocus() override;
  int FitHeightToText() override;
  int CreateWindows() override;
  int ComputeRects(bool keep, int32_t* extra) override;
  void DestroyWindows() override;
  void ResolveFontUse() override;
  int LoadBlankContent() override { return 1; }

 private:
  // The button's font: the form's default font for font number 1, else
  // the form's font of that number.
  const QFont& ButtonFont() const;
  void ApplyButtonColor();
  void ResizeTo(int32_t width, int32_t height);

  QPointer<CScriptButton> m_button;
};
