// Form boxes: CLiteralTextBox, the text box: fixed text typed in the
// designer (headings, captions, instructions). Its text is its first item's
// (GetLiteralText); it has no label, is locked, and keeps its minimum and
// maximum lines at 0 so that it is as tall as its text.
#pragma once

#include "forms/boxes/display_box.h"

class CLiteralTextBox : public CDisplayBox {
 public:
  CLiteralTextBox();

  int HasContentDefinition() const override;
  // "<text="...">" (line feeds as blanks, at most 80 characters).
  void GetDescription(std::string& text) const override;
  void CopyFormatFrom(const CBox* templ, const CBox* other, int options) override;
  void ApplyFormDefaults(int options) override;
  uint16_t GetKindNameId() const override;
  // Becomes a text box with everything of `other`.
  int InitAsLiteralFrom(const CBox* other) override;
  void Refresh() override;
  int FitHeightToText() override;
  int CreateWindows() override;
  // Loads its text first when its control is still empty.
  int PositionByAnchor() override;
};
