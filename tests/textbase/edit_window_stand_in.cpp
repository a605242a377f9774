#include "tests/textbase/edit_window_stand_in.h"

#include "app/application.h"
#include "app/window_kinds.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "platform/framework/doc_template.h"

namespace doctest {

StandInEditHelper::StandInEditHelper() : CPersistentViewHelper(KIND_EDIT) {}

void StandInEditHelper::Type(const std::string& field, const std::string& value) {
  const CDBHeader* header = GetHeader();
  const uint16_t fno = header ? header->FldNameToFldNo(field) : 0;
  if (!fno) return;
  CFormattedValue* held = m_values.FindField(header, fno);
  if (!held) held = m_values.AddValue(fno);
  held->setData(value);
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
  if (!header || header->Database().WriteRecord(m_values, recno, 1, 1) != ST_OK) return -1;
  SetRecno(recno);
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
  if (header && GetRecno() > 0) header->Database().GetRecord(GetRecno(), GETREC_ALL, m_values);
  m_values.ClearModified();
}

StandInEditView::StandInEditView() : CFormWindowView(std::make_unique<StandInEditHelper>()) {}

void UseStandInEditWindow(CFvarTNGApp& app) {
  app.GetDocTemplate(KIND_EDIT)->SetViewClass(RUNTIME_CLASS(StandInEditView));
}

}  // namespace doctest
