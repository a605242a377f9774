/*
 * Keeps the record shown as a value list: filled from the textbase, changed by text set into a
 * field box or typed by a test, and written back through the engine. GetHeader picks the textbase
 * for name lookup, reading and writing alike, so a field number is looked up and used in the same
 * textbase. The modified mark of m_values is what counts as unsaved typing. ReadValues and a
 * successful WriteRecord both clear it.
 */
#include "tests/textbase/edit_window_stand_in.h"

#include "app/application.h"
#include "app/window_kinds.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/box_list.h"
#include "forms/boxes/display_box.h"
#include "platform/framework/doc_template.h"

namespace doctest {

namespace {

// A field box that takes a text set into it as the user's typing.
class StandInEditBox : public CDisplayBox {
 public:
  int IsEditableNow() const override {
    const auto* helper = dynamic_cast<const StandInEditHelper*>(Helper());
    const int field = GetEditFieldNumber();
    return helper && field > 0 && !helper->readOnly.count(static_cast<uint16_t>(field)) ? 1 : 0;
  }
  // The base class takes the text first, then the helper's value list gets it, so box and record
  // values agree. A box without a field number, or under another class of helper, changes no
  // record value.
  void SetValueText(const std::string& text) override {
    CDisplayBox::SetValueText(text);
    auto* helper = dynamic_cast<StandInEditHelper*>(Helper());
    if (helper && GetEditFieldNumber() > 0) helper->TypeField(static_cast<uint16_t>(GetEditFieldNumber()), text);
  }
};

}  // namespace

StandInEditHelper::StandInEditHelper(uint32_t kind) : CPersistentViewHelper(kind) {}

void StandInEditHelper::Type(const std::string& field, const std::string& value) {
  const CDBHeader* header = GetHeader();
  // Field number 0 stands for no such field, so an unknown name or a missing header types nothing.
  if (const uint16_t fno = header ? header->FldNameToFldNo(field) : 0) TypeField(fno, value);
}

void StandInEditHelper::TypeField(uint16_t fno, const std::string& value) {
  const CDBHeader* header = GetHeader();
  CFormattedValue* held = m_values.FindField(header, fno);
  // A field without a value in the record has no entry yet, so typing into it adds one.
  if (!held) held = m_values.AddValue(fno);
  held->setData(value);
}

const CDBHeader* StandInEditHelper::GetHeader() const {
  const CDBHeader* secondary = DbCtx() ? DbCtx()->SecondaryHeader() : nullptr;
  return WindowKind() == KIND_EDIT_SECONDARY && secondary ? secondary : CPersistentViewHelper::GetHeader();
}

std::unique_ptr<CBox> StandInEditHelper::CreateBoxOfKind(uint16_t kind) {
  if (kind != BOXK_FIELD) return CPersistentViewHelper::CreateBoxOfKind(kind);
  auto box = std::make_unique<StandInEditBox>();
  box->AttachToView(DbCtx(), this, View());
  return box;
}

std::string StandInEditHelper::Value(const std::string& field) const {
  const CDBHeader* header = GetHeader();
  const CFormattedValue* held = header ? m_values.FindField(header, header->FldNameToFldNo(field)) : nullptr;
  return held ? held->getData() : std::string();
}

int StandInEditHelper::CheckBoxes() { return failChecks ? -1 : 0; }

int StandInEditHelper::WriteRecord() {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  int32_t recno = GetRecno();
  // A failed write returns before anything below runs: the values stay modified and the window
  // keeps its record number.
  if (!header || header->Database().WriteRecord(m_values, recno, 1, 1) != ST_OK) return -1;
  SetRecno(recno);
  m_values.SetRecordNumber(recno);
  m_values.ClearModified();
  UpdateRecordCaption();
  return 0;
}

void StandInEditHelper::DiscardChanges() { ReadValues(); }

int StandInEditHelper::ShowRecordAt(int32_t recno, int32_t position, bool sameRecord) {
  return ShowRecord(recno, position, sameRecord);
}

int StandInEditHelper::ClearForNewRecord() {
  SetSetPosition(-1);
  // Must come before LoadRecord, because ReadValues goes by the record number.
  SetRecno(RECNO_NEW);
  return LoadRecord(0);
}

CBox* StandInEditHelper::FindFieldBox(uint16_t field) const {
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->GetEditFieldNumber() == field) return box.get();
  return nullptr;
}

int StandInEditHelper::LoadRecord(int flags) {
  ReadValues();
  return CPersistentViewHelper::LoadRecord(flags);
}

void StandInEditHelper::ReadValues() {
  m_values.Clear(1);
  if (DbCtx()) m_values.Initialize(*DbCtx());
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  m_values.BindTextbase(header);
  m_values.SetRecordNumber(GetRecno() > 0 ? GetRecno() : 0);
  if (header && GetRecno() > 0) header->Database().GetRecord(GetRecno(), GETREC_ALL, m_values);
  // Comes last, so that filling the list does not count as the user's typing.
  m_values.ClearModified();
}

void UseStandInEditWindow(CFvarTNGApp& app) {
  app.GetDocTemplate(KIND_EDIT)->SetViewClass(RUNTIME_CLASS(StandInEditView));
  app.GetDocTemplate(KIND_EDIT_SECONDARY)->SetViewClass(RUNTIME_CLASS(StandInSecondaryView));
}

}  // namespace doctest
